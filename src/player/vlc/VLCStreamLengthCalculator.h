#pragma once
#include "platform/Logger.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include <QObject>
#include <QUrl>
#include <atomic>

class QNetworkAccessManager;

// The length of a growing HLS stream: the sum of the segment durations its playlist lists so
// far, fetched again on a schedule until the playlist carries its end marker. Lives on the main
// thread; playlists are parsed on a queue of its own. Polling stops when the poller is destroyed.
class VLCStreamLengthCalculator final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    struct Playlist
    {
        double length = 0; // seconds
        bool complete = false;
    };

    // Starts polling at once when the address's path ends in an extension beginning with
    // "m3u8"; any other address is never fetched and its length stays 0.
    explicit VLCStreamLengthCalculator(const QUrl &streamUrl, QObject *parent = nullptr);
    ~VLCStreamLengthCalculator() override;

    QUrl streamUrl() const { return streamUrl_; }
    // Seconds; 0 until the first playlist is read. Any thread.
    double streamLength() const { return streamLength_.load(); }
    bool streamIsComplete() const { return streamIsComplete_.load(); }

    // One fetch of the playlist.
    void getPlaylist();
    // Fetches no more (the stream has failed); the length read so far stays.
    void stopPolling();
    // The sum of the "#EXTINF:" durations of a playlist text and whether it holds "#EXT-X-ENDLIST".
    static Playlist parsePlaylist(const QString &text);
    // Seconds until the next fetch after a read of this length.
    static int repollDelaySeconds(double length) { return length < 30 ? 5 : 10; }

Q_SIGNALS:
    // After each playlist read (main thread).
    void playlistRead();

private:
    void pollAgainIn(int seconds);
    void apply(const Playlist &playlist);

    const QUrl streamUrl_;
    QNetworkAccessManager *network_;
    std::atomic<double> streamLength_{0};
    std::atomic<bool> streamIsComplete_{false};
    Scheduler::TaskId repoll_ = 0;
    bool stopped_ = false;
    SerialQueue queue_;
};
