/*
 * Does the work a movie screen needs whatever its engine. It builds the view, with a movie area
 * stacking a backup image, the movie view and the control overlay above a banner area. Its
 * appearance hooks add and remove notification observers. It also handles adverts around play,
 * saving the position, the end and failure of play, remote commands, and moving the movie view to
 * a TV window on an external screen. The adaptor is read from the control view each time, so it is
 * null until addCustomControls. The per-movie flags, reset by setMovieToPlay, make the end of play
 * and the failure alert happen once per movie.
 */
#include "player/BaseMovieVCHelper.h"

#include "foundation/AnalyticsReporter.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "foundation/UIScreenQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/movies/PlayableMovie.h"
#include "library/controller/WormholeManager.h"
#include "platform/AppLifecycle.h"
#include "platform/ScreenList.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieViewController.h"
#include "player/overlay/MovieControlView.h"
#include "player/PlayerAds.h"
#include "player/PlayerHost.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

QS_DEFINE_LOGGING(BaseMovieVCHelper, 7)

namespace {
// A token of 0 means no observer. Resetting it to 0 makes a repeat call do nothing and lets each
// observer be replaced without piling up.
void removeToken(NotificationCenter::Token &token)
{
    if (token != 0)
        NotificationCenter::defaultCenter().removeObserver(token);
    token = 0;
}
} // namespace

BaseMovieVCHelper::BaseMovieVCHelper(BaseMovieViewController *vc)
    : vc_(vc)
{
    // Connected for the helper's whole life, so a TV that is unplugged is noticed even while the
    // screen is hidden.
    connect(&ScreenList::sharedInstance(), &ScreenList::screensChanged, this, &BaseMovieVCHelper::screensChanged);
}

BaseMovieVCHelper::~BaseMovieVCHelper()
{
    // The movie view comes back from the TV window first; otherwise it would be deleted along with
    // that window.
    bringMovieViewHome();
    removeToken(reinsertToken_);
    removeToken(terminateToken_);
    removeToken(startingVideoToken_);
    removeToken(endingVideoToken_);
}

BaseMovieViewController *BaseMovieVCHelper::vc() const
{
    return vc_;
}

void BaseMovieVCHelper::setMovieToPlay(const std::shared_ptr<PlayableMovie> &movie)
{
    // Clearing the flags lets the new movie get its own end, failure alert and save, which the old
    // movie's flags would otherwise block.
    movieToPlay_ = movie;
    endedForMovie_ = false;
    failedForMovie_ = false;
    failedBeforePicture_ = false;
}

BaseMovieAdaptor *BaseMovieVCHelper::adaptor() const
{
    // Null before addCustomControls and whenever the overlay has no adaptor, so every caller
    // checks it.
    return controlView_ ? controlView_->movieAdaptor() : nullptr;
}

// ---- layout

void BaseMovieVCHelper::loadView()
{
    QWidget *root = vc_->view();
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    movieContainer_ = new QWidget(root);
    movieContainer_->resize(320, 320);
    auto *stack = new QGridLayout(movieContainer_);
    stack->setContentsMargins(0, 0, 0, 0);
    // Shown where the picture was while it is on an external screen.
    auto *backup = new ImageView(Image::named(ExternalBackupImage), movieContainer_);
    backup->setObjectName(ExternalBackupImage);
    backup->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    // It fills whatever the movie area is, never sizes it.
    backup->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    backup->setStyleSheet(QStringLiteral("background-color: black;"));
    backup->hide();
    // The backup image, the movie view and the overlay all go into cell (0, 0), so they lie on top
    // of one another; raise() decides which is on top.
    stack->addWidget(backup, 0, 0);
    backupImage_ = backup;
    // Stretch 1: the movie area takes all the height the banner area leaves.
    column->addWidget(movieContainer_, 1);

    adContainer_ = new QWidget(root);
    // A fixed vertical policy: the area's height comes from its size hint, or from the fixed
    // height set while it slides.
    adContainer_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *adLayout = new QVBoxLayout(adContainer_);
    adLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(adContainer_, 0);

    updateAdLayoutAnimated(false);
    placeBannerStrip();
    QSLogInfo("load view");
    showAds(true, false);
}

