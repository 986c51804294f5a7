/*
 * Builds the picture view and its GstEngine, forwards transport calls and queries to the engine,
 * and mirrors the engine's status into playbackStatus_, posting StatusChangedNotification once for
 * each real change. setupWithAPLView must run first: until then the forwarding methods do nothing
 * or answer 0, false or the fit gravity. setURL clears the per-load stall count, alert flag and
 * error log, which assetFailedToPrepareForPlayback fills and dumpLogs reads.
 */
#include "player/gstreamer/AVMovieViewManager.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSBlockAlertView.h"
#include "platform/SettingsStore.h"
#include "player/gstreamer/APLPlayerView.h"

#include <QCoreApplication>

QS_DEFINE_LOGGING(AVMovieViewManager, 7)

namespace {
QString localized(const char *text)
{
    return QCoreApplication::translate("AVMovieViewManager", text);
}
} // namespace

AVMovieViewManager::AVMovieViewManager(QObject *parent)
    : QObject(parent)
{
}

AVMovieViewManager::~AVMovieViewManager()
{
    // The manager owns the view even once it is placed in another widget; if something else
    // deleted it first, the QPointer is null and this deletes nothing.
    delete playerView_.data();
}

void AVMovieViewManager::setupWithAPLView()
{
    // A second setup replaces the view, and with it the engine whose signals were connected.
    delete playerView_.data();
    playerView_ = new APLPlayerView();
    GstEngine *engine = playerView_->player();
    connect(engine, &GstEngine::playbackStatusChanged, this, &AVMovieViewManager::setPlaybackStatus);
    // The signal's text is not used; the full Failure, with cause and HTTP status, is read from
    // the engine.
    connect(engine, &GstEngine::failed, this, [this, engine] {
        assetFailedToPrepareForPlayback(engine->lastFailure());
    });
    // A loop set before setup reaches the new engine here.
    engine->setLoop(loop_);
    const QVariant mode = SettingsStore::standard().objectForKey(QStringLiteral("QSAspectRatio"));
    // No stored setting counts as mode 1 and fits; a stored 2 fills and a stored 3 stretches.
    setVideoGravity(videoGravityForScalingMode(mode.isValid() ? mode.toLongLong() : 1));
}

QWidget *AVMovieViewManager::playerView() const
{
    return playerView_;
}

GstEngine *AVMovieViewManager::player() const
{
    return playerView_ ? playerView_->player() : nullptr;
}

void AVMovieViewManager::setVideoGravity(const QString &gravity)
{
    if (playerView_)
        playerView_->setVideoGravity(gravity);
}

QString AVMovieViewManager::videoGravity() const
{
    return playerView_ ? playerView_->videoGravity() : APLPlayerView::ResizeAspect;
}

QString AVMovieViewManager::videoGravityForScalingMode(qint64 mode)
{
    switch (mode) {
    case 2:
        return APLPlayerView::ResizeAspectFill;
    case 3:
        return APLPlayerView::Resize;
    default:
        return APLPlayerView::ResizeAspect;
    }
}

void AVMovieViewManager::setURL(const QUrl &url, double startTime)
{
    GstEngine *engine = player();
    // Without setup the address is not stored either, so URL() and dumpLogs keep the previous one.
    if (!engine)
        return;
    url_ = url;
    startTime_ = startTime;
    stalls_ = 0;
    failureAlerted_ = false;
    errorLog_.clear();
    // A new load always shows as loading, also when the previous one of this address still does.
    playbackStatus_ = GstEngine::None;
    engine->setUrl(url, startTime);
}

void AVMovieViewManager::play()
{
    if (GstEngine *engine = player())
        engine->play();
}

void AVMovieViewManager::pause()
{
    if (GstEngine *engine = player())
        engine->pause();
}

void AVMovieViewManager::stop()
{
    if (GstEngine *engine = player())
        engine->stop();
}

bool AVMovieViewManager::isPlaying() const
{
    GstEngine *engine = player();
    return engine && engine->isPlaying();
}

void AVMovieViewManager::setLoop(bool loop)
{
    loop_ = loop;
    if (GstEngine *engine = player())
        engine->setLoop(loop);
}

double AVMovieViewManager::currentPlaybackTime() const
{
    GstEngine *engine = player();
    return engine ? engine->currentPlaybackTime() : 0;
}

bool AVMovieViewManager::playbackTimeKnown() const
{
    GstEngine *engine = player();
    return engine && engine->positionKnown();
}

double AVMovieViewManager::duration() const
{
    GstEngine *engine = player();
    return engine ? engine->duration() : 0;
}

double AVMovieViewManager::playableDuration() const
{
    GstEngine *engine = player();
    // Nothing counts as playable while loading, starting slowly or failed; Playing, Stalled and
    // Ended ask the engine.
    if (!engine || playbackStatus_ == GstEngine::None || playbackStatus_ == GstEngine::Loading
        || playbackStatus_ == GstEngine::SlowStart || playbackStatus_ == GstEngine::Failed)
        return 0;
    return engine->playableDuration();
}

void AVMovieViewManager::setPlaybackStatus(int status)
{
    // A repeated status posts nothing, so stalls_ grows once per entry into Stalled, not once per
    // engine report.
    if (status == playbackStatus_)
        return;
    playbackStatus_ = status;
    if (status == GstEngine::Stalled) {
        ++stalls_;
        QSLogInfo("Player item stalled -%@", url_.toString(QUrl::RemoveUserInfo));
    }
    QSLogDebug("setting status to: %d", status);
    // The manager is the sender, so observers can tell which manager's status changed.
    NSNotificationCenterQS::postNotificationName(StatusChangedNotification, this);
}

void AVMovieViewManager::assetFailedToPrepareForPlayback(const GstEngine::Failure &failure)
{
    // Later errors of the same load post nothing new, because the status is already Failed.
    setPlaybackStatus(GstEngine::Failed);
    errorLog_.append(failure);
    // One alert per load, however many errors the pipeline reports.
    if (failureAlerted_)
        return;
    failureAlerted_ = true;
    // The cause, HTTP status and where the failure happened come from the engine; servedByHelper_
    // makes the alert blame the helper computer.
    const auto [title, reason] = GstFailureCause::alert({failure.cause, failure.httpStatus, true}, failure.partOfMovie,
                                                        failure.afterStart, servedByHelper_);
    QSBlockAlertView::alertWithTitle(title, reason, localized("Ok"))->show();
    // Only errors collected up to the first alert are logged here; later ones reach the log
    // through dumpLogs.
    for (const GstEngine::Failure &event : errorLog_)
        QSLogInfo("comment:%@ event:%@", event.message, event.detail);
}

void AVMovieViewManager::dumpLogs() const
{
    const QString address = url_.toString(QUrl::RemoveUserInfo);
    if (errorLog_.isEmpty()) {
        QSLogInfo("No error log for movie");
    } else {
        QSLogError("--error log events:");
        for (const GstEngine::Failure &event : errorLog_) {
            QSLogError("--error event--");
            QSLogError("server address %@", url_.host());
            QSLogError("URI %@", address);
            QSLogError("error domain %@", event.domain);
            QSLogError("error status code %d", event.code);
            QSLogError("error comment %@", event.message);
        }
    }
    // An error log can be written without an address, but the playback details need one.
    if (url_.isEmpty()) {
        QSLogInfo("No access log for movie");
        return;
    }
    QSLogVerbose("playback start offset %f", startTime_);
    QSLogVerbose("URI %@", address);
    QSLogVerbose("server address %@", url_.host());
    QSLogVerbose("number of stalls %d", stalls_);
}
