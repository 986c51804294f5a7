#include "player/gstreamer/GstEngine.h"

#include "platform/BackgroundStops.h"
#include "platform/LogMasking.h"
#include "player/gstreamer/AddressCheck.h"
#include "player/vlc/VLCStreamLengthCalculator.h"
#include "player/VideoPictureWidget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <gst/video/video.h>
#include <mutex>
#include <utility>

QS_DEFINE_LOGGING(GstEngine, 3)

namespace {
double toSeconds(gint64 ns)
{
    return double(ns) / double(GST_SECOND);
}
} // namespace

GstEngine::GstEngine(VideoPictureWidget *picture, QObject *parent)
    : QObject(parent)
    , picture_(picture)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        // GStreamer's HTTP source uses whichever libsoup the process already has, else libsoup 3.
        // Debian 12's libsoup 3.2 now and then crashes on its own thread when a flushing seek
        // closes a download in flight; libsoup 2.4 is loaded first so that the source uses it.
        // Nothing else here links libsoup, so the two never meet.
        if (!dlopen("libsoup-2.4.so.1", RTLD_NOW | RTLD_LOCAL))
            QSLogWarn("libsoup 2.4 not found - HTTP playback uses libsoup 3");
        gst_init(nullptr, nullptr);
    });

    positionPoll_ = Scheduler::current().scheduleRepeating(positionPollMs, [this] { pollPosition(); }, this);
}

GstEngine::~GstEngine()
{
    cancelCheck();
    Scheduler::current().cancel(positionPoll_);
    Scheduler::current().cancel(slowStartTimer_);
    lengthPoller_.reset();
    retirePipeline();
}

bool GstEngine::makePipeline()
{
    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    if (!playbin || !sink) {
        QSLogError("GStreamer playbin or appsink missing");
        if (sink)
            gst_object_unref(sink);
        if (playbin)
            gst_object_unref(playbin);
        return false;
    }
    playbin_ = playbin;
    outlet_ = std::make_shared<Outlet>(Target{picture_, false});
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=BGRx");
    gst_app_sink_set_caps(GST_APP_SINK(sink), caps);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks;
    std::memset(&callbacks, 0, sizeof callbacks);
    callbacks.new_sample = &GstEngine::onNewSample;
    // The outlet outlives the playbin: the background stop holds it until the playbin is freed.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, outlet_.get(), nullptr);
    g_object_set(playbin_, "video-sink", sink, nullptr); // playbin takes the sink
    g_object_set(playbin_, "volume", volume_, nullptr);

    GstBus *bus = gst_element_get_bus(playbin_);
    busWatch_ = gst_bus_add_watch(bus, &GstEngine::onBusMessage, this);
    gst_object_unref(bus);
    return true;
}

void GstEngine::retirePipeline()
{
    if (!playbin_)
        return;
    // No bus message of the old playbin is handled after this, and no picture of it reaches the view.
    if (busWatch_)
        g_source_remove(busWatch_);
    busWatch_ = 0;
    outlet_->set(Target{});
    GstElement *playbin = std::exchange(playbin_, nullptr);
    BackgroundStops::sharedInstance().run(QStringLiteral("playbin of %1").arg(url_.toString(QUrl::RemoveUserInfo)),
                                          [playbin, outlet = std::move(outlet_)] {
                                              // The NULL state joins the streaming threads.
                                              gst_element_set_state(playbin, GST_STATE_NULL);
                                              gst_object_unref(playbin);
                                          });
}

