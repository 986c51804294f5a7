#include "player/vlc/VlcEngine.h"

#include "player/VideoPictureWidget.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vlc/vlc.h>

QS_DEFINE_LOGGING(VlcEngine, 3)

namespace {
// One libvlc instance for the whole process, made on first use. It is kept to the end: releasing
// it unloads libvlc's plugins, and what they keep until exit could then no longer be told apart
// from our own leaks.
libvlc_instance_t *sharedInstance()
{
    static libvlc_instance_t *const instance = libvlc_new(0, nullptr);
    return instance;
}

const libvlc_event_type_t playerEvents[] = {
    libvlc_MediaPlayerOpening,       libvlc_MediaPlayerBuffering,     libvlc_MediaPlayerPlaying,
    libvlc_MediaPlayerPaused,        libvlc_MediaPlayerStopped,       libvlc_MediaPlayerEndReached,
    libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerLengthChanged,
    libvlc_MediaPlayerSeekableChanged,
};

QList<VlcEngine::Track> tracksFrom(libvlc_track_description_t *list)
{
    QList<VlcEngine::Track> tracks;
    for (libvlc_track_description_t *t = list; t; t = t->p_next)
        tracks.append({t->i_id, QString::fromUtf8(t->psz_name ? t->psz_name : "")});
    libvlc_track_description_list_release(list);
    return tracks;
}
} // namespace

VlcEngine::VlcEngine(VideoPictureWidget *picture, QObject *parent)
    : QObject(parent)
    , picture_(picture)
    , presentTo_(picture)
    , instance_(sharedInstance())
    , player_(instance_ ? libvlc_media_player_new(instance_) : nullptr)
    , listPlayer_(instance_ ? libvlc_media_list_player_new(instance_) : nullptr)
{
    if (!player_ || !listPlayer_) {
        QSLogError("libvlc could not be started: %@", QString::fromUtf8(libvlc_errmsg() ? libvlc_errmsg() : ""));
        return;
    }
    connect(picture, &VideoPictureWidget::goingAway, this, &VlcEngine::dropPicture, Qt::DirectConnection);
    libvlc_media_list_player_set_media_player(listPlayer_, player_);
    libvlc_video_set_format_callbacks(player_, &VlcEngine::onFormat, nullptr);
    libvlc_video_set_callbacks(player_, &VlcEngine::onLock, nullptr, &VlcEngine::onDisplay, this);
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(player_);
    for (libvlc_event_type_t type : playerEvents)
        libvlc_event_attach(events, type, &VlcEngine::onEvent, this);
}

VlcEngine::~VlcEngine()
{
    if (player_) {
        libvlc_event_manager_t *events = libvlc_media_player_event_manager(player_);
        for (libvlc_event_type_t type : playerEvents)
            libvlc_event_detach(events, type, &VlcEngine::onEvent, this);
    }
    // Stopping joins the decoder and output threads, so no picture arrives after this.
    if (listPlayer_) {
        libvlc_media_list_player_stop(listPlayer_);
        libvlc_media_list_player_release(listPlayer_);
    }
    if (player_) {
        libvlc_media_player_stop(player_);
        libvlc_media_player_release(player_);
    }
    releaseMedia();
}

void VlcEngine::dropPicture()
{
    QSLogInfo("picture view gone; playing on without it");
    QMutexLocker locker(&pictureLock_);
    presentTo_ = nullptr;
    picture_ = nullptr;
}

void VlcEngine::releaseMedia()
{
    if (media_) {
        libvlc_event_detach(libvlc_media_event_manager(media_), libvlc_MediaParsedChanged,
                            &VlcEngine::onEvent, this);
        libvlc_media_parse_stop(media_);
        libvlc_media_release(media_);
        media_ = nullptr;
    }
    if (list_) {
        libvlc_media_list_release(list_);
        list_ = nullptr;
    }
}

