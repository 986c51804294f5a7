#pragma once

#include "foundation/SupportMail.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"

#include <QPointer>
#include <QVariantMap>

// The debugging screen for the log: sets the level of every class that carries its own level,
// shows the newest log file and mails it to the maker's support address (SupportMail). The
// settings screen pushes it, handing it the current helper's information for the mail. One per
// process. Main thread only.
class LoggingViewController : public Screen
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString ScreenName = QStringLiteral("LoggingViewController");
    // A log sent in the body is cut to its newest part of this size.
    static constexpr qint64 maxLogInBody = 256 * 1024;

    static LoggingViewController &sharedInstance();
    static void resetForTesting();

    // The level a segment sets: 0, 1, 3, 7, 31; 7 for any other.
    static int maskForSegment(int segment);
    // The segment that shows a level: its highest flag's position (error 1 ... information 3),
    // debug and verbose both on the last segment, 0 for none.
    static int segmentForLevel(int level);
    // The newest log file; empty when there is none.
    static QString logPath();
    static QString logAddress() { return SupportMail::address(); }

    void viewLog();
    void sendLog();
    void changeLogLevel();
    void prepareView();

    QVariantMap additionalHelperInfo() const { return additionalHelperInfo_; }
    void setAdditionalHelperInfo(const QVariantMap &info) { additionalHelperInfo_ = info; }

    SegmentedControl *logLevelControl() const { return logLevelControl_; }
    Button *viewLogButton() const { return viewLogButton_; }
    Button *sendLogButton() const { return sendLogButton_; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    LoggingViewController() = default;
    // The newest log file under the name "log" in a private folder the mail program can read.
    static QString attachmentCopy(const QString &path);

    QPointer<SegmentedControl> logLevelControl_;
    QPointer<Button> viewLogButton_;
    QPointer<Button> sendLogButton_;
    QVariantMap additionalHelperInfo_;
};
