/*
 * Runs the password screen for the current remote. The Ok button or Return passes the typed
 * password to the remote, and loginChecked turns the result into a failure text. The screen
 * watches the remote's status and auth notifications between viewWillAppear and viewDidDisappear.
 * updateStatus shows the failure text until the remote's status moves on from what it was at the
 * failure, then shows the status. A change to authed dismisses the screen.
 */
#include "screens/LoginViewController.h"

#include "screens/style/UIViewReelcastStyling.h"

#include "analytics/QSAnalytics.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSInsetTextField.h"
#include "foundation/UIButtonQS.h"
#include "foundation/UIControlQSBlockButton.h"
#include "foundation/UIFontQS.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/HelperRequest.h"
#include "helperlink/Remote.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/View.h"
#include "screens/WrappingLabel.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSPopoverOwner.h"
#include "screens/style/QSInsetTextFieldReelcastStyling.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
LoginViewController *&instance()
{
    static LoginViewController *screen = nullptr;
    return screen;
}

constexpr int margin = 10;
constexpr int largeMargin = 20;
constexpr int textFieldHeight = 35;

// What to say of a login that failed for another reason than the password; empty for a refused
// password, whose text the remote's status gives.
QString failureText(const HelperRequest &request)
{
    switch (request.error()) {
    case HelperRequest::Error::TimedOut:
    case HelperRequest::Error::Transport:
        return LoginViewController::NoAnswerText;
    case HelperRequest::Error::HttpStatus:
        // A 401 is left to the remote's status, which already explains the refused password. Any
        // other HTTP status gets the generic error text.
        return request.httpStatus() == 401 ? QString() : LoginViewController::ErrorAnswerText;
    case HelperRequest::Error::BadBody:
        return LoginViewController::ErrorAnswerText;
    case HelperRequest::Error::None:
    // A cancelled or successful request yields an empty text, so updateStatus shows the remote's
    // status instead.
    case HelperRequest::Error::Cancelled:
        break;
    }
    return {};
}
} // namespace

LoginViewController &LoginViewController::sharedInstance()
{
    if (!instance())
        instance() = new LoginViewController;
    return *instance();
}

void LoginViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

void LoginViewController::loadView()
{
    setTitle(QStringLiteral("Login"));
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBackground(root);
    QPointer<LoginViewController> self(this);
    // Cancel goes through cancel(), which also reopens the remotes list once the screen is gone.
    navigationItem()->setRightBarButtonItem(new BarButtonItem(
        BarButtonItem::SystemItem::Cancel, this, [self] { if (self) self->cancel(); }, this));

    // A status of two lines (a long failure) pushes the field down rather than being cut.
    status_ = new WrappingLabel(root);
    status_->setTextColor(Qt::white);
    status_->setFont(UIFontQS::qsPreferredFontForTextStyle(3));

    passwordField_ = new QSInsetTextField(root);
    passwordField_->setPlaceholder(QStringLiteral("Please enter your password"));
    QSInsetTextFieldReelcastStyling::styleReelcast(passwordField_);
    passwordField_->setSecureTextEntry(true);
    passwordField_->setFixedHeight(textFieldHeight);
    // Returns true when the screen is already gone, so the field still accepts the Return key.
    passwordField_->setShouldReturn([self] { return self ? self->textFieldShouldReturn() : true; });

    auto makeButton = [root, self](const QString &title, void (LoginViewController::*action)()) {
        auto *button = new Button(title, root);
        UIButtonQS::useWhiteStyle(button);
        UIButtonQS::adjustForLocalisation(button);
        button->titleLabel()->setFont(UIFontQS::qsPreferredFontForTextStyle(2));
        button->setShowsTouchWhenHighlighted(true);
        UIControlQSBlockButton::setTapBlock(button, [self, action] {
            if (self)
                (self->*action)();
        });
        return button;
    };
    Button *lostPasswordButton = makeButton(QStringLiteral("Lost Password?"), &LoginViewController::lostPassword);
    Button *okButton = makeButton(QStringLiteral("Ok"), &LoginViewController::login);
    // "Ok" is as wide and as high as "Lost Password?".
    okButton->setMinimumSize(lostPasswordButton->sizeHint());
    // Pinning both buttons to the same hint keeps them matched when the stretch between them
    // squeezes the row.
    lostPasswordButton->setMinimumSize(lostPasswordButton->sizeHint());

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(largeMargin, margin, largeMargin, margin);
    layout->setSpacing(margin);
    layout->addWidget(status_);
    layout->addWidget(passwordField_);
    // Adds largeMargin - margin = 10 px to the gap above the buttons.
    layout->addSpacing(largeMargin - margin);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(largeMargin);
    buttons->addWidget(lostPasswordButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void LoginViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("LoginViewController"));
    QPointer<LoginViewController> self(this);
    // Each observer added here is matched by removeObserverOnMainThread in viewDidDisappear, so
    // the screen reacts only while shown.
    NSNotificationCenterQS::addObserver(this, Remote::StatusChangedNotification, [self](const Notification &) {
        if (self)
            self->updateStatus();
    });
    NSNotificationCenterQS::addObserver(this, Remote::AuthChangedNotification, [self](const Notification &) {
        if (self)
            self->updateAuth();
    });
    // Called once directly, so the label is current before any notification arrives.
    updateStatus();
    // The password is typed at once, without a click into the field first.
    passwordField_->becomeFirstResponder();
}

