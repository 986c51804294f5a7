#include "fixtures/GrowingPlaylist.h"
#include "player/gstreamer/GstEngine.h"
#include "player/vlc/VLCStreamLengthCalculator.h"
#include "player/VideoPictureWidget.h"
#include "player/vlc/VlcEngine.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/PlaybackHttpServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Longer than any test: the segment comes when the test moves the fake clock.
constexpr qint64 HeldMs = 600000;
// A guard against a hang only, in real time.
constexpr int HangGuardMs = 60000;
} // namespace

// A playlist that grows while it plays, as the helper writes it while transcoding, served over
// loopback HTTP: playback starts at its beginning when asked to, and the length follows.
class TestGrowingPlaylist : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void playbinPlaysFromTheStartAndTheLengthGrows();
    void libvlcLengthGrows();
    void playbinStallsAndRecovers();

private:
    void writePlaylist(int segments, bool complete);
    QTemporaryDir dir_;
    GrowingPlaylist growing_;
};

void TestGrowingPlaylist::initTestCase()
{
    QVERIFY(dir_.isValid());
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-t", "12", "-pix_fmt", "yuv420p",
                  "-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-f", "hls", "-hls_time", "2",
                  "-hls_list_size", "0", "full.m3u8"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    QVERIFY(growing_.load(dir_.filePath(QStringLiteral("full.m3u8"))));
    QCOMPARE(growing_.segmentCount(), 6);
}

void TestGrowingPlaylist::init()
{
    writePlaylist(3, false);
}

void TestGrowingPlaylist::writePlaylist(int segments, bool complete)
{
    QVERIFY(growing_.write(dir_.filePath(QStringLiteral("index.m3u8")), segments, complete));
}

void TestGrowingPlaylist::playbinPlaysFromTheStartAndTheLengthGrows()
{
    PlaybackHttpServer server(dir_.path());
    VideoPictureWidget picture;
    GstEngine engine(&picture);
    engine.setUrl(server.url(QStringLiteral("index.m3u8")), 0);
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Playing), 60000);
    QVERIFY2(engine.currentPlaybackTime() < 3.0, qPrintable(QString::number(engine.currentPlaybackTime())));
    QTRY_VERIFY_WITH_TIMEOUT(picture.framesPresented() > 0, 5000);
    // No duration from playbin yet: the segments listed so far.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(engine.duration() - 6.0) < 0.5, 5000);

    writePlaylist(6, true);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(engine.duration() - 12.0) < 0.5, 60000);
    engine.stop();
}

void TestGrowingPlaylist::libvlcLengthGrows()
{
    PlaybackHttpServer server(dir_.path());
    const QUrl url = server.url(QStringLiteral("index.m3u8"));
    VideoPictureWidget picture;
    VlcEngine engine(&picture);
    VLCStreamLengthCalculator poller(url);
    engine.setRootMedia(url);
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), VlcStateTranslator::Playing, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(picture.framesPresented() > 0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(poller.streamLength(), 6.0, 5000);
    qInfo("libvlc length of the growing playlist: %lld ms, time %lld ms", engine.lengthMs(), engine.timeMs());

    writePlaylist(6, true);
    // The poller reads again 5 s later and sees the whole movie.
    QTRY_COMPARE_WITH_TIMEOUT(poller.streamLength(), 12.0, 30000);
    QVERIFY(poller.streamIsComplete());
    qInfo("libvlc length once complete: %lld ms", engine.lengthMs());
    engine.stop();
}

// The third segment is late: the movie stands still where the data it has ends, and plays on past
// that point once the segment arrives. The segment is held on the fake clock until the stall shows,
// and the stall rule's polls follow real time, so a busy machine's slow playback changes nothing.
void TestGrowingPlaylist::playbinStallsAndRecovers()
{
    writePlaylist(6, true);
    FakeClock clock;
    FakeScheduler scheduler(clock);
    PlaybackHttpServer server(dir_.path());
    const QList<QByteArray> third = growing_.entry(2).split('\n');
    const QString held = QString::fromUtf8(third[1]);
    server.holdBack(held, HeldMs);
    VideoPictureWidget picture;
    GstEngine engine(&picture);
    engine.setUrl(server.url(QStringLiteral("index.m3u8")), 0);
    engine.play();
    const auto statusIs = [&engine](int status) { return engine.playbackStatus() == status; };
    QVERIFY(scheduler.followRealTimeUntil([&] { return statusIs(GstEngine::Playing); }, HangGuardMs));
    // Without the segment the movie cannot get past the first two (4 s); a stall on the way, as a
    // busy machine may cause, ends once the movie moves on, and the stall at the gap stays.
    QVERIFY(scheduler.followRealTimeUntil(
        [&] { return statusIs(GstEngine::Stalled) && engine.currentPlaybackTime() > 3.0; }, HangGuardMs));
    QVERIFY(server.requested.contains(held));
    QVERIFY2(engine.currentPlaybackTime() <= 4.0, qPrintable(QString::number(engine.currentPlaybackTime())));
    scheduler.advance(HeldMs);
    QVERIFY2(scheduler.followRealTimeUntil(
                 [&] { return statusIs(GstEngine::Playing) && engine.currentPlaybackTime() > 4.0; }, HangGuardMs),
             qPrintable(QStringLiteral("status %1 at %2 s").arg(engine.playbackStatus()).arg(engine.currentPlaybackTime())));
    engine.stop();
}

QTEST_MAIN(TestGrowingPlaylist)
#include "tst_GrowingPlaylist.moc"