void GstEngine::setUrl(const QUrl &url, double startSeconds)
{
    cancelCheck();
    retirePipeline();
    // The last movie's picture is not this one's: black until its own first picture.
    picture_->clear();
    if (!makePipeline())
        return;
    QSLogInfo("setting URL to %@ with startTime: %f", url.toString(QUrl::RemoveUserInfo), startSeconds);
    url_ = url;
    lengthPoller_.reset();
    startTime_ = startSeconds;
    seekingTo_ = std::max(0.0, startSeconds);
    lastPosition_ = *seekingTo_;
    positionKnown_ = false;
    prerolled_ = false;
    holding_ = false;
    failureReported_ = false;
    lastFailure_ = {};
    rate_ = 1.0f;
    // A reload of the same address counts as a new load.
    status_ = None;
    setPlaybackStatus(Loading);
    Scheduler::current().cancel(slowStartTimer_);
    slowStartTimer_ = Scheduler::current().schedule(slowStartMs, [this] {
        slowStartTimer_ = 0;
        if (status_ == Loading)
            setPlaybackStatus(SlowStart);
    }, this);
    g_object_set(playbin_, "uri", url.toEncoded().constData(), nullptr);
    if (gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        Failure failure;
        failure.message = QStringLiteral("The address cannot be opened");
        fail(failure);
    }
}

void GstEngine::play()
{
    autoPlay_ = true;
    holding_ = false;
    if (playbin_ && prerolled_ && status_ != Failed)
        gst_element_set_state(playbin_, GST_STATE_PLAYING);
}

void GstEngine::pause()
{
    autoPlay_ = false;
    holding_ = false;
    if (playbin_ && prerolled_ && status_ != Failed)
        gst_element_set_state(playbin_, GST_STATE_PAUSED);
}

void GstEngine::stop()
{
    cancelCheck();
    autoPlay_ = false;
    holding_ = false;
    lengthPoller_.reset();
    retirePipeline();
    prerolled_ = false;
    // A load given up is not a slow start 20 s later.
    if (status_ == Loading || status_ == SlowStart)
        setPlaybackStatus(None);
}

double GstEngine::currentPlaybackTime() const
{
    if (!playbin_)
        return 0;
    gint64 position = 0;
    const bool known = gst_element_query_position(playbin_, GST_FORMAT_TIME, &position) && position >= 0;
    // Until the pipeline has settled where it was sent, it answers no position, or the one it
    // left: the place kept when the player is left then is where the movie was going.
    if (seekingTo_) {
        if (!known || !prerolled_ || toSeconds(position) < *seekingTo_ - 0.5 || !settled())
            return *seekingTo_;
        // Settled without saying so: after a seek made while a pause or a change of speed still
        // settles, playbin's ASYNC_DONE comes seconds late or not at all, and the movie plays on
        // meanwhile.
        seekingTo_.reset();
    }
    if (known) {
        lastPosition_ = toSeconds(position);
        positionKnown_ = true;
    }
    return lastPosition_;
}

bool GstEngine::settled() const
{
    GstState state = GST_STATE_NULL;
    GstState pending = GST_STATE_NULL;
    const GstStateChangeReturn result = gst_element_get_state(playbin_, &state, &pending, 0);
    return (result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL)
        && pending == GST_STATE_VOID_PENDING;
}

bool GstEngine::pictureShown() const
{
    return outlet_ && outlet_->get(&Target::pictureShown);
}

bool GstEngine::soundOnly() const
{
    if (!playbin_)
        return false;
    gint videoStreams = 0;
    gint audioStreams = 0;
    g_object_get(playbin_, "n-video", &videoStreams, "n-audio", &audioStreams, nullptr);
    return videoStreams == 0 && audioStreams > 0;
}

double GstEngine::duration() const
{
    if (!playbin_)
        return 0;
    gint64 length = 0;
    if (gst_element_query_duration(playbin_, GST_FORMAT_TIME, &length) && length > 0)
        return toSeconds(length);
    // A growing playlist has no duration; what can be sought is what exists so far.
    GstQuery *query = gst_query_new_seeking(GST_FORMAT_TIME);
    double end = 0;
    if (gst_element_query(playbin_, query)) {
        gboolean seekable = FALSE;
        gint64 start = 0;
        gint64 stop = 0;
        gst_query_parse_seeking(query, nullptr, &seekable, &start, &stop);
        if (seekable && stop > 0)
            end = toSeconds(stop);
    }
    gst_query_unref(query);
    // A stream that ended or failed is asked no more.
    if (!lengthPoller_ && status_ != Ended && status_ != Failed)
        lengthPoller_ = std::make_unique<VLCStreamLengthCalculator>(url_);
    return std::max(end, lengthPoller_ ? lengthPoller_->streamLength() : 0.0);
}