void BaseMovieVCHelper::placeBannerStrip()
{
    // Both player screens live for the process and share the one strip: it goes where it is shown.
    PlayerAds *ads = PlayerAds::current();
    QWidget *strip = ads ? ads->bannerStrip() : nullptr;
    if (!strip || !adContainer_)
        return;
    // Adding the strip to the layout reparents it; the test keeps it from being added twice to
    // this layout.
    if (strip->parentWidget() != adContainer_) {
        adContainer_->layout()->addWidget(strip);
        strip->show();
    }
    // Its height follows the size class, which may have changed while the player was away.
    strip->updateGeometry();
}

void BaseMovieVCHelper::addCustomControls()
{
    BaseMovieAdaptor *newAdaptor = vc_->getNewMovieAdaptor();
    controlView_ = new MovieControlView(movieContainer_, newAdaptor);
    controlView_->setCanGoFaster(true);
    static_cast<QGridLayout *>(movieContainer_->layout())->addWidget(controlView_, 0, 0);
    controlView_->raise();
}

void BaseMovieVCHelper::updateAdLayoutAnimated(bool animated)
{
    if (!adContainer_)
        return;
    // A slide still running is stopped first, so two animations never drive the height; the new
    // one starts from the height the old one left.
    Animations::cancel(adAnimation_);
    adAnimation_ = 0;
    QWidget *area = adContainer_;
    // Where the area is now: gone, part-way through a change, or at the height its strip asks for.
    const bool sliding = area->maximumHeight() < QWIDGETSIZE_MAX;
    const int full = area->sizeHint().height();
    // For example, with a strip that asks for 50 px and a slide toward 0 cancelled at 20 px,
    // showing again slides from 20 to 50.
    const int from = area->isHidden() ? 0 : (sliding ? area->maximumHeight() : full);
    const int to = adsVisible_ ? full : 0;
    auto settle = [area, visible = adsVisible_] {
        area->setMinimumHeight(0);
        area->setMaximumHeight(QWIDGETSIZE_MAX);
        area->setVisible(visible);
    };
    // When start and end match, as when hiding an area already hidden, the area settles without an
    // animation.
    if (!animated || from == to) {
        settle();
        return;
    }
    // The movie area gives up or takes back the banner's room over a second, on the UI clock.
    area->setFixedHeight(from);
    area->show();
    adAnimation_ = Animations::animate(
        area, from, to, AdAnimationSeconds, [area](const QVariant &height) { area->setFixedHeight(height.toInt()); },
        [settle](bool finished) {
            if (finished)
                settle();
        });
}

void BaseMovieVCHelper::showAds(bool visible, bool animated)
{
    QSLogInfo("show ads: %d", int(visible));
    // The banner area follows the flag its callers pass.
    adsVisible_ = visible;
    updateAdLayoutAnimated(animated);
    if (PlayerAds *ads = PlayerAds::current())
        ads->startAds();
}

// ---- life cycle

