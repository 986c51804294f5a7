#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <memory>

class NSTimerQSBlockTimer;
struct Notification;

// Lets the user log in as administrator to a helper in public mode and shows what the helper
// reports about itself. While shown it checks the stored password every 2 s (only when there is a
// current remote), so the status line follows the helper; each status change asks for the server
// information again. The typed password is never logged. One per process. Main thread only.
class AdminViewController : public QSRotatingVC
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString ScreenName = QStringLiteral("AdminViewController");
    static constexpr double passwordCheckInterval = 2.0;

    static AdminViewController &sharedInstance();
    static void resetForTesting();

    void updateStatus();
    void updateAuth();
    // Logs out, then checks the typed password.
    bool textFieldShouldReturn();
    int preferredStatusBarStyle() const { return 1; }

    Label *status() const { return status_; }
    TextField *passwordField() const { return passwordField_; }
    QPlainTextEdit *serverInfoView() const { return serverInfoView_; }
    bool isCheckingPassword() const { return passwordCheckTimer_ != nullptr; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    AdminViewController() = default;
    void showServerInfo(const Notification &notification);

    QPointer<Label> status_;
    QPointer<TextField> passwordField_;
    QPointer<QPlainTextEdit> serverInfoView_;
    std::shared_ptr<NSTimerQSBlockTimer> passwordCheckTimer_;
};
