/*
 * Plays one movie at a time through the libvlc engine. playVideo hands the movie's address to the
 * engine, and the engine's state, parse and picture-size signals come back into
 * mediaPlayerStateChanged, mediaDidFinishParsing and checkResolution. A stop or end with repeat
 * off goes through stoppedByItself, which either marks the end on the adaptor or, when the time
 * falls short of the movie's length, starts a StreamEndCheck whose failure raises the
 * playback-failed alert. loadView dereferences adaptor_, so getNewMovieAdaptor must have run
 * before it. A 500 ms poll, running between viewWillAppear and viewWillDisappear, drives the
 * buffering HUD.
 */
#include "player/vlc/VLCMovieViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/AnalyticsReporter.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSCloudDefaults.h"
#include "library/movies/PlayableMovie.h"
#include "platform/Scheduler.h"
#include "player/BaseMovieVCHelper.h"
#include "player/PlayerHost.h"
#include "player/VideoPictureWidget.h"
#include "player/vlc/VlcEngine.h"

#include <QCoreApplication>
#include <QPalette>
#include <QWidget>

QS_DEFINE_LOGGING(VLCMovieViewController, 7)

namespace {
// The shared screen; the destructor clears it only when it is the one being destroyed, so
// destroying another controller leaves it in place.
VLCMovieViewController *shared = nullptr;

// The theme's orange, behind the picture.
void paintOrange(QWidget *view)
{
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(255, 128, 0));
    view->setPalette(palette);
    view->setAutoFillBackground(true);
}
} // namespace

VLCMovieViewController::VLCMovieViewController(QObject *parent)
    : BaseMovieViewController(parent)
{
}

VLCMovieViewController::~VLCMovieViewController()
{
    // The engine lets go of the picture view at once; its player finishes stopping in the background.
    delete engine_;
    engine_ = nullptr;
    if (shared == this)
        shared = nullptr;
}

VLCMovieViewController *VLCMovieViewController::sharedInstance()
{
    // Made with no parent, so nothing but resetSharedForTesting frees it.
    if (!shared)
        shared = new VLCMovieViewController();
    return shared;
}

void VLCMovieViewController::resetSharedForTesting()
{
    delete shared;
    shared = nullptr;
}

QWidget *VLCMovieViewController::movieView()
{
    return movieView_;
}

VLCMovieAdaptor *VLCMovieViewController::getNewMovieAdaptor()
{
    // Each call replaces adaptor_; being a QPointer, it reads null once that adaptor is destroyed.
    adaptor_ = VLCMovieAdaptor::adaptorWithMovieViewController(this);
    return adaptor_;
}

void VLCMovieViewController::setMovieToPlay(const std::shared_ptr<PlayableMovie> &movie)
{
    // A pending check of the previous movie is dropped, so its failure can no longer raise an
    // alert over the new movie; deleting through a null QPointer does nothing.
    delete endCheck_.data();
    if (adaptor_)
        adaptor_->movieChanged();
    BaseMovieViewController::setMovieToPlay(movie);
    // Cleared so the new movie gets its own resolution check.
    resolutionChecked_ = false;
    // The movie's saved position becomes the adaptor's resume position, applied later once the
    // stream can seek.
    if (adaptor_ && movie)
        adaptor_->setRequestedStartTime(movie->savedPosition());
}

void VLCMovieViewController::loadView()
{
    BaseMovieViewController::loadView();
    QWidget *root = view();
    paintOrange(root);
    movieView_ = new VideoPictureWidget(root);
    movieView_->setGeometry(root->rect());
    // The engine is parented to this controller and draws into movieView_.
    engine_ = new VlcEngine(movieView_, this);
    connect(engine_, &VlcEngine::stateChanged, this, &VLCMovieViewController::mediaPlayerStateChanged);
    connect(engine_, &VlcEngine::mediaParsed, this, &VLCMovieViewController::mediaDidFinishParsing);
    connect(engine_, &VlcEngine::videoSizeKnown, this, &VLCMovieViewController::checkResolution);
    helper()->addCustomControls();
    adaptor_->setScalingMode(QSCloudDefaults::stringForKey(VLCMovieAdaptor::AspectRatioKey));
}