void BaseMovieVCHelper::viewWillAppear()
{
    // Removing the token first keeps one observer per name if viewWillAppear runs twice without a
    // disappear in between.
    removeToken(reinsertToken_);
    reinsertToken_ = NSNotificationCenterQS::addObserverForName(
        ReinsertNotification, [this](const Notification &) { arrangeMovieAndControlViewsOnAppropriateScreens(); });
    // Quitting while a movie plays keeps its place, and no engine plays on into the exit.
    removeToken(terminateToken_);
    terminateToken_ = NSNotificationCenterQS::addObserverForName(
        AppLifecycle::WillTerminateNotification, [this](const Notification &) {
            QSLogInfo("application ending during playback");
            saveMoviePosition();
            // The application ends, not the movie: the engine's stop runs no end of play (no
            // second save, no "watched", no advert).
            endedForMovie_ = true;
            if (BaseMovieAdaptor *a = adaptor())
                a->stop();
        });
    arrangeMovieAndControlViewsOnAppropriateScreens();
    placeBannerStrip();
    if (controlView_)
        controlView_->viewControllerWillAppear();
    if (PlayerHost *host = PlayerHost::current())
        host->setLeftDrawerSwipeEnabled(false);
    // Sleep stays disabled while the player is on screen; viewDidDisappear turns it back on.
    CentralAccessFactory::sharedFactory().setSleepDisabled(true);
    if (SettingsStore *group = QSGroupUserDefaults::standardUserDefaults())
        group->setObject(movieToPlay_ ? movieToPlay_->title() : QString(), CurrentMovieTitleKey);
    WormholeManager &wormhole = WormholeManager::sharedInstance();
    wormhole.passStatusChanged();
    // The listener holds only a QPointer, so a command that arrives after the helper is gone is
    // dropped.
    QPointer<BaseMovieVCHelper> self(this);
    wormhole.listenForCommands([self](int command) {
        if (self)
            self->doRemoteControlEvent(command);
    });
}

void BaseMovieVCHelper::viewDidAppear()
{
    // The keys (Space, the arrows) are the overlay's from the moment the player shows: the
    // screen it covered, hidden on the way, hands the focus on to whatever comes next in line.
    if (controlView_ && controlView_->isVisible())
        controlView_->setFocus(Qt::OtherFocusReason);
    // Until a movie has played for more than 20 s, which sets this key in playbackEnded, no
    // pre-roll is tried and the skip is reported instead.
    if (!SettingsStore::standard().boolForKey(EnableVideoAdvertKey)) {
        AnalyticsReporter::report(QStringLiteral("QSNotificationVideoAdNotEnabled"));
        return;
    }
    PlayerAds *ads = PlayerAds::current();
    // No pre-roll when the ads object reports a video advert within the last 10 seconds.
    if (!ads || ads->videoHasShownInSeconds(10))
        return;
    // The advert observers are added before the pre-roll starts, so the pre-roll's own start
    // notification already pauses the movie.
    setVideoNotificationActive(true);
    tryPrerollAdvert();
}

void BaseMovieVCHelper::viewWillDisappear()
{
    removeToken(reinsertToken_);
    removeToken(terminateToken_);
    WormholeManager::sharedInstance().stopListeningForCommands();
    if (controlView_)
        controlView_->viewControllerWillDisappear();
    if (PlayerHost *host = PlayerHost::current())
        host->setLeftDrawerSwipeEnabled(true);
    if (PlayerAds *ads = PlayerAds::current())
        ads->pauseAds();
    setVideoNotificationActive(false);
    if (SettingsStore *group = QSGroupUserDefaults::standardUserDefaults())
        group->removeObject(CurrentMovieTitleKey);
    WormholeManager::sharedInstance().passStatusChanged();
}

void BaseMovieVCHelper::viewDidDisappear()
{
    // The desktop re-evaluates the window's orientation by itself.
    CentralAccessFactory::sharedFactory().setSleepDisabled(false);
}

// ---- adverts

void BaseMovieVCHelper::setVideoNotificationActive(bool active)
{
    // Both observers are always removed first, so activating twice leaves one of each, and false
    // just clears them.
    removeToken(startingVideoToken_);
    removeToken(endingVideoToken_);
    if (!active)
        return;
    startingVideoToken_ = NSNotificationCenterQS::addObserverForName(
        PlayerAds::StartingVideoAttemptNotification, [this](const Notification &) {
            if (BaseMovieAdaptor *a = adaptor())
                a->pause();
        });
    endingVideoToken_ = NSNotificationCenterQS::addObserverForName(
        PlayerAds::EndingVideoAttemptNotification, [this](const Notification &note) {
            if (BaseMovieAdaptor *a = adaptor())
                a->play();
            // A video advert that was displayed hides the banner; one that was not brings the
            // banner back.
            if (note.userInfo.value(PlayerAds::VideoDidDisplayKey).toBool()) {
                QSLogInfo("video advert was displayed");
                showAds(false, true);
                AnalyticsReporter::report(QStringLiteral("videoAttemptEnded"), note.userInfo);
            } else {
                showAds(true, true);
            }
        });
}

