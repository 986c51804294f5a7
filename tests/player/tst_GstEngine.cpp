#include "player/gstreamer/GstEngine.h"
#include "player/VideoPictureWidget.h"

#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/LocalHttpServer.h"
#include "support/PlaybackSpeed.h"
#include "support/StandingStill.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Real playback through playbin of a short, audio-free HLS clip made by ffmpeg.
class TestGstEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playsSeeksAndEnds();
    void pauseAndRate();
    void missingFileFailsOnce();
    void startPositionIsNotProgress();
    void positionIsWhereTheMovieGoes();
    void slowStartAfterTwentySeconds();
    void loopStartsAgain();

private:
    QTemporaryDir dir_;
    QUrl playlist_;
};

void TestGstEngine::initTestCase()
{
    QVERIFY(dir_.isValid());
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-t", "6", "-pix_fmt", "yuv420p",
                  "-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-f", "hls", "-hls_time", "2",
                  "-hls_list_size", "0", "index.m3u8"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    playlist_ = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("index.m3u8")));
}

void TestGstEngine::playsSeeksAndEnds()
{
    VideoPictureWidget picture;
    GstEngine engine(&picture);
    QSignalSpy statuses(&engine, &GstEngine::playbackStatusChanged);
    engine.setUrl(playlist_, 0);
    QCOMPARE(engine.playbackStatus(), int(GstEngine::Loading));
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Playing), 60000);

    QTRY_VERIFY_WITH_TIMEOUT(picture.framesPresented() > 2, 5000);
    const QImage frame = picture.currentFrame();
    QCOMPARE(frame.size(), QSize(160, 90));
    QVERIFY(frame.pixel(10, 10) != frame.pixel(150, 10));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(engine.duration() - 6.0) < 0.5, 5000);

    engine.seek(4.0);
    QTRY_VERIFY_WITH_TIMEOUT(engine.currentPlaybackTime() >= 4.0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Ended), 30000);
    QVERIFY(!engine.isPlaying());
    QList<int> seen;
    for (const QList<QVariant> &args : statuses)
        seen.append(args.first().toInt());
    QCOMPARE(seen, (QList<int>{GstEngine::Loading, GstEngine::Playing, GstEngine::Ended}));

    // The same address again is a new load; stopping it cancels the load.
    engine.setUrl(playlist_, 0);
    QCOMPARE(engine.playbackStatus(), int(GstEngine::Loading));
    engine.stop();
    QCOMPARE(engine.playbackStatus(), int(GstEngine::None));
    QVERIFY(!engine.isPlaying());
}

void TestGstEngine::pauseAndRate()
{
    VideoPictureWidget picture;
    GstEngine engine(&picture);
    engine.setUrl(playlist_, 0);
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Playing), 60000);
    engine.pause();
    QVERIFY(!engine.isPlaying());
    // The pause has taken hold once the position has stood still for a while; it stays so.
    const std::optional<double> pausedAt =
        StandingStill::waitFor([&engine] { return engine.currentPlaybackTime(); }, 200, 5000);
    QVERIFY(pausedAt);
    QTest::qWait(500); // proves that the position does not move
    QVERIFY(qAbs(engine.currentPlaybackTime() - *pausedAt) < 0.05);

    engine.setRate(2.0f);
    QCOMPARE(engine.rate(), 2.0f);
    engine.play();
    QVERIFY(engine.isPlaying());
    // Twice as fast: well over a second of movie in a second of real time.
    const std::optional<double> speed =
        PlaybackSpeed::measure([&engine] { return engine.currentPlaybackTime(); }, 1.0, 15000);
    QVERIFY2(speed, qPrintable(QString::number(engine.currentPlaybackTime())));
    QVERIFY2(*speed > 1.4, qPrintable(QString::number(*speed)));
    engine.setRate(0);
    QCOMPARE(engine.rate(), 2.0f);
}

void TestGstEngine::missingFileFailsOnce()
{
    VideoPictureWidget picture;
    GstEngine engine(&picture);
    QSignalSpy failures(&engine, &GstEngine::failed);
    engine.setUrl(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("missing.m3u8"))), 0);
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Failed), 30000);
    QTest::qWait(300); // proves that no second failure follows
    QCOMPARE(failures.count(), 1);
    QVERIFY(!failures.first().first().toString().isEmpty());
    QCOMPARE(engine.duration(), 0.0);
    QVERIFY(!engine.isPlaying());
}

