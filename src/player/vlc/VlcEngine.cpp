#include "player/vlc/VlcEngine.h"

#include "foundation/NSNotificationCenterQS.h"
#include "platform/BackgroundStops.h"
#include "platform/Guarded.h"
#include "platform/MainThread.h"
#include "player/PictureBuffers.h"
#include "player/VideoPictureWidget.h"
#include "player/vlc/VlcLog.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMetaObject>
#include <algorithm>
#include <atomic>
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
    static libvlc_instance_t *const instance = [] {
        libvlc_instance_t *made = libvlc_new(0, nullptr);
        if (made)
            VlcLog::attach(made);
        return made;
    }();
    return instance;
}

// The pictures of libvlc's hardware decoders (VA-API, VDPAU) stay in the graphics card: no
// converter turns them into the RV32 we draw, and libvlc tries every chain of converters it has
// before it decodes in software instead. Refused at once, it goes straight to software.
bool isHardwareChroma(const char *chroma)
{
    for (const char *hardware : {"VAOP", "VAO0", "VDV0", "VDV2", "VDV4"}) {
        if (std::memcmp(chroma, hardware, 4) == 0)
            return true;
    }
    return false;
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

// The language's name in English ("French" for "fre" or "fr"), the code itself when it names none
// known, empty for none or "undetermined".
QString languageName(const QString &code)
{
    if (code.isEmpty() || code == QLatin1String("und"))
        return {};
    const QLocale::Language language = QLocale::codeToLanguage(code);
    return language == QLocale::AnyLanguage ? code : QLocale::languageToString(language);
}

// libvlc numbers a track in its name ("Track 2 - [French]") by the streams it has opened so far,
// the picture's included, and an HLS stream opens its streams again at each seek: the only sound
// of a movie was offered as "Track 2", then "Track 4". A track is named here by what libvlc says of
// it, its description and its language, as libvlc would, else numbered from 1 in the list's order.
QList<VlcEngine::Track> namedInOrder(QList<VlcEngine::Track> tracks, const QList<VlcEngine::MediaTrack> &streams)
{
    int number = 0;
    for (VlcEngine::Track &track : tracks) {
        if (track.id < 0) // "Disable", in libvlc's words
            continue;
        ++number;
        const auto stream = std::find_if(streams.begin(), streams.end(),
                                         [&track](const VlcEngine::MediaTrack &s) { return s.id == track.id; });
        const QString description = stream == streams.end() ? QString() : stream->description;
        const QString language = stream == streams.end() ? QString() : languageName(stream->language);
        const QString name = description.isEmpty()
                                 ? QCoreApplication::translate("VlcEngine", "Track %1").arg(number)
                                 : description;
        track.name = language.isEmpty() ? name : QStringLiteral("%1 - [%2]").arg(name, language);
    }
    return tracks;
}
} // namespace

// One movie's player. The engine holds it on the main thread until it is retired; then a
// background stop stops and releases it, and it goes with that stop. libvlc's threads reach the
// engine and the view only through the outlet, which retiring empties: after that nothing of this
// player touches either, and its stop never holds up the main thread.
struct VlcEngine::Playback
{
    struct Outlet
    {
        VlcEngine *engine = nullptr;
        VideoPictureWidget *picture = nullptr;
    };

    Playback(unsigned number, VlcEngine *engine, VideoPictureWidget *picture)
        : generation(number)
        , outlet(Outlet{engine, picture})
    {
    }

    // libvlc's stop joins its input thread; the stop of an HTTP stream waits until the segment
    // being read arrives or its connection closes. For the background stop only.
    ~Playback()
    {
        Q_ASSERT(!isMainThread());
        if (listPlayer)
            libvlc_media_list_player_stop(listPlayer);
        if (player) {
            libvlc_media_player_stop(player);
            libvlc_event_manager_t *events = libvlc_media_player_event_manager(player);
            for (libvlc_event_type_t type : playerEvents)
                libvlc_event_detach(events, type, &VlcEngine::onEvent, this);
        }
        if (media) {
            libvlc_event_detach(libvlc_media_event_manager(media), libvlc_MediaParsedChanged, &VlcEngine::onEvent,
                                this);
            // Waits for a parse under way to give up.
            libvlc_media_parse_stop(media);
        }
        if (listPlayer)
            libvlc_media_list_player_release(listPlayer);
        if (player)
            libvlc_media_player_release(player);
        if (media)
            libvlc_media_release(media);
        if (list)
            libvlc_media_list_release(list);
    }