double GstEngine::playableDuration() const
{
    if (!playbin_)
        return 0;
    GstQuery *query = gst_query_new_buffering(GST_FORMAT_TIME);
    double end = 0;
    gint64 start = 0;
    gint64 stop = 0;
    GstFormat format = GST_FORMAT_UNDEFINED;
    if (gst_element_query(playbin_, query) && gst_query_get_n_buffering_ranges(query) > 0
        && gst_query_parse_nth_buffering_range(query, 0, &start, &stop)) {
        gst_query_parse_buffering_range(query, &format, nullptr, nullptr, nullptr);
        if (format == GST_FORMAT_TIME && stop > 0)
            end = toSeconds(stop);
    }
    gst_query_unref(query);
    return end > 0 ? end : duration();
}

void GstEngine::seek(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    seconds = std::max(0.0, seconds);
    if (!prerolled_) {
        // Still loading: the start seek goes there once the movie is ready.
        startTime_ = seconds;
        seekingTo_ = seconds;
        return;
    }
    seekTo(seconds, rate_);
}

void GstEngine::setRate(float rate)
{
    if (!(rate > 0) || !std::isfinite(rate))
        return;
    rate_ = rate;
    if (prerolled_)
        seekTo(currentPlaybackTime(), rate);
}

double GstEngine::volume() const
{
    double volume = volume_;
    if (playbin_)
        g_object_get(playbin_, "volume", &volume, nullptr);
    return volume;
}

void GstEngine::setVolume(double volume)
{
    if (!std::isfinite(volume))
        return;
    volume_ = std::clamp(volume, 0.0, 1.0);
    if (playbin_)
        g_object_set(playbin_, "volume", volume_, nullptr);
}

void GstEngine::seekTo(double seconds, float rate)
{
    if (!playbin_)
        return;
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (gst_element_seek(playbin_, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, gint64(seconds * GST_SECOND),
                         GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE)) {
        seekingTo_ = seconds;
        lastPosition_ = seconds;
    }
}

void GstEngine::setPlaybackStatus(int status)
{
    if (status == status_)
        return;
    status_ = status;
    positionAtLastStatusChange_ = currentPlaybackTime();
    QSLogDebug("setting status to: %d", status);
    if ((status == Ended || status == Failed) && lengthPoller_)
        lengthPoller_->stopPolling();
    if (status != Loading) {
        Scheduler::current().cancel(slowStartTimer_);
        slowStartTimer_ = 0;
    }
    Q_EMIT playbackStatusChanged(status);
}

void GstEngine::pollPosition()
{
    if (status_ == Ended || status_ == Failed || !playbin_) {
        stillPolls_ = 0;
        return;
    }
    GstState state = GST_STATE_NULL;
    const GstStateChangeReturn settled = gst_element_get_state(playbin_, &state, nullptr, 0);
    if (holding_) {
        // Paused while starved, the sinks finish pausing only once new data has reached them.
        if (settled == GST_STATE_CHANGE_SUCCESS && state == GST_STATE_PAUSED) {
            QSLogInfo("data again: playing on");
            holding_ = false;
            gst_element_set_state(playbin_, GST_STATE_PLAYING);
        }
        return;
    }
    // Only a running movie makes progress. While paused, or settling after a seek (the start
    // seek included), playbin may read the position as 0 or as where it was before the seek.
    if ((settled != GST_STATE_CHANGE_SUCCESS && settled != GST_STATE_CHANGE_NO_PREROLL) || state != GST_STATE_PLAYING) {
        stillPolls_ = 0;
        lastPolledPosition_ = -1;
        return;
    }
    gint64 position = 0;
    if (!gst_element_query_position(playbin_, GST_FORMAT_TIME, &position) || position < 0) {
        stillPolls_ = 0;
        return;
    }
    const double now = toSeconds(position);
    // A movie that has run out of data stands still in the playing state; playbin need not say
    // so on the bus when no data comes at all.
    if (status_ == Playing || status_ == Stalled) {
        stillPolls_ = std::abs(now - lastPolledPosition_) < 0.01 ? stillPolls_ + 1 : 0;
        lastPolledPosition_ = now;
        if (stillPolls_ >= stallPolls) {
            setPlaybackStatus(Stalled);
            holdUntilData();
            return;
        }
        if (status_ == Playing)
            return;
    }
    if (std::abs(now - positionAtLastStatusChange_) > 0.5)
        setPlaybackStatus(Playing);
}