void VLCMovieViewController::viewWillAppear(bool animated)
{
    QSAnalytics::trackScreen(QStringLiteral("VLCMovieViewController"));
    BaseMovieViewController::viewWillAppear(animated);
    // Any earlier watch is cancelled first, so appearing twice never leaves two polls running.
    Scheduler::current().cancel(waitingWatch_);
    waitingWatch_ = Scheduler::current().scheduleRepeating(waitingPollMs, [this] { watchForWaiting(); }, this);
}

void VLCMovieViewController::viewWillDisappear(bool animated)
{
    BaseMovieViewController::viewWillDisappear(animated);
    Scheduler::current().cancel(waitingWatch_);
    waitingWatch_ = 0;
    hideHud();
    delete endCheck_.data();
    // Nothing asks for the length once the player is left.
    if (adaptor_)
        adaptor_->dropStreamLengthCalculator();
}

void VLCMovieViewController::playVideo()
{
    helper()->playVideo();
    AnalyticsReporter::report(QStringLiteral("watchMovieReelcast2"));
    const std::shared_ptr<PlayableMovie> movie = helper()->movieToPlay();
    if (!movie || !engine_) {
        QSLogError("nothing to play");
        return;
    }
    // A new play starts its count of still reads from zero.
    stillPolls_ = 0;
    engine_->setRootMedia(movie->movieURLWithWorkaroundForNoWifiLocalPlayback());
    engine_->play();
}

void VLCMovieViewController::movieStopped()
{
    // Our own stop (Done, a stop request) is not the movie's end, but it ends this play: the
    // last known position is kept and the movie hears of it (once; Done has done so already).
    if (engine_->stopWasRequested()) {
        QSLogInfo("stopped as asked");
        helper()->playbackEnded();
        return;
    }
    // A failure is left from its alert.
    if (helper()->playbackFailed())
        return;
    // Repeat mode 0 is no repeat; with repeat on, a stop here is not treated as the movie's end.
    if (engine_->repeatMode() == 0 && adaptor_)
        stoppedByItself(true);
}

void VLCMovieViewController::stoppedByItself(bool stopped)
{
    // What failed is being asked: its answer ends the play.
    if (endCheck_)
        return;
    // Whole seconds from the adaptor, compared below with the movie's length or the longest length
    // seen while it played.
    const double at = adaptor_->currentPlaybackTime();
    const std::shared_ptr<PlayableMovie> movie = helper()->movieToPlay();
    if (movie && StreamEndCheck::stoppedShort(at, StreamEndCheck::lengthOf(movie.get(), adaptor_->knownLength()))) {
        // Read now, so the failure callback never has to reach the movie later.
        const bool fromHelper = movie->isServedByHelper();
        endCheck_ = new StreamEndCheck(engine_->rootMediaUrl(), at, [this, fromHelper](const StreamEndCheck::Failure &failure) {
            const auto [title, sentence] = GstFailureCause::alert(failure.reading, failure.partOfMovie, true, fromHelper);
            helper()->showPlaybackFailed(title, sentence);
        }, this);
        return;
    }
    // Played to the end, whatever libvlc's time reads now.
    adaptor_->noteEnded();
    // Only a stop calls done; from the Ended state the end is just noted.
    if (stopped)
        adaptor_->done();
}