    const unsigned generation;
    Guarded<Outlet> outlet;
    libvlc_media_player_t *player = nullptr;
    libvlc_media_list_player_t *listPlayer = nullptr;
    libvlc_media_list_t *list = nullptr;
    libvlc_media_t *media = nullptr;
    // Asked to play once (main thread): playing again needs a new player.
    bool started = false;
    // Plays to libvlc's silent output: no sound output could be opened (main thread).
    bool silent = false;
    // The decoder's: it fills a buffer of its own (from PictureBuffers), handed to the view under
    // the outlet's lock.
    QImage decoded;
    unsigned frameWidth = 0;
    unsigned frameHeight = 0;
    // The picture's real size once known (parsed media or video output), for the format callback:
    // libvlc offers its padded buffer size there and would stretch the picture over it.
    std::atomic<quint64> parsedSize{0};
    // A new video output whose real size the main thread has still to read.
    std::atomic<bool> sizePending{false};
    std::atomic<bool> pictureShown{false};
};

VlcEngine::VlcEngine(VideoPictureWidget *picture, QObject *parent)
    : QObject(parent)
    , picture_(picture)
    , instance_(sharedInstance())
{
    if (!instance_) {
        QSLogError("libvlc could not be started: %@", QString::fromUtf8(libvlc_errmsg() ? libvlc_errmsg() : ""));
        return;
    }
    connect(picture, &VideoPictureWidget::goingAway, this, &VlcEngine::dropPicture, Qt::DirectConnection);
    NSNotificationCenterQS::addObserverOwnedBy(this, VlcLog::SoundOutputFailedNotification,
                                               [this](const Notification &) { playSilently(); });
}

VlcEngine::~VlcEngine()
{
    NSNotificationCenterQS::removeObserver(this);
    retire();
}

void VlcEngine::playSilently()
{
    if (!playback_ || !playback_->started || playback_->silent)
        return;
    playback_->silent = true;
    libvlc_audio_output_set(playback_->player, "adummy");
    QSLogWarn("no sound output could be opened; playing %@ without sound", url_.toString(QUrl::RemoveUserInfo));
}

void VlcEngine::dropPicture()
{
    QSLogInfo("picture view gone; playing on without it");
    picture_ = nullptr;
    if (playback_)
        playback_->outlet.set(&Playback::Outlet::picture, nullptr);
}

void VlcEngine::makePlayback()
{
    auto playback = std::make_unique<Playback>(++generation_, this, picture_);
    playback->player = libvlc_media_player_new(instance_);
    playback->listPlayer = libvlc_media_list_player_new(instance_);
    playback_ = std::move(playback);
    Playback *p = playback_.get();
    if (!p->player || !p->listPlayer) {
        QSLogError("libvlc could not make a player: %@", QString::fromUtf8(libvlc_errmsg() ? libvlc_errmsg() : ""));
        retire();
        return;
    }
    libvlc_media_list_player_set_media_player(p->listPlayer, p->player);
    libvlc_video_set_format_callbacks(p->player, &VlcEngine::onFormat, nullptr);
    libvlc_video_set_callbacks(p->player, &VlcEngine::onLock, nullptr, &VlcEngine::onDisplay, p);
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(p->player);
    for (libvlc_event_type_t type : playerEvents)
        libvlc_event_attach(events, type, &VlcEngine::onEvent, p);
    libvlc_audio_set_volume(p->player, int(std::lround(volume_ * 100)));
    if (repeatMode_ != 0)
        setRepeatMode(repeatMode_);
    p->media = libvlc_media_new_location(instance_, url_.toEncoded().constData());
    if (!p->media) {
        QSLogError("libvlc refused the address %@", url_.toString(QUrl::RemoveUserInfo));
        return;
    }
    libvlc_event_attach(libvlc_media_event_manager(p->media), libvlc_MediaParsedChanged, &VlcEngine::onEvent, p);
    libvlc_media_parse_with_options(p->media, libvlc_media_parse_network, -1);
    p->list = libvlc_media_list_new(instance_);
    libvlc_media_list_lock(p->list);
    libvlc_media_list_add_media(p->list, p->media);
    libvlc_media_list_unlock(p->list);
    libvlc_media_list_player_set_media_list(p->listPlayer, p->list);
}

