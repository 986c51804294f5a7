#include "fixtures/GrowingPlaylist.h"
#include "player/gstreamer/GstEngine.h"
#include "player/vlc/VLCStreamLengthCalculator.h"
#include "player/VideoPictureWidget.h"
#include "player/vlc/VlcEngine.h"
#include "support/PlaybackHttpServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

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
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Playing), 15000);
    QVERIFY2(engine.currentPlaybackTime() < 3.0, qPrintable(QString::number(engine.currentPlaybackTime())));
    QTRY_VERIFY_WITH_TIMEOUT(picture.framesPresented() > 0, 5000);
    // No duration from playbin yet: the segments listed so far.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(engine.duration() - 6.0) < 0.5, 5000);

    writePlaylist(6, true);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(engine.duration() - 12.0) < 0.5, 15000);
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
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), VlcStateTranslator::Playing, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(picture.framesPresented() > 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(poller.streamLength(), 6.0, 5000);
    qInfo("libvlc length of the growing playlist: %lld ms, time %lld ms", engine.lengthMs(), engine.timeMs());

    writePlaylist(6, true);
    // The poller reads again 5 s later and sees the whole movie.
    QTRY_COMPARE_WITH_TIMEOUT(poller.streamLength(), 12.0, 10000);
    QVERIFY(poller.streamIsComplete());
    qInfo("libvlc length once complete: %lld ms", engine.lengthMs());
    engine.stop();
}

void TestGrowingPlaylist::playbinStallsAndRecovers()
{
    writePlaylist(6, true);
    PlaybackHttpServer server(dir_.path());
    // The third segment arrives long after the first two have played.
    const QList<QByteArray> third = growing_.entry(2).split('\n');
    server.holdBack(QString::fromUtf8(third[1]), 7000);
    VideoPictureWidget picture;
    GstEngine engine(&picture);
    QSignalSpy statuses(&engine, &GstEngine::playbackStatusChanged);
    engine.setUrl(server.url(QStringLiteral("index.m3u8")), 0);
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Playing), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Stalled), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Playing), 15000);
    QVERIFY(engine.currentPlaybackTime() > 4.0);
    engine.stop();
}

QTEST_MAIN(TestGrowingPlaylist)
#include "tst_GrowingPlaylist.moc"
