/*
 * Follows a growing HLS playlist's length. The constructor starts fetching only for paths whose
 * extension begins with m3u8. Each reply is parsed on queue_ off the main thread, then apply() on
 * the main thread stores the length, emits playlistRead and schedules the next fetch unless the
 * playlist is complete or polling has stopped.
 */
#include "player/vlc/VLCStreamLengthCalculator.h"

#include "platform/LogMasking.h"
#include "player/MediaPlaylist.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

QS_DEFINE_LOGGING(VLCStreamLengthCalculator, 7)

VLCStreamLengthCalculator::VLCStreamLengthCalculator(const QUrl &streamUrl, QObject *parent)
    : QObject(parent)
    , streamUrl_(streamUrl)
    , network_(new QNetworkAccessManager(this))
{
    // For "/live/Index.M3U8" the name is "Index.M3U8" and the extension "m3u8"; a name without a
    // dot gives an empty extension, and the stream is never fetched.
    const QString name = streamUrl_.path().section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension.startsWith(QLatin1String("m3u8")))
        getPlaylist();
}

VLCStreamLengthCalculator::~VLCStreamLengthCalculator()
{
    // The repoll is cancelled before waiting, so no new fetch can start while the queue drains.
    Scheduler::current().cancel(repoll_);
    // Parsing in flight finishes here; what it posts back is dropped with this object.
    queue_.waitForDone();
}

void VLCStreamLengthCalculator::getPlaylist()
{
    QSLogVerbose("get playlist");
    QNetworkReply *reply = network_->get(QNetworkRequest(streamUrl_));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        // An error page is not a playlist: it must not reset a length already known.
        if (body.isEmpty() || reply->error() != QNetworkReply::NoError) {
            // A stream's password never reaches the log, nor through the error text naming it.
            QSLogWarn("failed getting playlist: %@, with error: %@", streamUrl_.toString(QUrl::RemovePassword),
                      LogMasking::withoutPasswords(reply->errorString(), streamUrl_));
            // A failed fetch keeps the last length and tries again in 10 s.
            pollAgainIn(10);
            return;
        }
        // If the calculator is destroyed before the queued call runs, the null check skips apply.
        QPointer<VLCStreamLengthCalculator> self(this);
        queue_.async([self, body] {
            const Playlist playlist = parsePlaylist(QString::fromUtf8(body));
            QMetaObject::invokeMethod(
                self.data(),
                [self, playlist] {
                    if (self)
                        self->apply(playlist);
                },
                Qt::QueuedConnection);
        });
    });
}

VLCStreamLengthCalculator::Playlist VLCStreamLengthCalculator::parsePlaylist(const QString &text)
{
    const MediaPlaylist playlist = MediaPlaylist::read(text);
    return {playlist.length(), playlist.complete};
}

void VLCStreamLengthCalculator::apply(const Playlist &playlist)
{
    if (playlist.complete) {
        QSLogVerbose("playlist is complete");
        // Completeness only ever turns on; a later read cannot clear it.
        streamIsComplete_ = true;
    }
    QSLogVerbose("steam length updated to: %f", playlist.length);
    // Replaced with each read, not kept as a maximum.
    streamLength_ = playlist.length;
    Q_EMIT playlistRead();
    if (!streamIsComplete_)
        pollAgainIn(repollDelaySeconds(playlist.length));
}

void VLCStreamLengthCalculator::stopPolling()
{
    // This blocks only scheduled fetches; a fetch already in flight still applies its result.
    stopped_ = true;
    Scheduler::current().cancel(repoll_);
    repoll_ = 0;
}

void VLCStreamLengthCalculator::pollAgainIn(int seconds)
{
    if (stopped_)
        return;
    // Only one repoll is ever pending.
    Scheduler::current().cancel(repoll_);
    repoll_ = Scheduler::current().schedule(qint64(seconds) * 1000, [this] {
        repoll_ = 0;
        getPlaylist();
    }, this);
}
