/*
 * Runs the playbin player screen. It builds the view manager when its view loads, starts playback,
 * and turns the manager's status notifications into the waiting HUD, listening only while the
 * screen is shown. When a movie ends before any picture, that is reported as a failure. An end
 * well short of the length starts a StreamEndCheck, whose finding goes back to the manager as a
 * failure, and only a real end is passed on to the helper. At most one StreamEndCheck exists, and
 * it is deleted whenever the movie changes or the screen goes away.
 */
#include "player/gstreamer/AVMovieViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/AnalyticsReporter.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "library/movies/PlayableMovie.h"
#include "player/gstreamer/AVMovieViewManager.h"
#include "player/BaseMovieVCHelper.h"
#include "player/gstreamer/GstEngine.h"

#include <QCoreApplication>
#include <QWidget>

QS_DEFINE_LOGGING(AVMovieViewController, 7)

namespace {
// Set by sharedInstance and cleared by the destructor, so a deleted controller is never handed out
// again.
AVMovieViewController *shared = nullptr;

QString localized(const char *text)
{
    return QCoreApplication::translate("AVMovieViewController", text);
}
} // namespace

AVMovieViewController::AVMovieViewController(QObject *parent)
    : BaseMovieViewController(parent)
{
}

AVMovieViewController::~AVMovieViewController()
{
    if (statusToken_)
        NotificationCenter::defaultCenter().removeObserver(statusToken_);
    if (shared == this)
        shared = nullptr;
}

AVMovieViewController *AVMovieViewController::sharedInstance()
{
    if (!shared)
        shared = new AVMovieViewController();
    return shared;
}

void AVMovieViewController::resetSharedForTesting()
{
    delete shared;
    shared = nullptr;
}

void AVMovieViewController::setMovieToPlay(const std::shared_ptr<PlayableMovie> &movie)
{
    // Deleting the pending check reports nothing, so the previous movie's finding cannot land on
    // the new one; a check that already finished leaves the QPointer null, and nothing is deleted.
    delete endCheck_.data();
    if (adaptor_)
        adaptor_->movieChanged();
    BaseMovieViewController::setMovieToPlay(movie);
}

QWidget *AVMovieViewController::movieView()
{
    return movieViewManager_ ? movieViewManager_->playerView() : nullptr;
}

AVMovieAdaptor *AVMovieViewController::getNewMovieAdaptor()
{
    adaptor_ = AVMovieAdaptor::adaptorWithMovieViewController(this);
    return adaptor_;
}

void AVMovieViewController::loadView()
{
    BaseMovieViewController::loadView();
    // The screen's own background only: an unscoped rule would also fill every label and button of
    // the control overlay drawn over it.
    view()->setObjectName(QStringLiteral("AVMovieView"));
    // WA_StyledBackground makes the plain QWidget paint the stylesheet background.
    view()->setAttribute(Qt::WA_StyledBackground);
    view()->setStyleSheet(QStringLiteral("#AVMovieView { background-color: grey; }"));
    // The manager exists before the stored gravity is applied, since the adaptor's setScalingMode
    // reaches the view through it; an empty or unknown stored name ends up as fitting.
    movieViewManager_ = new AVMovieViewManager(this);
    movieViewManager_->setupWithAPLView();
    helper()->addCustomControls();
    adaptor_->setScalingMode(QSCloudDefaults::stringForKey(AVMovieAdaptor::AspectRatioKey));
}

void AVMovieViewController::viewWillAppear(bool animated)
{
    QSAnalytics::trackScreen(QStringLiteral("AVMovieViewController"));
    BaseMovieViewController::viewWillAppear(animated);
}

void AVMovieViewController::viewDidAppear(bool animated)
{
    BaseMovieViewController::viewDidAppear(animated);
    if (!statusToken_) {
        // Added once; viewWillDisappear removes it and resets the token, so the next appearance
        // adds it again.
        statusToken_ = NotificationCenter::defaultCenter().addObserverForName(
            AVMovieViewManager::StatusChangedNotification, nullptr, [this](const Notification &) { movieStatusChanged(); });
    }
    // The load began before the screen was listening: show where it stands now.
    movieStatusChanged();
}