void GstEngine::holdUntilData()
{
    // The pipeline's clock runs on while no data comes; data arriving later would be late, and
    // playbin would race through (or drop) as much of the movie as the stall lasted. Paused, it
    // plays on from where it stood.
    if (!autoPlay_ || holding_)
        return;
    QSLogInfo("no data: holding the movie");
    holding_ = true;
    stillPolls_ = 0;
    lastPolledPosition_ = -1;
    gst_element_set_state(playbin_, GST_STATE_PAUSED);
}

void GstEngine::fail(const Failure &failure, bool certain)
{
    autoPlay_ = false;
    setPlaybackStatus(Failed);
    if (failureReported_)
        return;
    failureReported_ = true;
    lastFailure_ = failure;
    QSLogError("playback failed: %@", failure.message);
    const QString scheme = url_.scheme().toLower();
    if (certain || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        report(lastFailure_);
        return;
    }
    // The error does not tell whether the server still answers: a demuxer reports a playlist it
    // could no longer fetch as a stream error, a segment cut off by a lost connection as damaged
    // data. Asking the address again tells.
    check_ = new AddressCheck(url_, [this](const AddressCheck::Answer &answer) {
        check_ = nullptr;
        const GstFailureCause::Reading reading = GstFailureCause::afterAsking(
            {lastFailure_.cause, lastFailure_.httpStatus, false}, answer.answered, answer.httpStatus);
        // An error status is the movie's own address's.
        if (reading.httpStatus != lastFailure_.httpStatus)
            lastFailure_.partOfMovie = false;
        lastFailure_.cause = reading.cause;
        lastFailure_.httpStatus = reading.httpStatus;
        report(lastFailure_);
    }, this);
}

void GstEngine::report(const Failure &failure)
{
    QSLogError("failed: %@, HTTP status %d%@%@", GstFailureCause::name(failure.cause), failure.httpStatus,
               failure.partOfMovie ? QStringLiteral(", a part of the movie") : QString(),
               failure.afterStart ? QStringLiteral(", after its start") : QString());
    Q_EMIT failed(failure.message);
}

void GstEngine::cancelCheck()
{
    delete check_.data();
    check_ = nullptr;
}

