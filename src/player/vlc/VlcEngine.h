#pragma once
#include "platform/Logger.h"
#include "player/vlc/VlcStateTranslator.h"
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <atomic>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_list_player_t;
struct libvlc_media_list_t;
struct libvlc_media_t;
struct libvlc_event_t;
class VideoPictureWidget;

// libvlc playback through a media-list player (so repeat can be switched), drawing into a
// VideoPictureWidget through libvlc's video callbacks. libvlc reports on its own threads: every
// event is re-posted to this object's (main) thread and only then acted on; libvlc is never
// called from its callbacks. All operations are for the main thread.
class VlcEngine final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using State = VlcStateTranslator::State;
    struct Track
    {
        int id; // libvlc's own id; -1 is "disabled"
        QString name;
    };
    // One elementary stream of the media, as its parse found it.
    struct MediaTrack
    {
        enum Kind { Unknown, Audio, Video, Text };
        int id; // the same ids as the player's track lists
        Kind kind;
        QString codec; // the four-character code, e.g. "h264", "mp4a", "subt"
        QString language;
        QString description;
    };

    // The engine draws into the picture view until the view goes; then it plays on unseen.
    explicit VlcEngine(VideoPictureWidget *picture, QObject *parent = nullptr);
    ~VlcEngine() override;

    // Null once the view has gone.
    VideoPictureWidget *picture() const { return picture_; }

    // The movie: a new media (parsed asynchronously, network included) as the list's root.
    void setRootMedia(const QUrl &url);
    QUrl rootMediaUrl() const { return url_; }
    // Starts the root media, or resumes it when paused.
    void play();
    void pause();
    // Stops; the Stopped state that follows is marked as asked for (stopWasRequested).
    void stop();

    State state() const { return translator_.state(); }
    // Whether the last Stopped came from stop() rather than from the media ending.
    bool stopWasRequested() const { return stopRequested_; }
    bool isPlaying() const;
    bool isSeekable() const;
    // The root media has been parsed.
    bool isParsed() const;
    // The parse is over, whether it succeeded, failed or timed out (a live stream's may time out).
    bool isParseFinished() const;

    // Milliseconds; -1 when unknown (no media, not started, after a stop). libvlc's value steps
    // about once a second and reads 0 for the first second and a half of playback.
    qint64 timeMs() const;
    void setTimeMs(qint64 ms);
    // Fraction 0..1 of the length; -1 when unknown.
    double position() const;
    // Clamped to 0..1; a value that is not a number is ignored.
    void setPosition(double fraction);
    // Milliseconds; 0 when unknown (as for a playlist without its end marker).
    qint64 lengthMs() const;
    float rate() const;
    void setRate(float rate);
    // The output volume, 0..1 (libvlc's 0..100); remembered for a player without audio output yet.
    float volume() const;
    void setVolume(float volume);

    // 0 no repeat, 1 repeat the current item, 2 repeat all. libvlc cannot be asked, so the
    // mode last set is remembered.
    void setRepeatMode(int mode);
    int repeatMode() const { return repeatMode_; }

    QList<Track> audioTracks() const;
    int audioTrack() const;
    void setAudioTrack(int id);
    QList<Track> subtitleTracks() const;
    int subtitleTrack() const;
    void setSubtitleTrack(int id);
    // Every stream of the media, in the media's order; empty until the media is parsed.
    QList<MediaTrack> mediaTracks() const;
    // The picture's size as decoded; empty before the first picture.
    QSize videoSize() const;
    // The picture's size as the parse found it; empty until mediaParsed (or for no video).
    QSize parsedVideoSize() const;

    // Applied by the picture view: crop to a ratio ("" none), display aspect ("" the picture's own).
    void setCropGeometry(const QString &ratio);
    void setAspectRatio(const QString &ratio);

Q_SIGNALS:
    // libvlc's state numbers (VlcStateTranslator::State).
    void stateChanged(int state);
    // Once per media, though libvlc reports the parse twice.
    void mediaParsed();
    void lengthChanged(qint64 ms);
    void seekableChanged(bool seekable);
    // The video output's picture size, once it is known (again at each new output).
    void videoSizeKnown(QSize size);

private:
    static void onEvent(const libvlc_event_t *event, void *opaque);
    static unsigned onFormat(void **opaque, char *chroma, unsigned *width, unsigned *height,
                             unsigned *pitches, unsigned *lines);
    static void *onLock(void *opaque, void **planes);
    static void onDisplay(void *opaque, void *picture);
    void handleState(VlcStateTranslator::Event event, float cache);
    void handleParsed();
    void updatePictureSize();
    void releaseMedia();
    void dropPicture();

    // Main thread's view of the picture.
    VideoPictureWidget *picture_;
    // The decoder's: pictures are handed over under the lock, so once the view has cleared it no
    // decoder call is inside the view. The decoder fills a buffer of the engine's own.
    QMutex pictureLock_;
    VideoPictureWidget *presentTo_;
    QImage decoded_;
    libvlc_instance_t *instance_;
    libvlc_media_player_t *player_;
    float volume_ = 1.0f;
    libvlc_media_list_player_t *listPlayer_;
    libvlc_media_list_t *list_ = nullptr;
    libvlc_media_t *media_ = nullptr;
    QUrl url_;
    VlcStateTranslator translator_;
    int repeatMode_ = 0;
    bool stopRequested_ = false;
    bool parsedReported_ = false;
    // Picture size from the format callback (decoder thread only).
    unsigned frameWidth_ = 0;
    unsigned frameHeight_ = 0;
    // The picture's real size once known (parsed media or video output), for the format callback:
    // libvlc offers its padded buffer size there and would stretch the picture over it.
    std::atomic<quint64> parsedSize_{0};
    // Counts the root media set; libvlc's events are posted with the count of their time.
    std::atomic<unsigned> mediaGeneration_{0};
    // A new video output whose real size the main thread has still to read.
    std::atomic<bool> sizePending_{false};
};
