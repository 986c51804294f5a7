#pragma once

#include <QString>
#include <optional>

class Screen;

// The one playback interface of both engines: the control overlay, the gesture actions, the
// remote-control events, the settings drawers and the end-of-play bookkeeping drive playback
// only through this. Times are seconds. Main thread only.
class MovieAdaptor
{
public:
    // The platform engine's loading states (answered by playbackStatus).
    enum PlaybackStatus : int {
        StatusNone = 0,
        StatusLoading = 1,
        StatusSlowStart = 2,
        StatusStalled = 3,
        StatusPlaying = 4,
        StatusEnded = 5,
        StatusFailed = 6,
    };

    virtual ~MovieAdaptor() = default;

    // The engine is sending video over AirPlay.
    virtual bool isAirPlayVideoActive() = 0;
    // The picture is on another screen than the device's own.
    virtual bool isPlayingExternally() = 0;
    // Hides or shows the status bar together with the overlay.
    virtual void setStatusBarHidden(bool hidden) = 0;
    virtual QString title() = 0;
    // Seeks.
    virtual void setCurrentPlaybackTime(double seconds) = 0;
    virtual double currentPlaybackTime() = 0;
    // The length as known now.
    virtual double duration() = 0;
    // How far the movie can be played without waiting.
    virtual double playableDuration() = 0;
    virtual bool looping() = 0;
    virtual void toggleLoop() = 0;
    // Ends playback: the end-of-play sequence, then stop.
    virtual void done() = 0;
    // Resumes at the rate in use when paused.
    virtual void play() = 0;
    // Pauses, remembering the rate.
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() = 0;
    virtual void setPlaybackRate(float rate) = 0;
    virtual float playbackRate() = 0;
    // 0: AirPlay video not allowed, 2: allowed.
    virtual int airplayMode() = 0;
    // Engine-specific picture scaling, stored as the user's choice.
    virtual void setScalingMode(const QString &mode) = 0;
    // Relative seek by whole seconds (may be negative); answers the overlay's message.
    virtual QString skip(int seconds) = 0;
    // Stepped seek; answers the overlay's message.
    virtual QString smartSeekForwards(bool forwards) = 0;
    // The engine's settings drawer bound to this adaptor; null when there is none.
    virtual Screen *movieSettingsViewController() = 0;

    // Optional: the loading state (PlaybackStatus). Adaptors that do not answer give nullopt,
    // so callers can tell "not answered" from "none".
    virtual std::optional<int> playbackStatus() { return std::nullopt; }
};
