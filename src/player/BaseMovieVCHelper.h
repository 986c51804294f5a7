#pragma once

#include "platform/Logger.h"
#include "platform/NotificationCenter.h"
#include "player/overlay/MovieControlView.h"
#include "player/RemoteControlEvent.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class BaseMovieAdaptor;
class BaseMovieViewController;
class PlayableMovie;

// The screen helper both player screens own: lays out the movie area and the banner area, makes
// the control overlay with the screen's adaptor, moves the picture to an external screen when TV
// output is on, announces the start of play, offers the pre-roll video advert, publishes what is
// playing, turns remote-control events into adaptor commands and runs the end-of-play sequence
// (once per movie). Main thread only.
class BaseMovieVCHelper final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString StartingPlaybackNotification = QStringLiteral("QS_MoviePlayerStartingPlayback");
    static inline const QString ReinsertNotification = QStringLiteral("QSMovieViewShouldBeReinserted");
    static inline const QString CurrentMovieTitleKey = QStringLiteral("QSGroupCurrentMovieTitle");
    static inline const QString CurrentMovieIsPlayingKey = QStringLiteral("QSGroupCurrentMovieIsPlaying");
    static inline const QString EnableTvOutKey = QStringLiteral("QSEnableTvOut");
    static inline const QString OverscanCompensationKey = QStringLiteral("QSOverscanCompensation");
    static inline const QString AllowMovieRotationKey = QStringLiteral("QSAllowMovieRotation");
    static inline const QString EnableVideoAdvertKey = QStringLiteral("QSEnableVideoAdvert");
    // What the screen shows where the picture was while it plays on the TV.
    static inline const QString ExternalBackupImage = QStringLiteral("externalBackup.png");
    // How long the banner area takes to come or go when that is animated.
    static constexpr double AdAnimationSeconds = 1.0;

    explicit BaseMovieVCHelper(BaseMovieViewController *vc);
    ~BaseMovieVCHelper() override;

    BaseMovieViewController *vc() const;
    std::shared_ptr<PlayableMovie> movieToPlay() const { return movieToPlay_; }
    void setMovieToPlay(const std::shared_ptr<PlayableMovie> &movie);

    void loadView();
    void viewWillAppear();
    void viewDidAppear();
    void viewWillDisappear();
    void viewDidDisappear();

    // Makes the overlay with the screen's new adaptor (the overlay owns it).
    void addCustomControls();
    BaseMovieAdaptor *adaptor() const;
    MovieControlView *controlView() const { return controlView_; }
    QWidget *movieContainer() const { return movieContainer_; }
    QWidget *adContainer() const { return adContainer_; }
    bool adsVisible() const { return adsVisible_; }

    // The start announcement; the screens call it first when starting their engine.
    void playVideo();
    // The end-of-play sequence: position saved, screen left, movie told, video-advert policy.
    // Runs once per movie.
    void playbackEnded();
    // A movie that failed before its first picture keeps the place it resumes from.
    void saveMoviePosition();
    // Tells the person the movie could not be played, with the movie's suggestion where it has
    // one, once per movie; its Ok leaves the player. Before its first picture, no place the
    // engine tells is the movie's: none is saved for it.
    void showPlaybackFailed(bool beforeFirstPicture);
    // The same in the words given, as for a movie that stopped short once it had played.
    void showPlaybackFailed(const QString &title, const QString &message, bool beforeFirstPicture = false);
    bool playbackFailed() const { return failedForMovie_; }
    void handleRemoteEvent(const RemoteControlEvent &event);
    void doRemoteControlEvent(qint64 code);

    void updateAdLayoutAnimated(bool animated);
    void showAds(bool visible, bool animated);
    void setVideoNotificationActive(bool active);
    void tryPrerollAdvert();
    void prepareForIadPreroll();
    void cleanupAfterIadPreroll();

    void arrangeMovieAndControlViewsOnAppropriateScreens();
    // The picture is on an external screen now (TV output in use).
    bool isShowingOnExternalScreen() const;
    // Lays the picture out in the TV window by the stored "QSOverscanCompensation": 0 (scale) and
    // 1 (inset) keep it inside margins the television's overscan would cut off, 2 fills the window.
    void applyOverscanCompensation();
    // The picture's place in a TV window of that size for the compensation mode.
    static QRect overscanRect(QSize window, qint64 mode);

    int preferredStatusBarStyle() const { return 1; }
    bool prefersStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool shouldAutorotate() const { return true; }
    int supportedInterfaceOrientations() const;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;

private:
    // A screen came or went: the picture comes home when its TV screen has gone.
    void screensChanged();
    // Puts the banner strip into this screen's banner area unless it is there already, and has its
    // size asked again.
    void placeBannerStrip();
    // Puts the movie view back on the screen's own container and drops the TV window.
    void bringMovieViewHome();

    QPointer<BaseMovieViewController> vc_;
    std::shared_ptr<PlayableMovie> movieToPlay_;
    bool endedForMovie_ = false;
    bool failedForMovie_ = false;
    bool failedBeforePicture_ = false;
    std::unique_ptr<QWidget> tvWindow_;
    QPointer<QWidget> tvMovieView_; // the movie view while it is in the TV window
    QPointer<MovieControlView> controlView_;
    QPointer<QWidget> movieContainer_;
    QPointer<QWidget> backupImage_;
    QPointer<QWidget> adContainer_;
    bool statusBarHidden_ = false;
    bool adsVisible_ = true;
    quint64 adAnimation_ = 0; // the banner area's change under way
    NotificationCenter::Token reinsertToken_ = 0;
    NotificationCenter::Token terminateToken_ = 0;
    NotificationCenter::Token startingVideoToken_ = 0;
    NotificationCenter::Token endingVideoToken_ = 0;
};