void TestGstEngine::startPositionIsNotProgress()
{
    VideoPictureWidget picture;
    GstEngine engine(&picture);
    engine.setUrl(playlist_, 3.0);
    // Loaded and sought to the start position, but not playing: still loading.
    QTRY_VERIFY_WITH_TIMEOUT(engine.currentPlaybackTime() >= 2.9, 30000);
    QTest::qWait(1200); // proves that it stays loading
    QCOMPARE(engine.playbackStatus(), int(GstEngine::Loading));
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Playing), 30000);
    QVERIFY(engine.currentPlaybackTime() >= 3.5);
}

// playbin answers no position (or the one it left) until a seek has settled: the position read
// then, which is the place kept when the player is left, is where the movie goes. A seek asked
// while the movie loads is where it starts.
void TestGstEngine::positionIsWhereTheMovieGoes()
{
    VideoPictureWidget picture;
    GstEngine engine(&picture);
    engine.setUrl(playlist_, 2.0);
    QCOMPARE(engine.currentPlaybackTime(), 2.0);
    engine.seek(3.0);
    QCOMPARE(engine.currentPlaybackTime(), 3.0);
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Playing), 60000);
    QVERIFY2(engine.currentPlaybackTime() >= 3.0, qPrintable(QString::number(engine.currentPlaybackTime())));

    engine.seek(1.0);
    QCOMPARE(engine.currentPlaybackTime(), 1.0);
    // Read on every turn of the event loop until it plays on from there: never back to 0, never
    // the place it left.
    QList<double> read;
    QDeadlineTimer guard(15000);
    while (!guard.hasExpired() && (read.isEmpty() || read.last() < 1.5)) {
        QTest::qWait(5);
        read.append(engine.currentPlaybackTime());
    }
    QVERIFY2(!read.isEmpty() && read.last() >= 1.5, "the movie did not play on after the seek");
    for (const double seconds : read)
        QVERIFY2(seconds >= 0.95 && seconds < 2.5, qPrintable(QString::number(seconds)));
    engine.stop();
    QCOMPARE(engine.currentPlaybackTime(), 0.0);
}

void TestGstEngine::slowStartAfterTwentySeconds()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    // A server that takes the request and never answers.
    LocalHttpServer silent;
    silent.setReply({200, {}, {}, LocalHttpServer::Reply::Hold});
    VideoPictureWidget picture;
    GstEngine engine(&picture);
    QSignalSpy statuses(&engine, &GstEngine::playbackStatusChanged);
    engine.setUrl(silent.url(QStringLiteral("/index.m3u8")), 1.0);
    engine.play();
    QTRY_VERIFY_WITH_TIMEOUT(!silent.held.isEmpty(), 5000);
    scheduler.advance(19999);
    QCOMPARE(engine.playbackStatus(), int(GstEngine::Loading));
    scheduler.advance(1);
    QCOMPARE(engine.playbackStatus(), int(GstEngine::SlowStart));
    scheduler.advance(30000);
    QCOMPARE(engine.playbackStatus(), int(GstEngine::SlowStart));
    QCOMPARE(statuses.count(), 2);
    engine.stop();
    QCOMPARE(engine.playbackStatus(), int(GstEngine::None));
}

void TestGstEngine::loopStartsAgain()
{
    VideoPictureWidget picture;
    GstEngine engine(&picture);
    engine.setLoop(true);
    engine.setUrl(playlist_, 4.0);
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.playbackStatus(), int(GstEngine::Playing), 60000);
    // At the end it goes back to the start and stays "playing".
    QTRY_VERIFY_WITH_TIMEOUT(engine.currentPlaybackTime() < 2.0, 30000);
    QCOMPARE(engine.playbackStatus(), int(GstEngine::Playing));
    QVERIFY(engine.isPlaying());
    engine.stop();
}

QTEST_MAIN(TestGstEngine)
#include "tst_GstEngine.moc"