void VlcEngine::retire()
{
    if (!playback_)
        return;
    std::shared_ptr<Playback> retired(std::move(playback_));
    // What libvlc still answers of a stopped player's media (its own lock only, never the player's).
    if (retired->media) {
        const int status = libvlc_media_get_parsed_status(retired->media);
        keptParsed_ = status == libvlc_media_parsed_status_done;
        keptParseFinished_ = status != 0;
        const libvlc_time_t length = libvlc_media_get_duration(retired->media);
        keptLengthMs_ = length > 0 ? qint64(length) : 0;
    }
    // A callback under way finishes first; none reaches the engine or the view after this.
    retired->outlet.set(Playback::Outlet{});
    // The stop holds the only reference: the player goes on its thread, never on this one. Then the
    // heap's free pages go back: libvlc's next player places its decoder's blocks elsewhere in the
    // heap rather than where these were, so kept they would add up movie after movie.
    BackgroundStops::sharedInstance().run(QStringLiteral("libvlc player of %1").arg(url_.toString(QUrl::RemoveUserInfo)),
                                          [retired = std::move(retired)]() mutable { retired.reset(); },
                                          BackgroundStops::Then::RunAfterStopsWork);
}

void VlcEngine::setRootMedia(const QUrl &url)
{
    if (!instance_)
        return;
    QSLogInfo("root media %@", url.toString(QUrl::RemoveUserInfo));
    retire();
    translator_.reset();
    // The last movie's picture is not this one's: black until its own first picture.
    if (picture_) {
        picture_->clear();
        picture_->setPictureSize(QSize());
    }
    stopRequested_ = false;
    parsedReported_ = false;
    keptParsed_ = false;
    keptParseFinished_ = false;
    keptLengthMs_ = 0;
    url_ = url;
    makePlayback();
}

void VlcEngine::play()
{
    if (!instance_ || url_.isEmpty())
        return;
    stopRequested_ = false;
    const State now = state();
    if (playback_ && (now == State::Paused || now == State::Playing || now == State::Buffering || now == State::Opening)) {
        libvlc_media_player_set_pause(playback_->player, 0);
        return;
    }
    // Played before (stopped, ended or failed): the movie starts again on a new player.
    if (!playback_ || playback_->started) {
        retire();
        translator_.reset();
        parsedReported_ = false;
        makePlayback();
    }
    if (!playback_ || !playback_->media)
        return;
    playback_->started = true;
    libvlc_media_list_player_play(playback_->listPlayer);
    // Opening from here on, not only once libvlc's thread says so: until its report arrives the
    // movie would read as stopped, and a pause asked for meanwhile (an advert announced at once)
    // would be taken for a pause of a stopped player and dropped.
    handleState(VlcStateTranslator::Event::Opening, 0);
}

void VlcEngine::pause()
{
    if (playback_)
        libvlc_media_player_set_pause(playback_->player, 1);
}

void VlcEngine::stop()
{
    if (!playback_)
        return;
    stopRequested_ = true;
    retire();
    handleState(VlcStateTranslator::Event::Stopped, 0);
}

bool VlcEngine::isPlaying() const
{
    return playback_ && libvlc_media_player_is_playing(playback_->player);
}

bool VlcEngine::isSeekable() const
{
    return playback_ && libvlc_media_player_is_seekable(playback_->player);
}

bool VlcEngine::isParsed() const
{
    if (!playback_)
        return keptParsed_;
    return playback_->media && libvlc_media_get_parsed_status(playback_->media) == libvlc_media_parsed_status_done;
}

bool VlcEngine::isParseFinished() const
{
    if (!playback_)
        return keptParseFinished_;
    return playback_->media && libvlc_media_get_parsed_status(playback_->media) != 0;
}

qint64 VlcEngine::timeMs() const
{
    if (!playback_ || !playback_->media)
        return -1;
    const libvlc_time_t t = libvlc_media_player_get_time(playback_->player);
    return t < 0 ? -1 : qint64(t);
}

void VlcEngine::setTimeMs(qint64 ms)
{
    if (playback_ && ms >= 0)
        libvlc_media_player_set_time(playback_->player, ms);
}

