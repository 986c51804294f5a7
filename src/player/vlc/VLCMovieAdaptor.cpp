/*
 * Adapts one VLC-backed player screen to BaseMovieAdaptor. Every call looks up the screen's engine
 * afresh and, when there is none, does nothing or returns 0, -1 or an empty list. Time and length
 * are cached in lastKnownTime_ and lastKnownLength_ so they can still be read before play starts,
 * after it ends, or once the engine stops knowing them; movieChanged resets that state for each
 * new movie. A requested start time is applied on the first non-zero time read from a seekable
 * engine, and the play rate is carried across a pause.
 */
#include "player/vlc/VLCMovieAdaptor.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/UIDeviceQS.h"
#include "foundation/UIScreenQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/movies/Movie.h"
#include "player/BaseMovieVCHelper.h"
#include "player/vlc/VLCStreamLengthCalculator.h"
#include "player/vlc/VLCMovieViewController.h"

#include <QMetaObject>
#include <QPointer>
#include <cmath>

QS_DEFINE_LOGGING(VLCMovieAdaptor, 7)

VLCMovieAdaptor::VLCMovieAdaptor(VLCMovieViewController *movieViewController)
    : BaseMovieAdaptor(movieViewController)
{
    // Pauses when the app resigns active, but only with the pause-on-close setting on and while
    // not playing externally.
    NSNotificationCenterQS::addObserverOwnedBy(this, CentralAccessFactory::WillResignActiveNotification,
                                               [this](const Notification &) {
                                                   if (QSCloudDefaults::boolForKey(PauseOnCloseKey) && !isPlayingExternally())
                                                       pause();
                                               });
}

VLCMovieAdaptor::~VLCMovieAdaptor()
{
    // The observer's lambda uses this, so it is removed before the adaptor goes.
    NSNotificationCenterQS::removeObserver(this);
}

VLCMovieAdaptor *VLCMovieAdaptor::adaptorWithMovieViewController(VLCMovieViewController *movieViewController)
{
    return new VLCMovieAdaptor(movieViewController);
}

VlcEngine *VLCMovieAdaptor::engine() const
{
    auto *screen = static_cast<VLCMovieViewController *>(movieViewController());
    return screen ? screen->engine() : nullptr;
}

void VLCMovieAdaptor::movieChanged()
{
    streamLengthCalculator_.reset();
    requestedStartTime_ = 0;
    prePauseRate_ = 1.0f;
    lastKnownTime_ = -1;
    lastKnownLength_ = 0;
    played_ = false;
    ended_ = false;
}

void VLCMovieAdaptor::dropStreamLengthCalculator()
{
    streamLengthCalculator_.reset();
}

void VLCMovieAdaptor::setCurrentPlaybackTime(double seconds)
{
    VlcEngine *e = engine();
    if (!e || !std::isfinite(seconds) || seconds < 0)
        return;
    const double length = duration();
    QSLogInfo("setPlaybackTime %f for duration %f", seconds, length);
    // With a known length the seek is a fraction: 90 s of 3600 gives 0.025, and a time past the
    // end clamps to 1.
    if (length > 0)
        e->setPosition(std::min(seconds / length, 1.0));
    else // no length known yet: libvlc can still go to a time
        e->setTimeMs(qint64(seconds * 1000));
}

double VLCMovieAdaptor::currentPlaybackTime()
{
    VlcEngine *e = engine();
    // Before the movie has played (opening, or failed to open) it is at its start; that 0 is not
    // saved over the resume position (playbackTimeKnown).
    if (!e || !played_ || ended_)
        return knownTime();
    // Unparsed media reads as 0 and is not cached.
    if (!e->isParseFinished()) {
        QSLogVerbose("not parsed yet");
        return 0;
    }
    const qint64 ms = e->timeMs();
    if (ms < 0) // stopped, ended or not started: libvlc no longer knows
        return knownTime();
    // Integer division drops the part second, so 2999 ms gives 2.
    double result = double(ms / 1000);
    const double position = e->position();
    // In the first second, position times length gives the time: 0.5 of a 600 s movie reads as
    // 300.
    if (ms < 1000 && position > 0)
        result = position * simpleDuration();
    // The requested start is used once; it is cleared before the seek is queued. The seek runs
    // later on the event loop, and the QPointer skips it if the adaptor is deleted first.
    if (result != 0 && requestedStartTime_ != 0 && e->isSeekable()) {
        const double requested = requestedStartTime_;
        requestedStartTime_ = 0;
        // A place at the end or past it (saved for another movie of the same id) would end the
        // play at once: the movie plays from the top. Only a whole movie's length is its end.
        const double length = double(e->lengthMs() / 1000);
        if (length > 0 && requested >= length) {
            QSLogInfo("resume place %f is at the end of %f: playing from the start", requested, length);
        } else {
            QPointer<VLCMovieAdaptor> self(this);
            QMetaObject::invokeMethod(this, [self, requested] {
                if (!self)
                    return;
                QSLogInfo("following request - set playback time to %f", requested);
                self->setCurrentPlaybackTime(requested);
            }, Qt::QueuedConnection);
        }
    }
    // Kept so knownTime has a value once the engine stops reporting.
    lastKnownTime_ = result;
    return result;
}

void VLCMovieAdaptor::noteEnded()
{
    // At the end the time is set to the largest length seen, so the movie reads as finished.
    // ended_ then makes currentPlaybackTime answer from knownTime.
    lastKnownTime_ = std::max({lastKnownTime_, simpleDuration(), lastKnownLength_});
    ended_ = true;
}