void BaseMovieVCHelper::tryPrerollAdvert()
{
    if (PlayerAds *ads = PlayerAds::current())
        ads->playVideoFromViewController(vc_, QStringLiteral("movieViewWillAppear"));
}

void BaseMovieVCHelper::prepareForIadPreroll()
{
    if (controlView_)
        controlView_->setVisible(false);
    // The banner is hidden at once, without sliding. The start notification that follows pauses
    // the movie through the observer added in setVideoNotificationActive.
    showAds(false, false);
    if (PlayerAds *ads = PlayerAds::current())
        ads->sendStartingAttemptNotification();
}

void BaseMovieVCHelper::cleanupAfterIadPreroll()
{
    if (controlView_)
        controlView_->setVisible(true);
}

// ---- start and end of play

void BaseMovieVCHelper::playVideo()
{
    NSNotificationCenterQS::postNotificationName(StartingPlaybackNotification,
                                                 dynamic_cast<QObject *>(movieToPlay_.get()));
    QSLogInfo("play video");
    PlayerAds *ads = PlayerAds::current();
    // The banner is hidden if a video advert showed within the last 60 seconds, and shown
    // otherwise.
    showAds(!(ads && ads->videoHasShownInSeconds(60)), true);
}

void BaseMovieVCHelper::saveMoviePosition()
{
    BaseMovieAdaptor *a = adaptor();
    if (!a || !movieToPlay_)
        return;
    // A movie that failed before its first picture would report 0 and overwrite the stored place
    // it resumes from.
    if (failedBeforePicture_) {
        QSLogInfo("failed before its first picture - position not saved");
        return;
    }
    const double position = a->currentPlaybackTime();
    QSLogInfo("savingPosition: %f", position);
    // An engine that never told where the movie is, or reads negative or not a number, leaves
    // the stored place as it is.
    if (!a->playbackTimeKnown() || !std::isfinite(position) || position < 0) {
        QSLogWarn("position unknown - not saved");
        return;
    }
    movieToPlay_->savePosition(position, a->duration());
}

void BaseMovieVCHelper::showPlaybackFailed(bool beforeFirstPicture)
{
    const auto localized = [](const char *text) { return QCoreApplication::translate("BaseMovieVCHelper", text); };
    QString message = localized("The movie could not be played.");
    if (movieToPlay_ && !movieToPlay_->suggestionIfPlaybackFails().isEmpty())
        message += QStringLiteral("\n\n") + movieToPlay_->suggestionIfPlaybackFails();
    showPlaybackFailed(localized("Playback failed"), message, beforeFirstPicture);
}

void BaseMovieVCHelper::showPlaybackFailed(const QString &title, const QString &message, bool beforeFirstPicture)
{
    // Only the first failure of each movie shows an alert; later ones are ignored until
    // setMovieToPlay clears the flag.
    if (failedForMovie_)
        return;
    failedForMovie_ = true;
    failedBeforePicture_ = beforeFirstPicture;
    // The URL is logged with its user info removed.
    QSLogError("playback failed: %@", movieToPlay_ ? movieToPlay_->movieURL().toString(QUrl::RemoveUserInfo) : QString());
    // The alert can be dismissed after the adaptor is gone; the QPointer then skips done().
    QPointer<BaseMovieAdaptor> adaptor(this->adaptor());
    QSBlockAlertView::alertWithTitle(title, message, QCoreApplication::translate("BaseMovieVCHelper", "Ok"), [adaptor] {
        if (adaptor)
            adaptor->done();
    })->show();
}

