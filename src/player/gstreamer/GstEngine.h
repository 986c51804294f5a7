#pragma once
#include "platform/Guarded.h"
#include "platform/Logger.h"
#include "platform/Scheduler.h"
#include "player/gstreamer/GstFailureCause.h"
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

class AddressCheck;
class VLCStreamLengthCalculator;
class VideoPictureWidget;

// GStreamer's playbin with an appsink that draws into a VideoPictureWidget. Turns bus messages
// and a 0.5 s position poll into the loading statuses the player shows: a running movie that
// moves on more than 0.5 s from where its status last changed is playing; one whose position
// stands still while it should play (or whose buffers run low) is stalled. Bus messages arrive on
// the GLib main context Qt's main thread runs; all operations are for the main thread. Each load
// gets a playbin of its own. Stopping (or loading another address) cuts the old one off from the
// engine and the view at once and leaves its change to the NULL state, which joins its streaming
// threads, to a background stop.
class GstEngine final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    enum Status {
        None = 0,
        Loading = 1,
        SlowStart = 2,
        Stalled = 3,
        Playing = 4,
        Ended = 5,
        Failed = 6,
    };
    static constexpr qint64 slowStartMs = 20000;
    static constexpr qint64 positionPollMs = 500;
    // Polls in a row that find a playing movie's position unchanged before it counts as stalled.
    static constexpr int stallPolls = 2;

    // The picture view must outlive the engine.
    explicit GstEngine(VideoPictureWidget *picture, QObject *parent = nullptr);
    ~GstEngine() override;

    // Loads an address (again, also when it is the one playing) and seeks to startSeconds once
    // it can; playback starts when play() has been asked.
    void setUrl(const QUrl &url, double startSeconds = 1.0);
    QUrl url() const { return url_; }
    void play();
    void pause();
    // Unloads the movie; a load still under way is cancelled (status 0).
    void stop();
    bool isPlaying() const { return autoPlay_ && status_ != Ended && status_ != Failed; }

    int playbackStatus() const { return status_; }
    // Seconds: where the movie is or, until a seek (the load's start seek too) has settled, where
    // it is going; 0 without a movie.
    double currentPlaybackTime() const;
    // playbin has told where this load's movie is: a position read once it had settled.
    bool positionKnown() const { return positionKnown_; }
    // A picture of this load has reached the view.
    bool pictureShown() const;
    // The movie is known to have sound and no picture.
    bool soundOnly() const;
    // Seconds that can be played without waiting: the end of the first range playbin has
    // buffered, else the length known so far (duration()).
    double playableDuration() const;
    // Seconds; 0 when unknown. A playlist still growing has no duration in playbin: its length is
    // then the larger of the end of the range that can be sought and the sum of its segments
    // (read by a stream-length poller made on first need).
    double duration() const;
    void seek(double seconds);
    float rate() const { return rate_; }
    void setRate(float rate);
    // playbin's linear output volume, 0..1.
    double volume() const;
    void setVolume(double volume);
    void setLoop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }

    // What went wrong in the last failed load: GStreamer's error domain and code (empty and 0 when
    // the address could not be handed to playbin at all), its message and its debugging detail
    // (for the log: they are GStreamer's words, not a person's), and what they mean.
    struct Failure
    {
        using Cause = GstFailureCause::Cause;
        QString domain;
        int code = 0;
        QString message;
        QString detail;
        Cause cause = Cause::CannotOpen;
        // The HTTP status the server answered, when that is what failed; else 0.
        int httpStatus = 0;
        // What failed was a part of the movie its address led to (a segment of its playlist),
        // not the address itself.
        bool partOfMovie = false;
        // The movie had been opened (its start was read) before it failed.
        bool afterStart = false;
    };
    Failure lastFailure() const { return lastFailure_; }

Q_SIGNALS:
    void playbackStatusChanged(int status);
    // Once per load that fails, once its cause is known (lastFailure()): GStreamer's message.
    // When GStreamer's error leaves the cause open for a network address, the address is asked
    // again first (AddressCheck), so this may come up to AddressCheck::timeoutMs after the
    // status has become Failed.
    void failed(const QString &description);

private:
    // What a playbin's streaming threads draw into: the view, or nothing once the playbin is retired.
    struct Target
    {
        VideoPictureWidget *picture = nullptr;
        bool pictureShown = false;
    };
    using Outlet = Guarded<Target>;

    static gboolean onBusMessage(GstBus *bus, GstMessage *message, gpointer self);
    static GstFlowReturn onNewSample(GstAppSink *sink, gpointer outlet);
    // A new playbin with its picture sink and bus watch; false when GStreamer lacks one of them.
    bool makePipeline();
    // Cuts the playbin off from this engine and the view and stops and frees it in the background.
    void retirePipeline();
    void handle(GstMessage *message);
    void setPlaybackStatus(int status);
    void pollPosition();
    void holdUntilData();
    // certain: the cause is known; else a network address is asked again before the report.
    void fail(const Failure &failure, bool certain = true);
    // The failure GStreamer's error message describes; certain as for fail().
    Failure failureOf(GstMessage *message, bool *certain) const;
    void report(const Failure &failure);
    // Drops a check of the address still under way: its load is over.
    void cancelCheck();
    void seekTo(double seconds, float rate);
    // The pipeline has reached the state it was last sent to, with none pending.
    bool settled() const;

    VideoPictureWidget *picture_;
    // The current load's playbin, its bus watch and its outlet; none after a stop.
    GstElement *playbin_ = nullptr;
    unsigned busWatch_ = 0;
    std::shared_ptr<Outlet> outlet_;
    double volume_ = 1.0;
    QUrl url_;
    int status_ = None;
    bool autoPlay_ = false;
    bool loop_ = false;
    bool prerolled_ = false;
    bool failureReported_ = false;
    Failure lastFailure_;
    QPointer<AddressCheck> check_;
    float rate_ = 1.0f;
    double startTime_ = 0;
    // Where the last seek (or the load's start) sends the movie, until the pipeline has settled.
    mutable std::optional<double> seekingTo_;
    // The last position read, answered while the pipeline answers none.
    mutable double lastPosition_ = 0;
    mutable bool positionKnown_ = false;
    double positionAtLastStatusChange_ = 0;
    double lastPolledPosition_ = -1;
    int stillPolls_ = 0;
    // Paused by the engine itself while a stalled movie waits for data (the user still plays).
    bool holding_ = false;
    Scheduler::TaskId slowStartTimer_ = 0;
    Scheduler::TaskId positionPoll_ = 0;
    mutable std::unique_ptr<VLCStreamLengthCalculator> lengthPoller_;
};
