/*
 * Implements the movie adaptor interface by forwarding to its controller's view manager and that
 * manager's GstEngine, answering zero, false or 1.0 while either is missing. Besides forwarding,
 * it converts seek targets and withholds the time until the engine knows it. It also remembers the
 * playing rate across a pause and stores each chosen video gravity.
 */
#include "player/gstreamer/AVMovieAdaptor.h"

#include "foundation/QSCloudDefaults.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/gstreamer/AVMovieViewManager.h"
#include "player/gstreamer/GstEngine.h"

#include <cmath>

QS_DEFINE_LOGGING(AVMovieAdaptor, 7)

AVMovieAdaptor::AVMovieAdaptor(AVMovieViewController *movieViewController)
    : BaseMovieAdaptor(movieViewController)
{
}

AVMovieAdaptor::~AVMovieAdaptor() = default;

AVMovieAdaptor *AVMovieAdaptor::adaptorWithMovieViewController(AVMovieViewController *movieViewController)
{
    return new AVMovieAdaptor(movieViewController);
}

AVMovieViewManager *AVMovieAdaptor::manager() const
{
    auto *screen = static_cast<AVMovieViewController *>(movieViewController());
    // No controller, or no manager yet, yields null, which every method below checks.
    return screen ? screen->movieViewManager() : nullptr;
}

void AVMovieAdaptor::setCurrentPlaybackTime(double seconds)
{
    AVMovieViewManager *m = manager();
    // An unknown time (no length yet, a division by nothing) is no place to go.
    if (!m || !m->player() || !std::isfinite(seconds))
        return;
    // A target of 0.4 s goes to 1 s, and 61.6 s goes to 62 s.
    m->player()->seek(std::round(std::max(seconds, 1.0)));
}

double AVMovieAdaptor::currentPlaybackTime()
{
    AVMovieViewManager *m = manager();
    if (!m)
        return 0;
    const double time = m->currentPlaybackTime();
    // The time is read first but returned only once the manager says it is known.
    return m->playbackTimeKnown() ? time : 0;
}

bool AVMovieAdaptor::playbackTimeKnown()
{
    AVMovieViewManager *m = manager();
    return m && m->playbackTimeKnown();
}

double AVMovieAdaptor::duration()
{
    AVMovieViewManager *m = manager();
    return m ? m->duration() : 0;
}

double AVMovieAdaptor::playableDuration()
{
    AVMovieViewManager *m = manager();
    return m ? m->playableDuration() : 0;
}

bool AVMovieAdaptor::looping()
{
    AVMovieViewManager *m = manager();
    return m && m->loop();
}

void AVMovieAdaptor::toggleLoop()
{
    if (AVMovieViewManager *m = manager())
        m->setLoop(!looping());
}

void AVMovieAdaptor::play()
{
    AVMovieViewManager *m = manager();
    if (!m)
        return;
    m->play();
    // The rate saved by pause is restored, then reset to 1.0 so a later play without a pause runs
    // at normal speed.
    setPlaybackRate(prePauseRate_);
    prePauseRate_ = 1.0f;
}

void AVMovieAdaptor::pause()
{
    // Read before pausing, because once paused playbackRate answers 1.0.
    prePauseRate_ = playbackRate();
    if (AVMovieViewManager *m = manager())
        m->pause();
}

void AVMovieAdaptor::stop()
{
    if (AVMovieViewManager *m = manager())
        m->stop();
}

bool AVMovieAdaptor::isPlaying()
{
    AVMovieViewManager *m = manager();
    return m && m->isPlaying();
}

void AVMovieAdaptor::setPlaybackRate(float rate)
{
    AVMovieViewManager *m = manager();
    if (m && m->player())
        m->player()->setRate(rate);
}

float AVMovieAdaptor::playbackRate()
{
    AVMovieViewManager *m = manager();
    // A paused player has no speed: it counts as normal speed, so a pause remembers 1.0.
    if (!m || !m->player() || !m->isPlaying())
        return 1.0f;
    return m->player()->rate();
}

void AVMovieAdaptor::setScalingMode(const QString &mode)
{
    AVMovieViewManager *m = manager();
    if (!m)
        return;
    m->setVideoGravity(mode);
    // What the view took: a name it does not know is stored as the fitting it shows.
    QSCloudDefaults::setObject(m->videoGravity(), AspectRatioKey);
}

std::optional<int> AVMovieAdaptor::playbackStatus()
{
    AVMovieViewManager *m = manager();
    // Without a manager the status is StatusNone rather than an empty optional.
    return m ? m->playbackStatus() : int(StatusNone);
}

void AVMovieAdaptor::movieChanged()
{
    // A new movie starts at normal speed instead of at the previous movie's paused rate.
    prePauseRate_ = 1.0f;
}

float AVMovieAdaptor::volume()
{
    AVMovieViewManager *m = manager();
    return m && m->player() ? float(m->player()->volume()) : 0;
}

void AVMovieAdaptor::setVolume(float volume)
{
    AVMovieViewManager *m = manager();
    if (m && m->player())
        m->player()->setVolume(volume);
}
