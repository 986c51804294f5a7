#pragma once

#include "foundation/QSInsetTextField.h"
#include "platform/ui/Label.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPointer>

class HelperRequest;

// Asks for the current helper's password when the helper refuses the stored one, hands the typed
// password to the remote and closes itself once the remote is authorised. The typed password is
// cleared whenever the screen goes away and is never logged. A login that fails for another reason
// than the password (no answer, an error answered) says so here, since the remote's status stays
// as it was. One per process. Main thread only.
class LoginViewController : public QSRotatingVC
{
    Q_OBJECT
public:
    static inline const QString NoAnswerText = QStringLiteral("Your computer did not answer, please try again");
    static inline const QString ErrorAnswerText = QStringLiteral("Your computer answered with an error, please try again");

    static LoginViewController &sharedInstance();
    static void resetForTesting();

    void login();
    void lostPassword();
    void cancel();
    void updateStatus();
    void updateAuth();

    Label *status() const { return status_; }
    QSInsetTextField *passwordField() const { return passwordField_; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    LoginViewController() = default;
    bool textFieldShouldReturn();
    void loginChecked(const HelperRequest *failed);

    QPointer<Label> status_;
    QPointer<QSInsetTextField> passwordField_;
    // Why the last login failed when the password was not the reason, shown until the next
    // login's outcome or a change of the remote's own status; with the status that stood then.
    QString loginFailure_;
    QString statusAtFailure_;
};
