#pragma once

#include "platform/Logger.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class BaseMovieAdaptor;
class CachedBar;
class DimmingLayer;
class PlayerGestureRecogniser;
class QAbstractButton;
class QLabel;
class QProgressBar;
class QSlider;
class ScreenBrightness;
class SystemVolume;

// The control overlay of both player screens: a top bar (Done, settings, the position slider over
// the loaded extent, elapsed and remaining time, a message line) and a bottom panel (play/pause,
// skip back and forward, repeat, volume), shown and hidden together over a dimming layer. It
// drives the player only through the adaptor it owns, refreshes twice a second while the screen
// is shown, hides after 5 s unless something must stay visible, turns slider drags into seeks
// that hold the thumb until the engine has moved, runs the configured gestures' actions and the
// fixed keys, and carries the commands of its buttons and gestures. Main thread only.
class MovieControlView final : public QWidget
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static constexpr qint64 RefreshIntervalMs = 500;
    static constexpr qint64 HideControlsMs = 5000;
    static constexpr qint64 MessageDurationMs = 1000;
    // A slider seek counts as done once the engine is further than this from where it was asked.
    static constexpr double SeekHoldSeconds = 3;
    static inline const QString DrawersChangedNotification = QStringLiteral("QS_DrawersChangedNotification");

    // Takes ownership of the adaptor.
    MovieControlView(QWidget *parent, BaseMovieAdaptor *adaptor);
    ~MovieControlView() override;

    BaseMovieAdaptor *movieAdaptor() const;
    bool canGoFaster() const { return canGoFaster_; }
    void setCanGoFaster(bool canGoFaster) { canGoFaster_ = canGoFaster; }
    // Replace the engine volume and the dimming layer (tests record; the overlay owns them).
    void setSystemVolume(std::unique_ptr<SystemVolume> volume);
    void setScreenBrightness(std::unique_ptr<ScreenBrightness> brightness);
    SystemVolume &systemVolume() const { return *volume_; }
    ScreenBrightness &screenBrightness() const;

    // Gestures, timers and the drawer observer live from will-appear to will-disappear.
    void viewControllerWillAppear();
    void viewControllerWillDisappear();
    bool isRefreshing() const { return updateTask_ != 0; }

    void show();
    void hide();
    void toggleHide();
    void resetHideTimer();
    // The bars are shown (the overlay itself always stays to take gestures).
    bool controlsShown() const { return controlsShown_; }
    void updateUI();
    double positionOrIntendedPosition();

    void showMessage(const QString &text, bool autoHide = true);
    // The top bar's message line; the centre message shows the same text while the bars are hidden.
    QString message() const;
    bool isCentreMessageVisible() const;
    QString elapsedText() const;
    QString lengthText() const;

    // The buttons' and gestures' commands.
    void done();
    void showSettings();
    void doPlayPause();
    void skip(int seconds, bool message);
    void smartSeekForwards(bool forwards);
    void toggleLoop();
    void goToStart();
    void changeVolume(int percent);
    void muteUnMute();
    bool isMuted() const { return volumeBeforeMute_ != 0; }
    void setPlaybackRate(float rate);
    void changePlaybackSpeedFaster(bool faster);
    void changeBrightnessBrighter(bool brighter);

    // Rebuilds the gestures from the stored map, and runs one action code.
    void addGestures();
    void performAction(int action);
    int gestureActionCount() const;
    // Whether a gesture starting at this point (overlay coordinates) may begin.
    bool gestureShouldBegin(QPointF at) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupControls();
    CachedBar *makeNavbar();
    CachedBar *makeControlView();
    QAbstractButton *makeButton(QWidget *parent, const QString &image, int width, int height);
    void setBarsVisible(bool visible);
    // Sets a text of the top bar; a new one makes the bar draw itself again.
    void setBarText(QLabel *label, const QString &text);
    void placeMessage();
    void updatePlayPause();
    void updateLoop();
    void sliderMoved(int value);
    void sliderFinished();
    void gestureRecognised(int gesture);
    void watchTouches(QWidget *widget);
    void clearTimersNotifications();

    QPointer<BaseMovieAdaptor> adaptor_;
    bool canGoFaster_ = false;
    bool controlsShown_ = true;
    float volumeBeforeMute_ = 0;
    double skipToTime_ = 0;
    double skipFromTime_ = 0;
    std::unique_ptr<SystemVolume> volume_;
    std::unique_ptr<ScreenBrightness> brightness_;
    Scheduler::TaskId updateTask_ = 0;
    Scheduler::TaskId hideTask_ = 0;
    Scheduler::TaskId messageTask_ = 0;
    NotificationCenter::Token drawersToken_ = 0;
    QMap<int, int> gestureActions_;
    bool anyGestureShowsControls_ = false;

    DimmingLayer *dimmer_ = nullptr;
    QLabel *message_ = nullptr;
    CachedBar *navBar_ = nullptr;
    CachedBar *controlView_ = nullptr;
    QLabel *navMessage_ = nullptr;
    QLabel *elapsed_ = nullptr;
    QLabel *length_ = nullptr;
    QSlider *positionSlider_ = nullptr;
    QProgressBar *loadingSlider_ = nullptr;
    QAbstractButton *done_ = nullptr;
    QAbstractButton *settings_ = nullptr;
    QAbstractButton *playPause_ = nullptr;
    QAbstractButton *repeat_ = nullptr;
    QAbstractButton *routeView_ = nullptr;
    QSlider *volumeSlider_ = nullptr;
    PlayerGestureRecogniser *recogniser_ = nullptr;
};