void BaseMovieVCHelper::playbackEnded()
{
    // done() calls playbackEnded and then stop. Both this flag and the one set on quitting keep
    // the stop that follows from ending play a second time.
    if (endedForMovie_) {
        QSLogInfo("playback of this movie has ended already");
        return;
    }
    endedForMovie_ = true;
    saveMoviePosition();
    // The TV shows nothing more once the player is left.
    bringMovieViewHome();
    if (PlayerHost *host = PlayerHost::current())
        host->popPlayer(vc_);
    else
        QSLogError("no player host to leave the player");
    if (!movieToPlay_)
        return;
    // The local shared_ptr keeps the movie alive for the rest of this method, whatever happens to
    // movieToPlay_ meanwhile.
    const std::shared_ptr<PlayableMovie> movie = movieToPlay_;
    movie->playbackEnded();
    const double playing = movie->timePlaying();
    // Over 20 s of play turns on the video advert for later showings, which viewDidAppear checks.
    // Over 600 s also shows an end-of-movie advert now.
    if (playing > 20)
        SettingsStore::standard().setBool(true, EnableVideoAdvertKey);
    if (playing > 600) {
        if (PlayerHost *host = PlayerHost::current())
            host->showVideoAdWithTrackingTag(QStringLiteral("movieEnded"));
    }
}

// ---- remote control

void BaseMovieVCHelper::handleRemoteEvent(const RemoteControlEvent &event)
{
    // Events of any other type are ignored.
    if (event.type != RemoteControlEvent::Type::RemoteControl)
        return;
    QSLogInfo("app level remote control : %ld", qint64(event.subtype));
    doRemoteControlEvent(event.subtype);
}

void BaseMovieVCHelper::doRemoteControlEvent(qint64 code)
{
    BaseMovieAdaptor *a = adaptor();
    if (!a) {
        QSLogWarn("remote event %ld without a player", code);
        return;
    }
    switch (code) {
    case RemoteControlEvent::Play:
        a->play();
        break;
    case RemoteControlEvent::Pause:
    case RemoteControlEvent::Stop: // stopping from outside only pauses: the movie is not over
        a->pause();
        break;
    case RemoteControlEvent::TogglePlayPause:
        if (a->isPlaying())
            a->pause();
        else
            a->play();
        break;
    case RemoteControlEvent::NextTrack:
    case RemoteControlEvent::PreviousTrack: {
        // Next and previous track become smart seeks, so repeated presses within a run take longer
        // steps; the resulting message shows on the overlay.
        const QString message = a->smartSeekForwards(code == RemoteControlEvent::NextTrack);
        if (controlView_)
            controlView_->showMessage(message);
        break;
    }
    default:
        QSLogWarn("unrecognised remote event: %ld", code);
        break;
    }
}

// ---- TV output

void BaseMovieVCHelper::arrangeMovieAndControlViewsOnAppropriateScreens()
{
    QWidget *movieView = vc_ ? vc_->movieView() : nullptr;
    if (!movieView || !movieContainer_)
        return;
    QScreen *external = UIScreenQS::firstExternalScreen();
    // TV output only when the setting is on, an external screen exists and the screen does not
    // handle TV output itself; otherwise the movie view comes home.
    if (SettingsStore::standard().boolForKey(EnableTvOutKey) && external && !vc_->tvOutIsHandledNatively()) {
        QSLogInfo("external display found");
        // One TV window for the life of the screen: replacing it would delete the movie view
        // inside it along with it.
        if (!tvWindow_) {
            tvWindow_ = std::make_unique<QWidget>();
            tvWindow_->setWindowFlag(Qt::FramelessWindowHint);
            tvWindow_->setStyleSheet(QStringLiteral("background-color: black;"));
        }
        // The TV window gets the mode chosen for the external screen and is placed at that
        // screen's top-left corner.
        const QSize mode = UIScreenQS::setPreferredMode(external);
        tvWindow_->setScreen(external);
        QSLogInfo("external display %@", QString::number(mode.width()) + QLatin1Char('x') + QString::number(mode.height()));
        // Reparenting takes the view out of movieContainer_'s grid; bringMovieViewHome puts it
        // back.
        movieView->setParent(tvWindow_.get());
        tvMovieView_ = movieView;
        tvWindow_->setGeometry(QRect(external->geometry().topLeft(), mode));
        applyOverscanCompensation();
        movieView->show();
        tvWindow_->show();
        tvWindow_->activateWindow();
        // The backup image fills the movie area the picture has left.
        if (backupImage_)
            backupImage_->show();
        return;
    }
    // Any TV window is torn down first, after its movie view is moved back.
    bringMovieViewHome();
    auto *stack = static_cast<QGridLayout *>(movieContainer_->layout());
    // The view is added only when it is not already a child, so it sits in the grid just once.
    if (movieView->parentWidget() != movieContainer_) {
        movieView->setParent(movieContainer_);
        stack->addWidget(movieView, 0, 0);
    }
    movieView->show();
    if (backupImage_)
        backupImage_->hide();
    movieView->setFocus();
    // The overlay is raised again so that it stays above a movie view that was just added back.
    if (controlView_)
        controlView_->raise();
}