void VLCMovieViewController::watchForWaiting()
{
    // libvlc tells nothing when its data runs out: its time stands still while it plays.
    const qint64 time = engine_->timeMs();
    // A read counts as still only once a time is known and libvlc says it is playing; a paused
    // movie never counts.
    const bool still = adaptor_ && adaptor_->playbackTimeKnown() && engine_->isPlaying() && time == lastTimeMs_;
    lastTimeMs_ = time;
    // With 500 ms polls and 6 reads needed, the HUD shows after about 3 s of unchanged time and
    // stays until the time moves.
    stillPolls_ = still ? stillPolls_ + 1 : 0;
    if (stillPolls_ >= waitingPolls) {
        const auto localized = [](const char *text) { return QCoreApplication::translate("VLCMovieViewController", text); };
        showHud(localized("Buffering"), localized("Please wait..."));
    } else if (stillPolls_ == 0) {
        // Called on every moving read, not only on the first one after the HUD was shown.
        hideHud();
    }
}

bool VLCMovieViewController::pictureSizeSuitsDevice(QSize size)
{
    // Multiplied in 64 bits: 3840×2160 = 8,294,400 passes, while 4096×2160 = 8,847,360 is refused.
    return qint64(size.width()) * qint64(size.height()) <= MaxPicturePixels;
}

void VLCMovieViewController::mediaDidFinishParsing()
{
    // A stream's parse may not reach its pictures; then the size is checked once playing.
    checkResolution(engine_->parsedVideoSize());
}

void VLCMovieViewController::checkResolution(QSize size)
{
    // An empty size is ignored without setting the flag, so the first real size, from the parse or
    // from playing, is still checked.
    if (resolutionChecked_ || size.isEmpty())
        return;
    resolutionChecked_ = true;
    if (pictureSizeSuitsDevice(size))
        return;
    // Paused while the alert is up; only "Try anyway" resumes it.
    if (adaptor_)
        adaptor_->pause();
    // The buttons hold a QPointer, so they do nothing if the adaptor is gone by the time one is
    // pressed.
    QPointer<VLCMovieAdaptor> adaptor(adaptor_);
    auto alert = QSBlockAlertView::alertWithTitle(
        QStringLiteral("Movie resolution is too high"),
        QStringLiteral("%1\n\n%2").arg(QStringLiteral("Your device probably can't play this movie smoothly"),
                                       QStringLiteral("Streaming from the helper will probably work better")),
        QStringLiteral("Cancel"), [adaptor] {
            if (adaptor)
                adaptor->done();
        });
    alert->addButtonWithTitle(QStringLiteral("Read about streaming"), [adaptor] {
        if (adaptor)
            adaptor->done();
        Scheduler::current().schedule(2000, [] {
            if (PlayerHost *host = PlayerHost::current())
                host->showStreamingPage();
        });
    });
    alert->addButtonWithTitle(QStringLiteral("Try anyway"), [adaptor] {
        if (adaptor)
            adaptor->play();
    });
    alert->show();
}

void VLCMovieViewController::mediaPlayerStateChanged(int state)
{
    using S = VlcStateTranslator::State;
    QSLogInfo("player state changed to: %@", QString::fromLatin1(VlcStateTranslator::name(S(state))));
    const std::shared_ptr<PlayableMovie> movie = helper()->movieToPlay();
    switch (state) {
    case S::Stopped:
        movieStopped();
        break;
    case S::Playing:
        if (adaptor_)
            adaptor_->notePlaying();
        // Playing falls through, so the movie hears playbackStarted for both Playing and
        // Buffering.
        [[fallthrough]];
    case S::Buffering:
        if (movie)
            movie->playbackStarted();
        break;
    case S::Ended:
        // No picture was ever shown and the media has video (or no audio at all): the end is
        // treated as a failure.
        if (!engine_->pictureShown() && !engine_->soundOnly()) {
            QSLogError("ended before its first picture");
            helper()->showPlaybackFailed(true);
        } else if (adaptor_ && engine_->repeatMode() == 0) {
            stoppedByItself(false);
        } else if (adaptor_) {
            // With repeat on, the end is noted, but the play is not ended.
            adaptor_->noteEnded();
        }
        break;
    case S::Error:
        // libvlc stops right after a failure; the user is told instead of the player vanishing.
        helper()->showPlaybackFailed(!engine_->pictureShown());
        break;
    default:
        break;
    }
}