void LoginViewController::viewDidDisappear(bool animated)
{
    QSRotatingVC::viewDidDisappear(animated);
    NSNotificationCenterQS::removeObserverOnMainThread(this);
    // A typed password does not outlive the screen, nor what its login came to.
    passwordField_->setText(QString());
    loginFailure_.clear();
}

void LoginViewController::login()
{
    auto remote = CentralAccessFactory::sharedFactory().currentRemote();
    // With no current remote there is nothing to log in to, so the tap is ignored.
    if (!remote)
        return;
    QPointer<LoginViewController> self(this);
    // The callback gets the failed request, or null on success. The guard drops it if the screen
    // was deleted meanwhile.
    remote->setPassword(passwordField_->text(), [self](const HelperRequest *failed) {
        if (self)
            self->loginChecked(failed);
    });
}

void LoginViewController::loginChecked(const HelperRequest *failed)
{
    auto remote = CentralAccessFactory::sharedFactory().currentRemote();
    // The status is recorded with the failure. For example, a transport error while the status is
    // S stores NoAnswerText and S, and updateStatus shows NoAnswerText until the status becomes
    // something other than S.
    loginFailure_ = failed ? failureText(*failed) : QString();
    statusAtFailure_ = remote ? remote->status() : QString();
    updateStatus();
}

void LoginViewController::lostPassword()
{
    QSBlockAlertView::alertWithTitle(QStringLiteral("Lost Password?"),
                                     QStringLiteral("You can change your password in the settings page of the Reelcast "
                                                    "Helper (on the computer you are connecting to)."),
                                     QStringLiteral("Ok"))
        ->show();
}

void LoginViewController::cancel()
{
    // The remotes list is shown only in the completion, after the dismissal has finished.
    dismissScreen(true, [] { HubController::sharedInstance().showRemotesList(); });
}

void LoginViewController::updateStatus()
{
    view();
    auto remote = CentralAccessFactory::sharedFactory().currentRemote();
    const QString status = remote ? remote->status() : QString();
    // A status change means the failure text no longer describes the situation, so it is dropped
    // and the new status shows.
    if (status != statusAtFailure_)
        loginFailure_.clear();
    status_->setText(loginFailure_.isEmpty() ? status : loginFailure_);
}

void LoginViewController::updateAuth()
{
    auto remote = CentralAccessFactory::sharedFactory().currentRemote();
    // Login success is detected here through the auth notification, not in loginChecked, so the
    // screen also closes when auth arrives by another path.
    if (remote && remote->authed())
        dismissScreen(true);
}

bool LoginViewController::textFieldShouldReturn()
{
    // The keyboard is released before login starts, so the field stops taking input while the
    // check runs.
    passwordField_->resignFirstResponder();
    login();
    return true;
}
