#pragma once

#include <QObject>
#include <QPointer>

class AppLifecycleDelegate;
class FirstFrameWatch;
class QSocketNotifier;

// The phone platform's application life cycle on a desktop: the main window minimised or hidden
// = resign active, then background; restored or shown again = foreground, then active; quit
// (window closed, quit(), SIGTERM or SIGINT) = resign, background, terminate, then the event
// loop ends, so that everything saved on the way out is written. Focus moving to another window
// changes nothing. After each delegate call the platform's notification of that name is posted.
// Main thread only.
class AppLifecycle final : public QObject
{
    Q_OBJECT
public:
    enum class State { Active = 0, Inactive = 1, Background = 2 };

    static inline const QString WillResignActiveNotification =
        QStringLiteral("UIApplicationWillResignActiveNotification");
    static inline const QString DidEnterBackgroundNotification =
        QStringLiteral("UIApplicationDidEnterBackgroundNotification");
    static inline const QString WillEnterForegroundNotification =
        QStringLiteral("UIApplicationWillEnterForegroundNotification");
    static inline const QString DidBecomeActiveNotification =
        QStringLiteral("UIApplicationDidBecomeActiveNotification");
    static inline const QString WillTerminateNotification = QStringLiteral("UIApplicationWillTerminateNotification");

    // The delegate is not owned and must outlive this object.
    explicit AppLifecycle(AppLifecycleDelegate &delegate, QObject *parent = nullptr);
    ~AppLifecycle() override;

    // Follows the window's minimising, hiding, showing and closing: a top-level widget (read
    // through its "minimized" and "visible" properties, so this layer needs no widgets).
    void watch(QObject *window);
    // The first activation after launch.
    void activate();
    // The first activation as the platform delivers it once launching is over: after the watched
    // window's next frame, its first at launch (a paint of the window or anything in it has been
    // delivered), so that what the activation starts does not hold back the first picture.
    // Skipped when the window went away or the application quit before that frame; a window shown
    // again later brings the activation as a return to the foreground does. At once when no window
    // is watched.
    void activateAfterFirstFrame();
    // Resign and background when still in front, then terminate, then quit the event loop. Only
    // the first call counts.
    void quit();
    // SIGTERM and SIGINT become quit(). One object per process may install them.
    bool installSignalHandlers();

    State state() const { return state_; }
    // The state of the application's life cycle (the one made last), asked when it matters
    // rather than remembered from notifications a screen may not have been there to hear.
    // Active while none exists: nothing then follows the window.
    static State applicationState();
    bool terminated() const { return terminated_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toBackground();
    void toForeground();
    void notify(const QString &name);

    AppLifecycleDelegate &delegate_;
    QPointer<QObject> window_;
    QSocketNotifier *signalNotifier_ = nullptr;
    FirstFrameWatch *firstFrameWatch_ = nullptr;
    State state_ = State::Inactive;
    bool terminated_ = false;
};