double VlcEngine::position() const
{
    if (!playback_ || !playback_->media)
        return -1;
    const float p = libvlc_media_player_get_position(playback_->player);
    return (std::isnan(p) || p < 0) ? -1 : double(p);
}

void VlcEngine::setPosition(double fraction)
{
    if (!playback_ || std::isnan(fraction))
        return;
    libvlc_media_player_set_position(playback_->player, float(std::clamp(fraction, 0.0, 1.0)));
}

qint64 VlcEngine::lengthMs() const
{
    if (!playback_)
        return keptLengthMs_;
    if (!playback_->media)
        return 0;
    libvlc_time_t length = libvlc_media_player_get_length(playback_->player);
    if (length <= 0)
        length = libvlc_media_get_duration(playback_->media);
    return length > 0 ? qint64(length) : 0;
}

float VlcEngine::rate() const
{
    return playback_ ? libvlc_media_player_get_rate(playback_->player) : 1.0f;
}

void VlcEngine::setRate(float rate)
{
    if (playback_ && rate > 0 && std::isfinite(rate))
        libvlc_media_player_set_rate(playback_->player, rate);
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
    if (playback_)
        libvlc_audio_set_volume(playback_->player, int(std::lround(volume_ * 100)));
}

void VlcEngine::setRepeatMode(int mode)
{
    repeatMode_ = mode;
    if (!playback_)
        return;
    // Repeat current item is libvlc's "repeat"; repeat all is its "loop".
    const libvlc_playback_mode_t vlcMode = mode == 1   ? libvlc_playback_mode_repeat
                                           : mode == 2 ? libvlc_playback_mode_loop
                                                       : libvlc_playback_mode_default;
    libvlc_media_list_player_set_playback_mode(playback_->listPlayer, vlcMode);
}

QList<VlcEngine::Track> VlcEngine::audioTracks() const
{
    if (!playback_)
        return {};
    return namedInOrder(tracksFrom(libvlc_audio_get_track_description(playback_->player)), mediaTracks());
}

int VlcEngine::audioTrack() const
{
    return playback_ ? libvlc_audio_get_track(playback_->player) : -1;
}

void VlcEngine::setAudioTrack(int id)
{
    if (playback_)
        libvlc_audio_set_track(playback_->player, id);
}

QList<VlcEngine::Track> VlcEngine::subtitleTracks() const
{
    return playback_ ? tracksFrom(libvlc_video_get_spu_description(playback_->player)) : QList<Track>();
}

int VlcEngine::subtitleTrack() const
{
    return playback_ ? libvlc_video_get_spu(playback_->player) : -1;
}

void VlcEngine::setSubtitleTrack(int id)
{
    if (playback_)
        libvlc_video_set_spu(playback_->player, id);
}

QList<VlcEngine::MediaTrack> VlcEngine::mediaTracks() const
{
    QList<MediaTrack> result;
    if (!playback_ || !playback_->media)
        return result;
    libvlc_media_track_t **tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(playback_->media, &tracks);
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
    if (!playback_ || libvlc_video_get_size(playback_->player, 0, &w, &h) != 0)
        return QSize();
    return QSize(int(w), int(h));
}

QSize VlcEngine::parsedVideoSize() const
{
    if (!parsedReported_ || !playback_)
        return QSize();
    const quint64 size = playback_->parsedSize.load();
    return QSize(int(size >> 32), int(size & 0xffffffffu));
}

bool VlcEngine::pictureShown() const
{
    return playback_ && playback_->pictureShown;
}

bool VlcEngine::soundOnly() const
{
    const QList<MediaTrack> tracks = mediaTracks();
    const auto has = [&tracks](MediaTrack::Kind kind) {
        return std::any_of(tracks.begin(), tracks.end(), [kind](const MediaTrack &t) { return t.kind == kind; });
    };
    return has(MediaTrack::Audio) && !has(MediaTrack::Video);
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

void VlcEngine::post(unsigned generation, std::function<void()> fn)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, fn = std::move(fn)] {
            // What a retired player said (its stop's Stopped above all) may arrive after the next
            // movie started, or after the stop: it counts for nothing.
            if (playback_ && playback_->generation == generation)
                fn();
        },
        Qt::QueuedConnection);
}

