/*
 * Drives the Inactive, Active, Background state machine from the watched window's events, quit()
 * and termination signals, calling the delegate and then posting the notification of the same name
 * at each step. Signals reach the main thread through a socket pair: the handler writes a byte to
 * one end, and a QSocketNotifier on the other calls quit(). The object made last is what
 * applicationState() reads.
 */
#include "platform/AppLifecycle.h"

#include "platform/AppLifecycleDelegate.h"
#include "platform/FirstFrameWatch.h"
#include "platform/NotificationCenter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The write end of the signal pipe; a signal handler may only write to it.
int signalPipe[2] = {-1, -1};

// The life cycle the application follows; main thread only.
AppLifecycle *current = nullptr;

// Only a write, which a signal handler may call; several signals before the notifier runs leave
// several bytes, and each later quit() after the first does nothing.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}
} // namespace

AppLifecycle::AppLifecycle(AppLifecycleDelegate &delegate, QObject *parent)
    : QObject(parent)
    , delegate_(delegate)
{
    current = this;
}

AppLifecycle::~AppLifecycle()
{
    // A newer object may have taken the place already; it keeps it.
    if (current == this)
        current = nullptr;
    if (window_)
        window_->removeEventFilter(this);
    // Only the object that installed the handlers restores the default dispositions and closes
    // both ends, so another may install them afterwards.
    if (signalNotifier_) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

AppLifecycle::State AppLifecycle::applicationState()
{
    return current ? current->state_ : State::Active;
}

void AppLifecycle::watch(QObject *window)
{
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window_)
        window_->installEventFilter(this);
}

void AppLifecycle::notify(const QString &name)
{
    NotificationCenter::defaultCenter().post(name, this);
}

void AppLifecycle::activate()
{
    if (terminated_ || state_ == State::Active)
        return;
    state_ = State::Active;
    delegate_.didBecomeActive();
    notify(DidBecomeActiveNotification);
}

void AppLifecycle::activateAfterFirstFrame()
{
    if (!window_) {
        activate();
        return;
    }
    delete firstFrameWatch_;
    firstFrameWatch_ = new FirstFrameWatch(window_, [this] {
        // deleteLater, because the watch is still running this callback. When the window went to
        // the background meanwhile, the state is no longer Inactive and toForeground() brings the
        // activation instead.
        firstFrameWatch_->deleteLater();
        firstFrameWatch_ = nullptr;
        if (state_ == State::Inactive && !terminated_)
            activate();
    }, this);
    // A window that has painted already (or would not change) is asked for its next frame.
    QMetaObject::invokeMethod(window_, "update");
}

void AppLifecycle::toBackground()
{
    if (terminated_ || state_ == State::Background)
        return;
    // From Active the order is willResignActive, then didEnterBackground; from Inactive only the
    // latter.
    if (state_ == State::Active) {
        state_ = State::Inactive;
        delegate_.willResignActive();
        notify(WillResignActiveNotification);
    }
    state_ = State::Background;
    delegate_.didEnterBackground();
    notify(DidEnterBackgroundNotification);
}

void AppLifecycle::toForeground()
{
    if (terminated_ || state_ != State::Background)
        return;
    state_ = State::Inactive;
    delegate_.willEnterForeground();
    notify(WillEnterForegroundNotification);
    activate();
}

void AppLifecycle::quit()
{
    if (terminated_)
        return;
    toBackground();
    // Set before willTerminate, so a quit, close or state change the delegate causes is ignored.
    // QCoreApplication::quit ends the event loop only once control returns to it.
    terminated_ = true;
    delegate_.willTerminate();
    notify(WillTerminateNotification);
    QCoreApplication::quit();
}

bool AppLifecycle::installSignalHandlers()
{
    // signalPipe[0] in use means another object installed them already.
    if (signalNotifier_ || signalPipe[0] >= 0)
        return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    signalNotifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
        quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts on the main thread restart instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
}

bool AppLifecycle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (window_->property("minimized").toBool())
            toBackground();
        else if (window_->property("visible").toBool())
            toForeground();
        break;
    case QEvent::Hide:
        toBackground();
        break;
    case QEvent::Show:
        if (!window_->property("minimized").toBool())
            toForeground();
        break;
    case QEvent::Close:
        // Quitting closes the windows itself.
        if (terminated_)
            break;
        // The window stays until the event loop ends; what it shows is saved first.
        event->ignore();
        quit();
        // Returning true keeps the close from reaching the window itself.
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