GstEngine::Failure GstEngine::failureOf(GstMessage *message, bool *certain) const
{
    GError *error = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    Failure failure;
    failure.message = QString::fromUtf8(error ? error->message : "unknown error");
    failure.domain = QString::fromUtf8(error ? g_quark_to_string(error->domain) : "");
    failure.code = error ? error->code : 0;
    failure.detail = QString::fromUtf8(debug ? debug : "");
    g_clear_error(&error);
    g_free(debug);
    // Both may quote the address (a demuxer puts its source's detail into its message): a
    // password in it is never logged.
    failure.message = LogMasking::withoutPasswords(failure.message, url_);
    failure.detail = LogMasking::withoutPasswords(failure.detail, url_);
    // souphttpsrc gives the status it was answered as a detail of its own error; a demuxer that
    // passes the error on keeps only its text.
    const GstStructure *details = nullptr;
    gst_message_parse_error_details(message, &details);
    guint status = 0;
    if (!details || !gst_structure_get_uint(details, "http-status-code", &status))
        status = guint(GstFailureCause::soupStatus(failure.message + QLatin1Char('\n') + failure.detail));
    const GstFailureCause::Reading reading = GstFailureCause::read(failure.domain, failure.code, int(status));
    failure.cause = reading.cause;
    failure.httpStatus = reading.httpStatus;
    *certain = reading.certain;
    // playbin's source reads the movie's address; whatever else fails to fetch read what it led to.
    if (failure.cause != Failure::Cause::NotPlayable) {
        GstElement *source = nullptr;
        g_object_get(playbin_, "source", &source, nullptr);
        failure.partOfMovie = !source || GST_MESSAGE_SRC(message) != reinterpret_cast<GstObject *>(source);
        if (source)
            gst_object_unref(source);
    }
    failure.afterStart = prerolled_;
    return failure;
}

gboolean GstEngine::onBusMessage(GstBus *, GstMessage *message, gpointer self)
{
    static_cast<GstEngine *>(self)->handle(message);
    return TRUE;
}

void GstEngine::handle(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        // Settled where it was sent (or, before the start seek, where the stream begins).
        seekingTo_.reset();
        if (!prerolled_ && status_ != Failed) {
            prerolled_ = true;
            // Always sought, also to 0: playbin would start a playlist without its end marker
            // near its live edge.
            double start = std::floor(std::max(0.0, startTime_));
            // A place at the end or past it (saved for another movie of the same id) would end the
            // play before its first picture: the movie plays from the top. Only a whole movie's
            // length is its end (a growing playlist has none yet).
            gint64 length = 0;
            if (gst_element_query_duration(playbin_, GST_FORMAT_TIME, &length) && length > 0
                && start >= toSeconds(length)) {
                QSLogInfo("start %f is at the end of %f: playing from the start", start, toSeconds(length));
                start = 1;
            }
            seekTo(start, rate_);
            // Landing on the start position is not progress.
            positionAtLastStatusChange_ = start;
            if (autoPlay_)
                gst_element_set_state(playbin_, GST_STATE_PLAYING);
        }
        break;
    case GST_MESSAGE_EOS:
        QSLogInfo("Player item did reach end - %@", url_.toString(QUrl::RemoveUserInfo));
        if (loop_)
            seekTo(0, rate_);
        else
            setPlaybackStatus(Ended);
        break;
    case GST_MESSAGE_ERROR: {
        bool certain = false;
        const Failure failure = failureOf(message, &certain);
        QSLogDebug("GStreamer error detail: %@", failure.detail);
        // The first error is the one that stopped the movie; what follows it is its consequence.
        if (status_ != Failed)
            fail(failure, certain);
        break;
    }
    case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        if (percent < 100 && status_ == Playing)
            setPlaybackStatus(Stalled);
        break;
    }
    default:
        break;
    }
}

// Streaming thread: copy the picture into the view's back buffer, unless the playbin has been
// retired meanwhile.
GstFlowReturn GstEngine::onNewSample(GstAppSink *sink, gpointer outlet)
{
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_EOS;
    GstVideoInfo info;
    GstVideoFrame frame;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
        && gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        static_cast<Outlet *>(outlet)->with([&frame](Target &target) {
            VideoPictureWidget *picture = target.picture;
            if (!picture)
                return;
            target.pictureShown = true;
            const int width = GST_VIDEO_FRAME_WIDTH(&frame);
            const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
            const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
            const auto *source = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
            QImage *buffer = picture->backBuffer(QSize(width, height), QImage::Format_RGB32);
            const qsizetype rowBytes = qsizetype(width) * 4;
            for (int y = 0; y < height; ++y)
                std::memcpy(buffer->scanLine(y), source + qsizetype(y) * stride, size_t(rowBytes));
            picture->presentBackBuffer();
        });
        gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}