void BaseMovieVCHelper::bringMovieViewHome()
{
    // The view belongs to its screen, never to the TV window. Not asked of the screen: this also
    // runs while the screen is being destroyed.
    if (tvMovieView_ && tvMovieView_->parentWidget() == tvWindow_.get()) {
        tvMovieView_->setParent(movieContainer_);
        if (movieContainer_)
            static_cast<QGridLayout *>(movieContainer_->layout())->addWidget(tvMovieView_, 0, 0);
    }
    tvMovieView_ = nullptr;
    // The TV window is destroyed only after the movie view has been moved out of it.
    tvWindow_.reset();
}

void BaseMovieVCHelper::screensChanged()
{
    // Acts only while the picture is on a TV whose screen is no longer listed; the first test also
    // ensures tvWindow_ is not null before it is used.
    if (!isShowingOnExternalScreen() || ScreenList::sharedInstance().screens().contains(tvWindow_->screen()))
        return;
    // Unplugged while in use: the picture must not stay in a window on a screen that is gone.
    QSLogInfo("external display gone");
    arrangeMovieAndControlViewsOnAppropriateScreens();
}

// Mode 2 uses the whole window; any other value insets it. For example, 1920x1080 gives dx 96 and
// dy 54, a rectangle of 1728x972 at (96, 54).
QRect BaseMovieVCHelper::overscanRect(QSize window, qint64 mode)
{
    const QRect whole(QPoint(0, 0), window);
    if (mode == 2)
        return whole;
    // What a television's overscan typically hides: 5 % on each side.
    const int dx = window.width() / 20;
    const int dy = window.height() / 20;
    return whole.marginsRemoved(QMargins(dx, dy, dx, dy));
}

void BaseMovieVCHelper::applyOverscanCompensation()
{
    // Applies only while the movie view is actually inside the TV window.
    if (!tvWindow_ || !tvMovieView_ || tvMovieView_->parentWidget() != tvWindow_.get())
        return;
    const qint64 mode = QSCloudDefaults::integerForKey(OverscanCompensationKey);
    QSLogInfo("overscan compensation %ld", mode);
    tvMovieView_->setGeometry(overscanRect(tvWindow_->size(), mode));
}

bool BaseMovieVCHelper::isShowingOnExternalScreen() const
{
    QWidget *movieView = vc_ ? vc_->movieView() : nullptr;
    return tvWindow_ && movieView && movieView->parentWidget() == tvWindow_.get();
}

// ---- orientation

int BaseMovieVCHelper::supportedInterfaceOrientations() const
{
    return QSCloudDefaults::boolForKey(AllowMovieRotationKey) ? 30 : 24;
}

bool BaseMovieVCHelper::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    // Orientations 3 and 4 are always accepted; any other only when the rotation setting is on.
    return orientation == 3 || orientation == 4 || QSCloudDefaults::boolForKey(AllowMovieRotationKey);
}
