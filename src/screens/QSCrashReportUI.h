#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "screens/shell/QSCanPresentModally.h"

#include <QPointer>

// Where the user gives a name and an e-mail address for crash reports: both go to the synced store
// ("QSCrashName", "QSCrashEmail") so that every device of the user reports alike, and to the crash
// reporter at once. A red line warns when anonymous statistics are off (then no report leaves).
// Presented modally from the settings screen. One per process. Main thread only.
class QSCrashReportUI : public Screen, public QSCanPresentModally
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString ScreenName = QStringLiteral("QSCrashReportUI");

    static QSCrashReportUI &sharedInstance();
    static void resetForTesting();

    // Puts a Done item on the left of the stack's bar.
    void qsWillPresentModallyWithNavController(QSNavigationController *navController) override;
    void done();
    void save();

    Label *titleLabel() const { return titleLabel_; }
    Label *warningText() const { return warningText_; }
    TextField *nameField() const { return nameField_; }
    TextField *emailField() const { return emailField_; }
    Button *saveButton() const { return saveButton_; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    QSCrashReportUI() = default;

    QPointer<Label> titleLabel_;
    QPointer<Label> warningText_;
    QPointer<TextField> nameField_;
    QPointer<TextField> emailField_;
    QPointer<Button> saveButton_;
};
