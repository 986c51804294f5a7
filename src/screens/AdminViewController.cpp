/*
 * Builds the administrator screen, a singleton created on first use. loadView builds a status
 * line, a password field and a read-only text area for server information. viewWillAppear
 * subscribes to the current remote's status, auth and server-info notifications and starts a
 * repeating password check. viewDidDisappear undoes both. A status change sets the status text and
 * asks the remote for server information. The remote's GotServerInfo notification then fills the
 * text area through showServerInfo.
 */
#include "screens/AdminViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSTimerQSBlockTimer.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "platform/QsFormat.h"
#include "platform/ui/View.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QVBoxLayout>

QS_DEFINE_LOGGING(AdminViewController, LogLevelDefault)

namespace {
AdminViewController *&instance()
{
    // A function-local pointer, so sharedInstance and resetForTesting share the same slot.
    static AdminViewController *screen = nullptr;
    return screen;
}

// The platform frames: 20 from the edges, rows of 25 at 20 and 70, the information from 120.
constexpr int edge = 20;
constexpr int rowHeight = 25;
constexpr int rowGap = 25;
} // namespace

AdminViewController &AdminViewController::sharedInstance()
{
    if (!instance())
        instance() = new AdminViewController;
    return *instance();
}

void AdminViewController::resetForTesting()
{
    // Deleting and clearing the slot makes the next sharedInstance build a fresh screen.
    delete instance();
    instance() = nullptr;
}

void AdminViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBackground(root);
    UIViewControllerQS::qsDontHideViewUnderNavbar(this);
    setTitle(tr("Adminstration"));

    status_ = new Label(root);
    status_->setTextColor(Qt::white);
    status_->setTextAlignment(Qt::AlignCenter);
    status_->setFixedHeight(rowHeight);

    passwordField_ = new TextField(root);
    passwordField_->setBorderStyle(TextField::BorderStyle::RoundedRect);
    passwordField_->setClearButtonShown(true);
    passwordField_->setSecureTextEntry(true);
    passwordField_->setPlaceholder(QStringLiteral("Please enter your password"));
    passwordField_->setFixedHeight(rowHeight);
    // The callbacks hold a QPointer rather than this, so they do nothing once the screen is
    // deleted.
    QPointer<AdminViewController> self(this);
    passwordField_->addTarget(this, ControlEvent::EditingDidBegin, [self] {
        // Each new attempt starts from an empty field.
        if (self)
            self->passwordField_->setText(QString());
    });
    // Once the screen is gone, the field is still allowed to return.
    passwordField_->setShouldReturn([self] { return self ? self->textFieldShouldReturn() : true; });

    serverInfoView_ = new QPlainTextEdit(root);
    serverInfoView_->setReadOnly(true);
    serverInfoView_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: gray; color: white; }"));

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(edge, edge, edge, edge);
    layout->setSpacing(rowGap);
    layout->addWidget(status_);
    layout->addWidget(passwordField_);
    // Stretch factor 1 gives the server information all the height left over by the two fixed
    // rows.
    layout->addWidget(serverInfoView_, 1);
}

void AdminViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(ScreenName);
    QPointer<AdminViewController> self(this);
    // These observers are removed in viewDidDisappear, so they are active only while the screen is
    // shown.
    NSNotificationCenterQS::addObserver(this, Remote::StatusChangedNotification, [self](const Notification &) {
        if (self)
            self->updateStatus();
    });
    NSNotificationCenterQS::addObserver(this, Remote::AuthChangedNotification, [self](const Notification &) {
        if (self)
            self->updateAuth();
    });
    NSNotificationCenterQS::addObserverOwnedBy(this, Remote::GotServerInfoNotification,
                                               [self](const Notification &notification) {
                                                   if (self)
                                                       self->showServerInfo(notification);
                                               });
    updateStatus();
    serverInfoView_->clear();
    // The timer repeats while the screen is shown. Each tick looks up the current remote again, so
    // a remote that changes meanwhile is the one checked.
    passwordCheckTimer_ = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(
        passwordCheckInterval,
        [] {
            if (auto remote = CentralAccessFactory::sharedFactory().currentRemote())
                remote->checkPassword();
        },
        true);
}

void AdminViewController::viewDidDisappear(bool animated)
{
    QSRotatingVC::viewDidDisappear(animated);
    NSNotificationCenterQS::removeObserverOnMainThread(this);
    NSNotificationCenterQS::removeBlockObserversForObserver(this);
    // Invalidating and then dropping the timer makes isCheckingPassword false until the screen
    // appears again.
    if (passwordCheckTimer_)
        passwordCheckTimer_->invalidate();
    passwordCheckTimer_.reset();
}

void AdminViewController::updateStatus()
{
    // view() is called first so the view, and with it status_, is built even when a notification
    // arrives before the screen was shown.
    view();
    auto remote = CentralAccessFactory::sharedFactory().currentRemote();
    // With no current remote the status is blanked and no server information is requested.
    status_->setText(remote ? remote->status() : QString());
    if (remote)
        remote->updateServerInfo();
}

void AdminViewController::updateAuth()
{
    auto remote = CentralAccessFactory::sharedFactory().currentRemote();
    QSLogDebug("authorised: %d", int(remote && remote->authed()));
}

bool AdminViewController::textFieldShouldReturn()
{
    passwordField_->resignFirstResponder();
    if (auto remote = CentralAccessFactory::sharedFactory().currentRemote()) {
        // The old session is dropped before the typed password is handed over, so the check runs
        // on the new password alone.
        remote->logout();
        remote->setPassword(passwordField_->text());
    }
    return true;
}

void AdminViewController::showServerInfo(const Notification &notification)
{
    QString text;
    // Each entry becomes a line, for example key "version" with value "2.1" gives "version : 2.1".
    // An empty userInfo clears the area.
    for (auto it = notification.userInfo.cbegin(); it != notification.userInfo.cend(); ++it)
        text += qsFormat("%@ : %@\n", it.key(), it.value());
    serverInfoView_->setPlainText(text);
}