void VlcEngine::setRootMedia(const QUrl &url)
{
    if (!listPlayer_)
        return;
    QSLogInfo("root media %@", url.toString(QUrl::RemoveUserInfo));
    libvlc_media_list_player_stop(listPlayer_);
    ++mediaGeneration_;
    releaseMedia();
    translator_.reset();
    parsedSize_ = 0;
    if (picture_)
        picture_->setPictureSize(QSize());
    stopRequested_ = false;
    parsedReported_ = false;
    url_ = url;
    media_ = libvlc_media_new_location(instance_, url.toEncoded().constData());
    if (!media_) {
        QSLogError("libvlc refused the address %@", url.toString(QUrl::RemoveUserInfo));
        return;
    }
    libvlc_event_attach(libvlc_media_event_manager(media_), libvlc_MediaParsedChanged,
                        &VlcEngine::onEvent, this);
    libvlc_media_parse_with_options(media_, libvlc_media_parse_network, -1);
    list_ = libvlc_media_list_new(instance_);
    libvlc_media_list_lock(list_);
    libvlc_media_list_add_media(list_, media_);
    libvlc_media_list_unlock(list_);
    libvlc_media_list_player_set_media_list(listPlayer_, list_);
}

void VlcEngine::play()
{
    if (!listPlayer_ || !media_)
        return;
    stopRequested_ = false;
    const State now = state();
    if (now == State::Paused || now == State::Playing || now == State::Buffering || now == State::Opening)
        libvlc_media_player_set_pause(player_, 0);
    else
        libvlc_media_list_player_play(listPlayer_);
}

void VlcEngine::pause()
{
    if (player_)
        libvlc_media_player_set_pause(player_, 1);
}

void VlcEngine::stop()
{
    if (!listPlayer_)
        return;
    stopRequested_ = true;
    libvlc_media_list_player_stop(listPlayer_);
}

bool VlcEngine::isPlaying() const
{
    return player_ && libvlc_media_player_is_playing(player_);
}

bool VlcEngine::isSeekable() const
{
    return player_ && libvlc_media_player_is_seekable(player_);
}

bool VlcEngine::isParsed() const
{
    return media_ && libvlc_media_get_parsed_status(media_) == libvlc_media_parsed_status_done;
}

bool VlcEngine::isParseFinished() const
{
    return media_ && libvlc_media_get_parsed_status(media_) != 0;
}

qint64 VlcEngine::timeMs() const
{
    if (!player_ || !media_)
        return -1;
    const libvlc_time_t t = libvlc_media_player_get_time(player_);
    return t < 0 ? -1 : qint64(t);
}

void VlcEngine::setTimeMs(qint64 ms)
{
    if (player_ && ms >= 0)
        libvlc_media_player_set_time(player_, ms);
}

double VlcEngine::position() const
{
    if (!player_ || !media_)
        return -1;
    const float p = libvlc_media_player_get_position(player_);
    return (std::isnan(p) || p < 0) ? -1 : double(p);
}

void VlcEngine::setPosition(double fraction)
{
    if (!player_ || std::isnan(fraction))
        return;
    libvlc_media_player_set_position(player_, float(std::clamp(fraction, 0.0, 1.0)));
}

qint64 VlcEngine::lengthMs() const
{
    if (!player_ || !media_)
        return 0;
    libvlc_time_t length = libvlc_media_player_get_length(player_);
    if (length <= 0)
        length = libvlc_media_get_duration(media_);
    return length > 0 ? qint64(length) : 0;
}

float VlcEngine::rate() const
{
    return player_ ? libvlc_media_player_get_rate(player_) : 1.0f;
}

void VlcEngine::setRate(float rate)
{
    if (player_ && rate > 0 && std::isfinite(rate))
        libvlc_media_player_set_rate(player_, rate);
}

float VlcEngine::volume() const
{
    return volume_;
}

void VlcEngine::setVolume(float volume)
{
    if (!std::isfinite(volume))
        return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (player_)
        libvlc_audio_set_volume(player_, int(std::lround(volume_ * 100)));
}

void VlcEngine::setRepeatMode(int mode)
{
    if (!listPlayer_)
        return;
    repeatMode_ = mode;
    // Repeat current item is libvlc's "repeat"; repeat all is its "loop".
    const libvlc_playback_mode_t vlcMode = mode == 1   ? libvlc_playback_mode_repeat
                                           : mode == 2 ? libvlc_playback_mode_loop
                                                       : libvlc_playback_mode_default;
    libvlc_media_list_player_set_playback_mode(listPlayer_, vlcMode);
}

