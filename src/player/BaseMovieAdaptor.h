#pragma once

#include "platform/Logger.h"
#include "player/MovieAdaptor.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

class BaseMovieViewController;

// What both engines' adaptors share: relative and stepped ("smart") seeking, the external-output
// test, the end of play and the stop request. The plain operations answer "nothing playing";
// the engine adaptors override them. Owned by the control overlay that holds it. Main thread only.
class BaseMovieAdaptor : public QObject, public MovieAdaptor
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // Posted to stop whichever player is alive.
    static inline const QString RequestStopNotification = QStringLiteral("QSNotifRequestStopMoviePlayback");
    // The smart-seek run: a press at most this long after the last one takes the next step.
    static constexpr qint64 SmartSeekRunMs = 2000;

    explicit BaseMovieAdaptor(BaseMovieViewController *movieViewController);
    ~BaseMovieAdaptor() override;

    // A new adaptor bound to the screen (not owning it); the caller hands it to the overlay.
    static BaseMovieAdaptor *adaptorWithMovieViewController(BaseMovieViewController *movieViewController);

    BaseMovieViewController *movieViewController() const;
    QDateTime lastSmartJumpTime() const { return lastSmartJumpTime_; }
    QString lastSmartChange() const { return lastSmartChange_; }

    // Sent by the screen before it stores a new movie; engine adaptors reset their per-movie state.
    virtual void movieChanged() {}

    bool isAirPlayVideoActive() override { return false; }
    bool isPlayingExternally() override;
    void setStatusBarHidden(bool hidden) override;
    QString title() override;
    void setCurrentPlaybackTime(double) override {}
    double currentPlaybackTime() override { return 0; }
    double duration() override { return 0; }
    double playableDuration() override { return 0; }
    bool looping() override { return false; }
    void toggleLoop() override {}
    void done() override;
    void play() override {}
    void pause() override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    void setPlaybackRate(float) override {}
    float playbackRate() override { return 0; }
    int airplayMode() override { return 0; }
    void setScalingMode(const QString &) override {}
    QString skip(int seconds) override;
    QString smartSeekForwards(bool forwards) override;
    // The engine's settings drawer, bound to this adaptor, from the shell.
    Screen *movieSettingsViewController() override;
    // Whether the engine has told where this movie is yet: a place it never told (0 until then)
    // is not saved over the one the movie resumes from.
    virtual bool playbackTimeKnown() { return true; }
    // The engine's output volume, 0..1: what the player's volume controls act on.
    virtual float volume() { return 0; }
    virtual void setVolume(float) {}

protected:
    static QString localized(const char *text);

private:
    QPointer<BaseMovieViewController> movieViewController_;
    QDateTime lastSmartJumpTime_;
    QString lastSmartChange_;
};
