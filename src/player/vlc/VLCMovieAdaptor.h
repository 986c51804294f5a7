#pragma once

#include "platform/Logger.h"
#include "player/BaseMovieAdaptor.h"
#include "player/vlc/VlcEngine.h"

#include <algorithm>
#include <memory>

class VLCStreamLengthCalculator;
class VLCMovieViewController;

// The libvlc screen's adaptor. Positions are whole seconds from libvlc's millisecond time; the
// resume position is applied once playback has produced a position and the stream can seek
// (the overlay's regular refresh is what asks). A time libvlc no longer knows (after a stop it
// reads -1) answers the last position known, never a made-up one; before any is known it is 0,
// never negative. Main thread only.
class VLCMovieAdaptor final : public BaseMovieAdaptor
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString AspectRatioKey = QStringLiteral("QSVLCAspectRatio");
    static inline const QString PauseOnCloseKey = QStringLiteral("QSPauseOnClose");

    explicit VLCMovieAdaptor(VLCMovieViewController *movieViewController);
    ~VLCMovieAdaptor() override;

    static VLCMovieAdaptor *adaptorWithMovieViewController(VLCMovieViewController *movieViewController);

    void setCurrentPlaybackTime(double seconds) override;
    // Whole seconds; 0 until the movie has played and until the parse is over (done, failed or
    // timed out: a live stream's may never succeed, and must not hold the resume back).
    double currentPlaybackTime() override;
    // Once playing libvlc has told a time of this movie.
    bool playbackTimeKnown() override { return lastKnownTime_ >= 0; }
    double duration() override;
    double playableDuration() override { return duration(); }
    bool looping() override;
    void toggleLoop() override;
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() override;
    void setPlaybackRate(float rate) override;
    float playbackRate() override;
    void setScalingMode(const QString &mode) override;
    float volume() override;
    void setVolume(float volume) override;
    void movieChanged() override;

    // The media's length in whole seconds, else the movie's own, else the growing stream's.
    double simpleDuration();
    // The longest of those known while the movie played: libvlc no longer tells its length once ended.
    double knownLength() { return std::max(simpleDuration(), lastKnownLength_); }
    // The resume position still to be applied; 0 = none.
    double requestedStartTime() const { return requestedStartTime_; }
    void setRequestedStartTime(double seconds) { requestedStartTime_ = seconds; }
    float prePauseRate() const { return prePauseRate_; }
    // The track lists with libvlc's own ids.
    QList<VlcEngine::Track> audioTracks() const;
    QList<VlcEngine::Track> subtitleTracks() const;
    // The current tracks' ids (-1: none) and the choice of another.
    int audioTrack() const;
    void setAudioTrack(int id);
    int subtitleTrack() const;
    void setSubtitleTrack(int id);
    // The media's tracks information, as libvlc gives it: every stream, with the ids above.
    QList<VlcEngine::MediaTrack> trackInfo() const;
    // The movie is playing: from now on its position is known.
    void notePlaying()
    {
        played_ = true;
        ended_ = false;
    }
    // The movie played to its end: its end is the last known position.
    void noteEnded();
    // Stops polling the stream's length (when the player is left).
    void dropStreamLengthCalculator();
    VLCStreamLengthCalculator *streamLengthCalculator() const { return streamLengthCalculator_.get(); }

private:
    VlcEngine *engine() const;
    // The last time known, 0 before any is.
    double knownTime() const { return std::max(lastKnownTime_, 0.0); }

    std::unique_ptr<VLCStreamLengthCalculator> streamLengthCalculator_;
    float prePauseRate_ = 1.0f;
    double requestedStartTime_ = 0;
    // The last time libvlc told while playing; -1 until it has.
    double lastKnownTime_ = -1;
    bool played_ = false;
    // Played to its end (until it plays again): libvlc's time is stale then, the end is the position.
    bool ended_ = false;
    // The media's length while libvlc still reported it (it reads 0 once ended).
    double lastKnownLength_ = 0;
};
