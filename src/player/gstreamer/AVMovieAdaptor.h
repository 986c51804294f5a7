#pragma once

#include "platform/Logger.h"
#include "player/BaseMovieAdaptor.h"

class AVMovieViewController;
class AVMovieViewManager;

// The platform player screen's adaptor: drives the screen's manager (playbin). Seeks land on
// whole seconds, never before 1 s; a pause remembers the rate (1.0 when already paused), the
// next play restores it. Main thread only.
class AVMovieAdaptor final : public BaseMovieAdaptor
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // The video gravity last chosen (synced store).
    static inline const QString AspectRatioKey = QStringLiteral("QSAVAspectRatio");

    explicit AVMovieAdaptor(AVMovieViewController *movieViewController);
    ~AVMovieAdaptor() override;

    static AVMovieAdaptor *adaptorWithMovieViewController(AVMovieViewController *movieViewController);

    void setCurrentPlaybackTime(double seconds) override;
    // 0 until the player has told where the movie is: a movie still opening is at its start, not
    // where it is being sent.
    double currentPlaybackTime() override;
    bool playbackTimeKnown() override;
    double duration() override;
    double playableDuration() override;
    bool looping() override;
    void toggleLoop() override;
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() override;
    void setPlaybackRate(float rate) override;
    float playbackRate() override;
    // A gravity name of APLPlayerView; stored as the user's choice.
    void setScalingMode(const QString &mode) override;
    float volume() override;
    void setVolume(float volume) override;
    std::optional<int> playbackStatus() override;
    void movieChanged() override;

    float prePauseRate() const { return prePauseRate_; }

private:
    AVMovieViewManager *manager() const;

    float prePauseRate_ = 1.0f;
};