// libvlc threads from here on: copy what the event says and post it to the main thread, through
// the outlet (empty once the player is retired).
void VlcEngine::onEvent(const libvlc_event_t *event, void *opaque)
{
    auto *playback = static_cast<Playback *>(opaque);
    using E = VlcStateTranslator::Event;
    std::function<void(VlcEngine *)> fn;
    auto state = [](E e, float cache) { return [e, cache](VlcEngine *self) { self->handleState(e, cache); }; };
    switch (event->type) {
    case libvlc_MediaPlayerOpening:
        fn = state(E::Opening, 0);
        break;
    case libvlc_MediaPlayerBuffering:
        fn = state(E::Buffering, event->u.media_player_buffering.new_cache);
        break;
    case libvlc_MediaPlayerPlaying:
        fn = state(E::Playing, 0);
        break;
    case libvlc_MediaPlayerPaused:
        fn = state(E::Paused, 0);
        break;
    case libvlc_MediaPlayerStopped:
        fn = state(E::Stopped, 0);
        break;
    case libvlc_MediaPlayerEndReached:
        fn = state(E::EndReached, 0);
        break;
    case libvlc_MediaPlayerEncounteredError:
        fn = state(E::EncounteredError, 0);
        break;
    case libvlc_MediaPlayerLengthChanged: {
        const qint64 length = event->u.media_player_length_changed.new_length;
        fn = [length](VlcEngine *self) { Q_EMIT self->lengthChanged(length); };
        break;
    }
    case libvlc_MediaPlayerSeekableChanged: {
        const bool seekable = event->u.media_player_seekable_changed.new_seekable != 0;
        fn = [seekable](VlcEngine *self) { Q_EMIT self->seekableChanged(seekable); };
        break;
    }
    case libvlc_MediaParsedChanged:
        fn = [](VlcEngine *self) { self->handleParsed(); };
        break;
    default:
        return;
    }
    playback->outlet.with([&](Playback::Outlet &outlet) {
        if (VlcEngine *self = outlet.engine)
            self->post(playback->generation, [self, fn] { fn(self); });
    });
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
    if (!playback_)
        return;
    // libvlc knows the real size once its video output exists.
    const QSize size = videoSize();
    if (size.isEmpty()) {
        playback_->sizePending = true; // asked again at the next picture
        return;
    }
    playback_->parsedSize = (quint64(size.width()) << 32) | quint64(size.height());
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
    const unsigned count = libvlc_media_tracks_get(playback_->media, &tracks);
    for (unsigned i = 0; i < count; ++i) {
        if (tracks[i]->i_type == libvlc_track_video && tracks[i]->video->i_width > 0) {
            playback_->parsedSize = (quint64(tracks[i]->video->i_width) << 32) | tracks[i]->video->i_height;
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
    auto *playback = static_cast<Playback *>(*opaque);
    if (isHardwareChroma(chroma))
        return 0;
    // 32-bit RGB is QImage's RGB32 byte for byte.
    std::memcpy(chroma, "RV32", 4);
    const quint64 parsed = playback->parsedSize.load();
    if (parsed != 0) {
        *width = unsigned(parsed >> 32);
        *height = unsigned(parsed & 0xffffffffu);
    }
    playback->frameWidth = *width;
    playback->frameHeight = *height;
    playback->sizePending = true;
    pitches[0] = *width * 4;
    lines[0] = *height;
    return 1;
}

void *VlcEngine::onLock(void *opaque, void **planes)
{
    auto *playback = static_cast<Playback *>(opaque);
    const QSize size(int(playback->frameWidth), int(playback->frameHeight));
    if (playback->decoded.size() != size || playback->decoded.format() != QImage::Format_RGB32) {
        playback->decoded = QImage(); // its memory may serve the new one
        playback->decoded = PictureBuffers::sharedInstance().take(size, QImage::Format_RGB32);
    }
    planes[0] = playback->decoded.bits();
    return nullptr;
}

void VlcEngine::onDisplay(void *opaque, void *)
{
    auto *playback = static_cast<Playback *>(opaque);
    playback->pictureShown = true;
    const bool sizePending = playback->sizePending.exchange(false);
    playback->outlet.with([&](Playback::Outlet &outlet) {
        if (outlet.picture)
            outlet.picture->presentPicture(playback->decoded);
        if (sizePending && outlet.engine) {
            VlcEngine *self = outlet.engine;
            self->post(playback->generation, [self] { self->updatePictureSize(); });
        }
    });
}