double VLCMovieAdaptor::simpleDuration()
{
    VlcEngine *e = engine();
    if (!e || !e->isParseFinished()) {
        QSLogVerbose("duration not parsed yet");
        return 0;
    }
    const qint64 length = e->lengthMs();
    double result = 0;
    // One second or more counts in whole seconds. Shorter or unknown engine lengths fall back to a
    // library movie's own duration.
    if (length >= 1000) {
        result = double(length / 1000);
    } else if (movieViewController()) {
        // Only library movies know their own length.
        if (auto *movie = dynamic_cast<Movie *>(movieViewController()->helper()->movieToPlay().get()))
            result = movie->duration();
    }
    if (result != 0) {
        lastKnownLength_ = result;
        return result;
    }
    // As a last resort one calculator is made per movie, until movieChanged or
    // dropStreamLengthCalculator drops it. Its estimate is returned uncached.
    if (!streamLengthCalculator_)
        streamLengthCalculator_ = std::make_unique<VLCStreamLengthCalculator>(e->rootMediaUrl());
    return streamLengthCalculator_->streamLength();
}

double VLCMovieAdaptor::duration()
{
    const double simple = simpleDuration();
    const double current = currentPlaybackTime();
    // The larger of length and time wins, so a stream played past its estimate grows: a length of
    // 0 and a time of 75 give 75.
    return current > simple ? current : simple;
}

bool VLCMovieAdaptor::looping()
{
    VlcEngine *e = engine();
    return e && e->repeatMode() != 0;
}

void VLCMovieAdaptor::toggleLoop()
{
    if (VlcEngine *e = engine())
        e->setRepeatMode(looping() ? 0 : 2);
}

void VLCMovieAdaptor::play()
{
    VlcEngine *e = engine();
    if (!e)
        return;
    e->play();
    // Restores the rate saved by pause, then resets it to 1 so a later play without a pause runs
    // at normal speed.
    e->setRate(prePauseRate_);
    prePauseRate_ = 1.0f;
}

void VLCMovieAdaptor::pause()
{
    VlcEngine *e = engine();
    if (!e)
        return;
    using S = VlcStateTranslator::State;
    const S state = e->state();
    // In any other state nothing happens and the saved rate stays as it was.
    if (state != S::Opening && state != S::Buffering && state != S::Ended && state != S::Playing)
        return;
    prePauseRate_ = e->rate();
    e->pause();
}

void VLCMovieAdaptor::stop()
{
    if (VlcEngine *e = engine())
        e->stop();
}

bool VLCMovieAdaptor::isPlaying()
{
    VlcEngine *e = engine();
    return e && e->isPlaying();
}

void VLCMovieAdaptor::setPlaybackRate(float rate)
{
    if (VlcEngine *e = engine())
        e->setRate(rate);
}

float VLCMovieAdaptor::playbackRate()
{
    VlcEngine *e = engine();
    return e ? e->rate() : 0;
}

void VLCMovieAdaptor::setScalingMode(const QString &mode)
{
    // The mode is stored even when there is no engine to apply it to.
    QSCloudDefaults::setString(mode, AspectRatioKey);
    VlcEngine *e = engine();
    if (!e)
        return;
    if (mode == QLatin1String("FILL_TO_SCREEN")) {
        QString crop = QStringLiteral("16:10");
        // The crop is checked in this order: external screen 16:9, iPad 4:3, tall phone 16:9,
        // otherwise 16:10.
        if (UIScreenQS::firstExternalScreen())
            crop = QStringLiteral("16:9");
        else if (UIDeviceQS::isIpad())
            crop = QStringLiteral("4:3");
        else if (UIDeviceQS::isTallPhone())
            crop = QStringLiteral("16:9");
        e->setCropGeometry(crop);
        return;
    }
    // Other modes clear the crop; DEFAULT also clears the forced aspect ratio.
    e->setCropGeometry(QString());
    e->setAspectRatio(mode == QLatin1String("DEFAULT") ? QString() : mode);
}

QList<VlcEngine::Track> VLCMovieAdaptor::audioTracks() const
{
    VlcEngine *e = engine();
    return e ? e->audioTracks() : QList<VlcEngine::Track>();
}

int VLCMovieAdaptor::audioTrack() const
{
    VlcEngine *e = engine();
    return e ? e->audioTrack() : -1;
}

void VLCMovieAdaptor::setAudioTrack(int id)
{
    QSLogInfo("audio track %d", id);
    if (VlcEngine *e = engine())
        e->setAudioTrack(id);
}

int VLCMovieAdaptor::subtitleTrack() const
{
    VlcEngine *e = engine();
    return e ? e->subtitleTrack() : -1;
}

void VLCMovieAdaptor::setSubtitleTrack(int id)
{
    QSLogInfo("subtitle track %d", id);
    if (VlcEngine *e = engine())
        e->setSubtitleTrack(id);
}

QList<VlcEngine::Track> VLCMovieAdaptor::subtitleTracks() const
{
    VlcEngine *e = engine();
    return e ? e->subtitleTracks() : QList<VlcEngine::Track>();
}

float VLCMovieAdaptor::volume()
{
    VlcEngine *e = engine();
    return e ? e->volume() : 0;
}

void VLCMovieAdaptor::setVolume(float volume)
{
    if (VlcEngine *e = engine())
        e->setVolume(volume);
}

QList<VlcEngine::MediaTrack> VLCMovieAdaptor::trackInfo() const
{
    VlcEngine *e = engine();
    return e ? e->mediaTracks() : QList<VlcEngine::MediaTrack>();
}
