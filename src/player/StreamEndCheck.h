#pragma once

#include "platform/Logger.h"
#include "platform/Scheduler.h"
#include "player/MediaPlaylist.h"
#include "player/gstreamer/GstFailureCause.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class AddressCheck;
class PlayableMovie;
class QNetworkAccessManager;
class QNetworkReply;

// Finds out why a movie that stopped by itself well short of its length stopped: both engines
// take a stream whose parts fail, or whose server has gone, for one that ended. The movie's
// address is asked again (a master playlist's first stream in its place) and then, from the part
// where the picture stopped, up to three parts in turn. What failed is told in the terms a person
// is told: no answer, an error status (of the address or of a part), parts that end there, or,
// with everything answering, contents that cannot be played. Reports once through its closure
// and then deletes itself; destroying it first reports nothing. Main thread only.
class StreamEndCheck final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // A stop this far or farther from the end is not the end: an engine's last time trails the
    // picture by less than a part.
    static constexpr double shortBySeconds = 10;
    // The engines fetch ahead, so the part that failed may be the second or third after the picture's.
    static constexpr qsizetype partsAsked = 3;

    struct Failure
    {
        GstFailureCause::Reading reading;
        // What failed is a part of the movie, not its address.
        bool partOfMovie = false;
    };
    using Done = std::function<void(const Failure &failure)>;

    // The length a stop is measured against: the engine's, or the movie's own when longer (a
    // helper's movie knows it while its stream still grows, and so does a copy under way).
    static double lengthOf(PlayableMovie *movie, double engineLength);
    static bool stoppedShort(double stoppedAt, double length) { return length - stoppedAt >= shortBySeconds; }

    // Starts at once. stoppedAt: seconds from the start where the picture stopped.
    StreamEndCheck(const QUrl &url, double stoppedAt, Done done, QObject *parent = nullptr);
    ~StreamEndCheck() override;

private:
    void fetch(const QUrl &url);
    void read();
    void askPart(qsizetype index);
    void finish(const Failure &failure);

    const QUrl url_;
    const double stoppedAt_;
    Done done_;
    QNetworkAccessManager *network_;
    QPointer<QNetworkReply> reply_;
    Scheduler::TaskId timeout_ = 0;
    // The media playlist read: the movie's address, or its first stream's.
    QUrl playlistUrl_;
    MediaPlaylist playlist_;
    // The part after the last one to ask.
    qsizetype partsEnd_ = 0;
};