void AVMovieViewController::viewWillDisappear(bool animated)
{
    if (statusToken_) {
        NotificationCenter::defaultCenter().removeObserver(statusToken_);
        statusToken_ = 0;
    }
    delete endCheck_.data();
    hideHud();
    BaseMovieViewController::viewWillDisappear(animated);
}

void AVMovieViewController::playVideo()
{
    helper()->playVideo();
    AnalyticsReporter::report(QStringLiteral("watchMovie2"));
    const std::shared_ptr<PlayableMovie> movie = helper()->movieToPlay();
    if (!movie || !movieViewManager_) {
        QSLogError("nothing to play");
        return;
    }
    movieViewManager_->setServedByHelper(movie->isServedByHelper());
    // The serving mode and the saved position are both given before play starts the load.
    movieViewManager_->setURL(movie->movieURLWithWorkaroundForNoWifiLocalPlayback(), movie->savedPosition());
    movieViewManager_->play();
}

void AVMovieViewController::movieStatusChanged()
{
    if (!movieViewManager_)
        return;
    QString title;
    QString detail;
    switch (movieViewManager_->playbackStatus()) {
    case GstEngine::Loading:
        title = localized("Initialising");
        detail = localized("Please wait, this can take a minute or so...");
        break;
    case GstEngine::SlowStart:
        title = localized("This is taking unusually long.");
        detail = localized("There may be a problem with the connection quality");
        QSLogError("slowInitalisation in AVMovieVC");
        break;
    case GstEngine::Stalled:
        title = localized("Buffering");
        detail = localized("Please wait...");
        break;
    case GstEngine::Playing:
        // Playing leaves the title empty, so the HUD is hidden below.
        if (const std::shared_ptr<PlayableMovie> movie = helper()->movieToPlay())
            movie->playbackStarted();
        break;
    case GstEngine::Ended:
        hideHud();
        if (endedBeforeItsFirstPicture()) {
            // playbin plays a stream it can show nothing of to its end at once: it failed.
            QSLogError("ended before its first picture");
            helper()->showPlaybackFailed(true);
            return;
        }
        // When the stop is short, the check's report takes the place of the normal end and
        // playbackEnded is not run.
        if (!endedShort())
            playbackEnded();
        return;
    default:
        break;
    }
    if (title.isEmpty())
        hideHud();
    else
        showHud(title, detail);
}

bool AVMovieViewController::endedBeforeItsFirstPicture() const
{
    const GstEngine *engine = movieViewManager_ ? movieViewManager_->player() : nullptr;
    // A sound-only stream never shows a picture, so it is not counted as failed here.
    return engine && !engine->pictureShown() && !engine->soundOnly();
}

bool AVMovieViewController::endedShort()
{
    const double at = adaptor_ ? adaptor_->currentPlaybackTime() : 0;
    const std::shared_ptr<PlayableMovie> movie = helper()->movieToPlay();
    // At 1200 s of a 5400 s movie the gap of 4200 s is at least 10, so a check starts and the
    // normal end is held back; at 5395 s the gap is 5 and the movie ends as usual.
    if (!movie || !adaptor_ || !StreamEndCheck::stoppedShort(at, StreamEndCheck::lengthOf(movie.get(), adaptor_->duration())))
        return false;
    delete endCheck_.data();
    // The check's finding is reported as a failure after the start, carrying the cause, the HTTP
    // status and whether a part failed.
    endCheck_ = new StreamEndCheck(movieViewManager_->URL(), at, [this](const StreamEndCheck::Failure &failure) {
        GstEngine::Failure told;
        told.message = QStringLiteral("stopped short of the movie's end");
        told.cause = failure.reading.cause;
        told.httpStatus = failure.reading.httpStatus;
        told.partOfMovie = failure.partOfMovie;
        told.afterStart = true;
        if (movieViewManager_)
            movieViewManager_->assetFailedToPrepareForPlayback(told);
    }, this);
    return true;
}

void AVMovieViewController::playbackEnded()
{
    // Logs are dumped before the helper records the end and before stop releases the playbin.
    if (movieViewManager_)
        movieViewManager_->dumpLogs();
    hideHud();
    helper()->playbackEnded();
    // The place is kept and the screen left: the ended movie's playbin lets go now (in the
    // background) rather than hold its threads and buffers until the next movie.
    if (movieViewManager_)
        movieViewManager_->stop();
}
