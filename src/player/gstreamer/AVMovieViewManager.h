#pragma once
#include "platform/Logger.h"
#include "player/gstreamer/GstEngine.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class APLPlayerView;
class QWidget;

// Holds the platform player of the platform player screen: its view, the movie's address, and
// the loading status (0 to 6) that the screen's HUD, the overlay and the adaptor follow. Each
// change of status is posted as "QS_AVMovieStatusChanged" with the manager as sender. The player
// is playbin (GstEngine); the slow-start timer, the position checks and stall detection run in
// it. A load that fails gets one alert that says in a person's words what went wrong (a short
// title and one sentence); GStreamer's own message and detail go to the log. Main thread only.
class AVMovieViewManager final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString StatusChangedNotification = QStringLiteral("QS_AVMovieStatusChanged");

    explicit AVMovieViewManager(QObject *parent = nullptr);
    ~AVMovieViewManager() override;

    // Makes the player view (100 by 100, black) and its player, and applies the stored scaling.
    void setupWithAPLView();
    // The view showing the picture; null before setup. Owned by the manager, also once placed
    // in another view.
    QWidget *playerView() const;
    // Null before setup.
    GstEngine *player() const;

    // The gravity names of APLPlayerView.
    void setVideoGravity(const QString &gravity);
    QString videoGravity() const;
    // The gravity for a movie player scaling mode number: 0 and 1 fit, 2 fills, 3 stretches,
    // anything else fits.
    static QString videoGravityForScalingMode(qint64 mode);

    // Loads the address and seeks to startTime (seconds) once it can. The same address again is
    // loaded again: replaying a movie that ended starts it anew.
    void setURL(const QUrl &url, double startTime = 1.0);
    QUrl URL() const { return url_; }
    // The movies loaded next are a helper computer's streams: a connection that fails is the
    // helper's, and the failure's alert says so.
    void setServedByHelper(bool servedByHelper) { servedByHelper_ = servedByHelper; }

    void play();
    void pause();
    // Unloads the movie.
    void stop();
    // Playing or asked to play, and neither ended nor failed.
    bool isPlaying() const;
    bool loop() const { return loop_; }
    void setLoop(bool loop);

    // Seconds; 0 when unknown.
    double currentPlaybackTime() const;
    // The player has told where the movie is (currentPlaybackTime asks it).
    bool playbackTimeKnown() const;
    // Seconds; 0 when unknown; a playlist still growing gives the length known so far.
    double duration() const;
    // Seconds that can be played without waiting; 0 until the movie is ready.
    double playableDuration() const;
    int playbackStatus() const { return playbackStatus_; }

    // Writes what is known of the current movie's errors and playback to the log.
    void dumpLogs() const;
    // The movie failed: status 6, and the first failure of a load is told in an alert.
    void assetFailedToPrepareForPlayback(const GstEngine::Failure &failure);

private:
    void setPlaybackStatus(int status);

    QPointer<APLPlayerView> playerView_;
    QUrl url_;
    int playbackStatus_ = GstEngine::None;
    bool loop_ = false;
    double startTime_ = 0;
    int stalls_ = 0;
    bool failureAlerted_ = false;
    bool servedByHelper_ = false;
    QList<GstEngine::Failure> errorLog_;
};
