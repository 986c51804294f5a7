#pragma once

#include "screens/shell/QSRotatingVC.h"

#include <QList>
#include <QPair>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

// Tests the on-device HTTP server by asking for its test page at every local address of this
// machine, and writes what happens as a report the user can mail to the maker. The server listens
// on loopback only, so a refusal at the local network address is reported as expected. The test
// reruns each time the screen appears; late answers still append. One per process. Main thread
// only.
//
// The feedback address is the standard setting "QSFeedbackMailAddress" (default
// "feedback@quellmoor.com").
class DebugViewController : public QSRotatingVC
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString ScreenName = QStringLiteral("DebugViewController");
    static inline const QString FeedbackAddressKey = QStringLiteral("QSFeedbackMailAddress");
    static inline const QString DefaultFeedbackAddress = QStringLiteral("feedback@quellmoor.com");
    static inline const QString WifiEntry = QStringLiteral("wifiIP");
    // Added to the refusal at the network address: the server is not meant to answer there.
    static inline const QString LoopbackOnlyNote =
        QStringLiteral("(expected: the server listens on this device only)");

    // The setting, else the default.
    static QString feedbackAddress();

    static DebugViewController &sharedInstance();
    static void resetForTesting();

    // Name and address of each place to test, in order: "wifiIP" (only with a local network
    // address), "127.0.0.1", "localhost", "ipv6" ("[::1]").
    static QList<QPair<QString, QString>> addressTable();
    // Test-only: answers the table instead (an empty function restores it).
    static void setAddressTableForTesting(std::function<QList<QPair<QString, QString>>()> table);

    void startTest();
    void addLine(const QString &line);
    void email();

    QPlainTextEdit *outputLabel() const { return outputLabel_; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    DebugViewController() = default;

    QPointer<QPlainTextEdit> outputLabel_;
};
