#pragma once
#include "platform/Logger.h"
#include "player/vlc/VlcStateTranslator.h"
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

struct libvlc_instance_t;
struct libvlc_event_t;
class VideoPictureWidget;

// libvlc playback through a media-list player (so repeat can be switched), drawing into a
// VideoPictureWidget through libvlc's video callbacks. libvlc reports on its own threads: every
// event is re-posted to this object's (main) thread and only then acted on; libvlc is never
// called from its callbacks. Each movie plays on a libvlc player of its own. Stopping hands that
// player over to a background stop at once (libvlc's stop joins threads that may wait on the
// network); from then on nothing of it reaches the engine or the view, and the next movie starts
// on a new player while the old one is still letting go. All operations are for the main thread.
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
    // Starts the root media (its state is Opening at once), or resumes it when paused.
    void play();
    void pause();
    // Stops at once: the state becomes Stopped (reported as asked for, see stopWasRequested) and
    // the player finishes its stop in the background. play() starts the root media again.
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

    // Named by their description and language, else "Track <n>" numbered from 1 in their order;
    // "Disable" (id -1) first.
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
    // A picture of this play of the root media has been displayed.
    bool pictureShown() const;
    // The media is known to have sound and no picture.
    bool soundOnly() const;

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
    // One movie's libvlc objects and what libvlc's threads reach through them (VlcEngine.cpp).
    struct Playback;

    static void onEvent(const libvlc_event_t *event, void *opaque);
    static unsigned onFormat(void **opaque, char *chroma, unsigned *width, unsigned *height,
                             unsigned *pitches, unsigned *lines);
    static void *onLock(void *opaque, void **planes);
    static void onDisplay(void *opaque, void *picture);
    // A new player for the root media, its parse started.
    void makePlayback();
    // Cuts the current player off from the engine and the view and stops and releases it in the
    // background; what it knew of its media is kept.
    void retire();
    // Runs fn on the main thread unless the player it came from has been retired meanwhile.
    void post(unsigned generation, std::function<void()> fn);
    void handleState(VlcStateTranslator::Event event, float cache);
    void handleParsed();
    // The play goes on without sound once a sound output has failed to open: libvlc would try
    // again for every block of sound.
    void playSilently();
    void updatePictureSize();
    void dropPicture();

    // Main thread's view of the picture.
    VideoPictureWidget *picture_;
    libvlc_instance_t *instance_;
    std::unique_ptr<Playback> playback_;
    // Counts the players made; an event carries its player's number and is dropped unless that
    // player is still the current one.
    unsigned generation_ = 0;
    float volume_ = 1.0f;
    QUrl url_;
    VlcStateTranslator translator_;
    int repeatMode_ = 0;
    bool stopRequested_ = false;
    bool parsedReported_ = false;
    // What a retired player knew of its media: libvlc still answers these after a stop.
    bool keptParsed_ = false;
    bool keptParseFinished_ = false;
    qint64 keptLengthMs_ = 0;
};