QList<VlcEngine::Track> VlcEngine::audioTracks() const
{
    return player_ ? tracksFrom(libvlc_audio_get_track_description(player_)) : QList<Track>();
}

int VlcEngine::audioTrack() const
{
    return player_ ? libvlc_audio_get_track(player_) : -1;
}

void VlcEngine::setAudioTrack(int id)
{
    if (player_)
        libvlc_audio_set_track(player_, id);
}

QList<VlcEngine::Track> VlcEngine::subtitleTracks() const
{
    return player_ ? tracksFrom(libvlc_video_get_spu_description(player_)) : QList<Track>();
}

int VlcEngine::subtitleTrack() const
{
    return player_ ? libvlc_video_get_spu(player_) : -1;
}

void VlcEngine::setSubtitleTrack(int id)
{
    if (player_)
        libvlc_video_set_spu(player_, id);
}

QList<VlcEngine::MediaTrack> VlcEngine::mediaTracks() const
{
    QList<MediaTrack> result;
    if (!media_)
        return result;
    libvlc_media_track_t **tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(media_, &tracks);
    for (unsigned i = 0; i < count; ++i) {
        const libvlc_media_track_t *track = tracks[i];
        MediaTrack::Kind kind = MediaTrack::Unknown;
        switch (track->i_type) {
        case libvlc_track_audio:
            kind = MediaTrack::Audio;
            break;
        case libvlc_track_video:
            kind = MediaTrack::Video;
            break;
        case libvlc_track_text:
            kind = MediaTrack::Text;
            break;
        default:
            break;
        }
        // The code's first character is in its lowest byte.
        QByteArray fourcc;
        for (int b = 0; b < 4; ++b) {
            const char c = char((track->i_codec >> (8 * b)) & 0xff);
            if (c != '\0')
                fourcc.append(c);
        }
        result.append({track->i_id, kind, QString::fromLatin1(fourcc).trimmed(),
                       QString::fromUtf8(track->psz_language ? track->psz_language : ""),
                       QString::fromUtf8(track->psz_description ? track->psz_description : "")});
    }
    libvlc_media_tracks_release(tracks, count);
    return result;
}

QSize VlcEngine::videoSize() const
{
    unsigned w = 0;
    unsigned h = 0;
    if (!player_ || libvlc_video_get_size(player_, 0, &w, &h) != 0)
        return QSize();
    return QSize(int(w), int(h));
}

QSize VlcEngine::parsedVideoSize() const
{
    if (!parsedReported_)
        return QSize();
    const quint64 size = parsedSize_.load();
    return QSize(int(size >> 32), int(size & 0xffffffffu));
}

void VlcEngine::setCropGeometry(const QString &ratio)
{
    if (picture_)
        picture_->setCropGeometry(ratio);
}

void VlcEngine::setAspectRatio(const QString &ratio)
{
    if (picture_)
        picture_->setAspectRatio(ratio);
}

// libvlc threads from here on: copy what the event says and post it to the main thread.
void VlcEngine::onEvent(const libvlc_event_t *event, void *opaque)
{
    auto *self = static_cast<VlcEngine *>(opaque);
    using E = VlcStateTranslator::Event;
    // What the media before said (its stop's Stopped above all) arrives after the new one started:
    // it must not count for the new one.
    const unsigned generation = self->mediaGeneration_.load();
    auto post = [self, generation](std::function<void()> fn) {
        QMetaObject::invokeMethod(
            self,
            [self, generation, fn = std::move(fn)] {
                if (generation == self->mediaGeneration_.load())
                    fn();
            },
            Qt::QueuedConnection);
    };
    auto postState = [self, post](E e, float cache) { post([self, e, cache] { self->handleState(e, cache); }); };
    switch (event->type) {
    case libvlc_MediaPlayerOpening:
        postState(E::Opening, 0);
        break;
    case libvlc_MediaPlayerBuffering:
        postState(E::Buffering, event->u.media_player_buffering.new_cache);
        break;
    case libvlc_MediaPlayerPlaying:
        postState(E::Playing, 0);
        break;
    case libvlc_MediaPlayerPaused:
        postState(E::Paused, 0);
        break;
    case libvlc_MediaPlayerStopped:
        postState(E::Stopped, 0);
        break;
    case libvlc_MediaPlayerEndReached:
        postState(E::EndReached, 0);
        break;
    case libvlc_MediaPlayerEncounteredError:
        postState(E::EncounteredError, 0);
        break;
    case libvlc_MediaPlayerLengthChanged: {
        const qint64 length = event->u.media_player_length_changed.new_length;
        post([self, length] { Q_EMIT self->lengthChanged(length); });
        break;
    }
    case libvlc_MediaPlayerSeekableChanged: {
        const bool seekable = event->u.media_player_seekable_changed.new_seekable != 0;
        post([self, seekable] { Q_EMIT self->seekableChanged(seekable); });
        break;
    }
    case libvlc_MediaParsedChanged:
        post([self] { self->handleParsed(); });
        break;
    default:
        break;
    }
}

