#pragma once

#include "foundation/QSInsetTextField.h"
#include "platform/ui/Label.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPointer>

// Asks for the current helper's password when the helper refuses the stored one, hands the typed
// password to the remote and closes itself once the remote is authorised. The typed password is
// cleared whenever the screen goes away and is never logged. One per process. Main thread only.
class LoginViewController : public QSRotatingVC
{
    Q_OBJECT
public:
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

    QPointer<Label> status_;
    QPointer<QSInsetTextField> passwordField_;
};