void VlcEngine::handleState(VlcStateTranslator::Event event, float cache)
{
    if (!translator_.feed(event, cache))
        return;
    if (translator_.state() == State::Playing)
        updatePictureSize();
    QSLogDebug("player state changed to: %@", VlcStateTranslator::name(translator_.state()));
    Q_EMIT stateChanged(translator_.state());
}

void VlcEngine::updatePictureSize()
{
    // libvlc knows the real size once its video output exists.
    const QSize size = videoSize();
    if (size.isEmpty()) {
        sizePending_ = true; // asked again at the next picture
        return;
    }
    parsedSize_ = (quint64(size.width()) << 32) | quint64(size.height());
    if (picture_)
        picture_->setPictureSize(size);
    Q_EMIT videoSizeKnown(size);
}

void VlcEngine::handleParsed()
{
    if (parsedReported_ || !isParsed())
        return;
    parsedReported_ = true;
    libvlc_media_track_t **tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(media_, &tracks);
    for (unsigned i = 0; i < count; ++i) {
        if (tracks[i]->i_type == libvlc_track_video && tracks[i]->video->i_width > 0) {
            parsedSize_ = (quint64(tracks[i]->video->i_width) << 32) | tracks[i]->video->i_height;
            if (picture_)
                picture_->setPictureSize(QSize(int(tracks[i]->video->i_width), int(tracks[i]->video->i_height)));
            break;
        }
    }
    libvlc_media_tracks_release(tracks, count);
    Q_EMIT mediaParsed();
}

unsigned VlcEngine::onFormat(void **opaque, char *chroma, unsigned *width, unsigned *height,
                             unsigned *pitches, unsigned *lines)
{
    auto *self = static_cast<VlcEngine *>(*opaque);
    // 32-bit RGB is QImage's RGB32 byte for byte.
    std::memcpy(chroma, "RV32", 4);
    const quint64 parsed = self->parsedSize_.load();
    if (parsed != 0) {
        *width = unsigned(parsed >> 32);
        *height = unsigned(parsed & 0xffffffffu);
    }
    self->frameWidth_ = *width;
    self->frameHeight_ = *height;
    self->sizePending_ = true;
    pitches[0] = *width * 4;
    lines[0] = *height;
    return 1;
}

void *VlcEngine::onLock(void *opaque, void **planes)
{
    auto *self = static_cast<VlcEngine *>(opaque);
    const QSize size(int(self->frameWidth_), int(self->frameHeight_));
    if (self->decoded_.size() != size || self->decoded_.format() != QImage::Format_RGB32)
        self->decoded_ = QImage(size, QImage::Format_RGB32);
    planes[0] = self->decoded_.bits();
    return nullptr;
}

void VlcEngine::onDisplay(void *opaque, void *)
{
    auto *self = static_cast<VlcEngine *>(opaque);
    {
        QMutexLocker locker(&self->pictureLock_);
        if (self->presentTo_)
            self->presentTo_->presentPicture(self->decoded_);
    }
    if (self->sizePending_.exchange(false))
        QMetaObject::invokeMethod(self, [self] { self->updatePictureSize(); }, Qt::QueuedConnection);
}
