/*
 * Tests the platform player manager end to end: a real playbin plays HLS that ffmpeg makes once
 * per run, served over loopback, while a StatusRecorder keeps every status notification with the
 * position at that moment. Each test builds its own server and manager and calls setupWithAPLView
 * before setURL and play. It then checks the order of statuses, the alerts, the duration and the
 * picture. Timing tests create a FakeClock and FakeScheduler so the polls move only when the test
 * advances them, while playback itself runs in real time.
 */
#include "fixtures/GrowingPlaylist.h"
#include "player/gstreamer/AVMovieViewManager.h"
#include "player/gstreamer/APLPlayerView.h"
#include "player/gstreamer/GstEngine.h"
#include "player/VideoPictureWidget.h"

#include "platform/NotificationCenter.h"
#include "platform/SettingsStore.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/LogCapture.h"
#include "support/PlaybackHttpServer.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TempDataRoot.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {
// The status of the manager at each "QS_AVMovieStatusChanged" it posts, with the position then.
struct StatusRecorder
{
    // The lambda holds the manager by reference, so the recorder must be destroyed first; each
    // test declares it after the manager to get that order.
    explicit StatusRecorder(AVMovieViewManager &manager)
    {
        // The token is kept only so that the destructor can remove exactly this observer.
        token = NotificationCenter::defaultCenter().addObserverForName(
            AVMovieViewManager::StatusChangedNotification, &manager, [this, &manager](const Notification &) {
                // Status and position are both read inside the notification, so positions[i] is
                // where the movie stood when statuses[i] was posted.
                statuses.append(manager.playbackStatus());
                positions.append(manager.currentPlaybackTime());
            });
    }
    // Removing the observer here keeps a later notification from reaching a destroyed recorder.
    ~StatusRecorder() { NotificationCenter::defaultCenter().removeObserver(token); }
    // "status@position" for each change, for failure messages.
    QString describe() const
    {
        QStringList changes;
        // The two lists are always appended together, so they have the same length and one index
        // serves both.
        for (qsizetype i = 0; i < statuses.size(); ++i)
            changes.append(QStringLiteral("%1@%2").arg(statuses[i]).arg(positions[i], 0, 'f', 2));
        return changes.join(QLatin1Char(' '));
    }
    NotificationCenter::Token token;
    QList<int> statuses;
    QList<double> positions;
};

// Whether the picture shows more than one colour.
bool showsAPicture(const QImage &image)
{
    // The centre pixel is the reference colour, and every fourth pixel in both directions is
    // compared with it; an image of one colour returns false.
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}
} // namespace

// The platform player manager over real playbin playback of ffmpeg-made HLS served on loopback.
class TestAVMovieViewManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playsToTheEndAndReplays();
    void startPositionIsNotProgress();
    void failedLoadGivesOneAlert_data();
    void failedLoadGivesOneAlert();
    void slowStartThenPlaying();
    void stallThenPlayingAgain();
    void growingPlaylistPlaysFromItsStart();
    void gravityFromScalingSetting_data();
    void gravityFromScalingSetting();

private:
    // QVERIFY inside this helper returns only from the helper, so a failed write is reported but
    // the calling test runs on.
    void writePlaylist(int segments, bool complete);
    // Advances the fake clock in poll steps, letting playback run between them, until the
    // manager shows status (false after about ten seconds of real time).
    bool advanceUntil(FakeScheduler &scheduler, AVMovieViewManager &manager, int status);

    // Holds the ffmpeg output and the garbage file for the whole run; it is made once in
    // initTestCase.
    QTemporaryDir dir_;
    GrowingPlaylist growing_;
    std::unique_ptr<TempDataRoot> dataRoot_;
};

// ffmpeg makes 12 s of a 10 fps test pattern with a keyframe every 10 frames, which is one each
// second, cut into 2 s segments seg0.ts to seg5.ts; a list size of 0 keeps all six in full.m3u8.
void TestAVMovieViewManager::initTestCase()
{
    QVERIFY(dir_.isValid());
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-t", "12", "-pix_fmt", "yuv420p",
                  "-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-f", "hls", "-hls_time", "2",
                  "-hls_list_size", "0", "-hls_segment_filename", "seg%d.ts", "full.m3u8"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    QVERIFY(growing_.load(dir_.filePath(QStringLiteral("full.m3u8"))));
    QCOMPARE(growing_.segmentCount(), 6);
    // 4096 copies of one byte: a file served as a playlist that is not one, for the "not a movie"
    // row.
    QFile garbage(dir_.filePath(QStringLiteral("garbage.m3u8")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, '\x5a'));
}

// index.m3u8 is rewritten as the complete six-segment playlist before each test, because the
// growing-playlist test leaves it shorter.
void TestAVMovieViewManager::init()
{
    dataRoot_ = std::make_unique<TempDataRoot>();
    writePlaylist(6, true);
}

void TestAVMovieViewManager::cleanup()
{
    dataRoot_.reset();
}

void TestAVMovieViewManager::writePlaylist(int segments, bool complete)
{
    QVERIFY(growing_.write(dir_.filePath(QStringLiteral("index.m3u8")), segments, complete));
}

bool TestAVMovieViewManager::advanceUntil(FakeScheduler &scheduler, AVMovieViewManager &manager, int status)
{
    return scheduler.followRealTimeUntil([&] { return manager.playbackStatus() == status; });
}

void TestAVMovieViewManager::playsToTheEndAndReplays()
{
    PlaybackHttpServer server(dir_.path());
    AVMovieViewManager manager;
    manager.setupWithAPLView();
    QWidget *view = manager.playerView();
    view->resize(320, 180);
    view->show();
    StatusRecorder recorder(manager);

    // Starting 8 s into a 12 s movie leaves 4 s to play, well inside the 30 s wait for the end.
    manager.setURL(server.url(QStringLiteral("index.m3u8")), 8.0);
    // The status reads Loading as soon as the address is set, before play is called.
    QCOMPARE(manager.playbackStatus(), int(GstEngine::Loading));
    manager.play();
    QTRY_COMPARE_WITH_TIMEOUT(manager.playbackStatus(), int(GstEngine::Playing), 60000);
    QVERIFY(manager.isPlaying());
    auto *picture = static_cast<APLPlayerView *>(view)->picture();
    QTRY_VERIFY_WITH_TIMEOUT(picture->framesPresented() > 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(showsAPicture(view->grab().toImage()), 5000);
    QVERIFY(qAbs(manager.duration() - 12.0) < 0.5);
    QVERIFY(manager.playableDuration() > 0);

    QTRY_COMPARE_WITH_TIMEOUT(manager.playbackStatus(), int(GstEngine::Ended), 30000);
    QVERIFY(!manager.isPlaying());
    // Exactly three notifications: no repeated Playing while it plays, and a single Ended.
    QCOMPARE(recorder.statuses, (QList<int>{GstEngine::Loading, GstEngine::Playing, GstEngine::Ended}));
    {
        LogCapture log;
        manager.dumpLogs();
        QVERIFY(log.texts(LogFlagInfo).contains(QStringLiteral("No error log for movie")));
        QVERIFY(log.errors().isEmpty());
    }

    // The same address again loads it again and plays from the new start.
    const int playlistReads = int(server.requested.count(QStringLiteral("index.m3u8")));
    manager.setURL(server.url(QStringLiteral("index.m3u8")), 10.0);
    QCOMPARE(manager.playbackStatus(), int(GstEngine::Loading));
    manager.play();
    QTRY_COMPARE_WITH_TIMEOUT(manager.playbackStatus(), int(GstEngine::Playing), 60000);
    QVERIFY(server.requested.count(QStringLiteral("index.m3u8")) > playlistReads);
    QVERIFY(manager.currentPlaybackTime() >= 10.0);
    // mid(3) skips the three statuses of the first playback.
    QCOMPARE(recorder.statuses.mid(3), (QList<int>{GstEngine::Loading, GstEngine::Playing}));
    manager.stop();
}

// Landing on the saved position is not progress: "playing" comes only once the movie runs on
// from there, however often the position is read on the way.
void TestAVMovieViewManager::startPositionIsNotProgress()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    PlaybackHttpServer server(dir_.path());
    AVMovieViewManager manager;
    manager.setupWithAPLView();
    StatusRecorder recorder(manager);
    manager.setURL(server.url(QStringLiteral("index.m3u8")), 6.0);
    // Loaded and at the start position, but paused: still loading.
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(25); // a second of real time and four on the poll clock: proves it does not start
        scheduler.advance(100);
    }
    // The position reaches the saved start of 6.0 while paused, yet no Playing has been posted.
    QTRY_VERIFY_WITH_TIMEOUT(manager.currentPlaybackTime() >= 5.9, 30000);
    QVERIFY(recorder.statuses.count(GstEngine::Playing) == 0);
    manager.play();
    QVERIFY(advanceUntil(scheduler, manager, GstEngine::Playing));
    const int at = int(recorder.statuses.indexOf(GstEngine::Playing));
    // The position recorded with the first Playing must be past 6.5, at least half a second beyond
    // the 6.0 landing, so landing alone did not count.
    QVERIFY2(recorder.positions[at] > 6.5, qPrintable(QString::number(recorder.positions[at])));
    manager.stop();
}

void TestAVMovieViewManager::failedLoadGivesOneAlert_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // Each row gives the served file and the exact alert title and message that its failure must
    // produce.
    QTest::newRow("missing") << "missing.m3u8" << "Not Found" << "The server could not find this movie (404).";
    QTest::newRow("not a movie") << "garbage.m3u8" << "Item cannot be played"
                                 << "The contents of the resource at the specified URL are not playable.";
}

void TestAVMovieViewManager::failedLoadGivesOneAlert()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, message);
    RecordingAlertPresenter alerts;
    PlaybackHttpServer server(dir_.path());
    AVMovieViewManager manager;
    manager.setupWithAPLView();
    StatusRecorder recorder(manager);
    // No start position is given here; setURL's default is used.
    manager.setURL(server.url(name));
    manager.play();
    QTRY_COMPARE_WITH_TIMEOUT(manager.playbackStatus(), int(GstEngine::Failed), 30000);
    QTest::qWait(500); // proves that no other status follows
    // Only Loading then Failed: the failure is not followed by Ended or by another status.
    QCOMPARE(recorder.statuses, (QList<int>{GstEngine::Loading, GstEngine::Failed}));
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows[0].title, title);
    QCOMPARE(alerts.alertShows[0].message, message);
    // The alert offers the single button "Ok".
    QCOMPARE(alerts.alertShows[0].buttonTitles, QStringList{QStringLiteral("Ok")});
    QVERIFY(!manager.isPlaying());
    QCOMPARE(manager.duration(), 0.0);
    QCOMPARE(manager.playableDuration(), 0.0);
    LogCapture log;
    manager.dumpLogs();
    QVERIFY(log.errors().contains(QStringLiteral("--error event--")));
    // The error log names the address that failed.
    QVERIFY(log.errors().contains(QStringLiteral("URI ") + server.url(name).toString()));

    // Each new load that fails has its own alert.
    manager.setURL(server.url(name));
    manager.play();
    QTRY_COMPARE_WITH_TIMEOUT(alerts.alertShows.size(), 2, 30000);
    QTest::qWait(300); // proves that no third alert follows
    QCOMPARE(alerts.alertShows.size(), 2);
}

void TestAVMovieViewManager::slowStartThenPlaying()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    PlaybackHttpServer server(dir_.path());
    // The first segment is held back 25000 ms, longer than the 20000 ms after which the status
    // turns to SlowStart.
    server.holdBack(QStringLiteral("seg0.ts"), 25000);
    AVMovieViewManager manager;
    manager.setupWithAPLView();
    StatusRecorder recorder(manager);
    manager.setURL(server.url(QStringLiteral("index.m3u8")), 0);
    manager.play();
    QTRY_VERIFY_WITH_TIMEOUT(server.requested.contains(QStringLiteral("seg0.ts")), 30000);
    // Advancing 19999 ms and then 1 ms checks the SlowStart threshold to the millisecond, counted
    // from once seg0.ts has been requested.
    scheduler.advance(19999);
    QCOMPARE(manager.playbackStatus(), int(GstEngine::Loading));
    scheduler.advance(1);
    QCOMPARE(manager.playbackStatus(), int(GstEngine::SlowStart));
    // Advancing until Playing takes the fake clock past the 25000 ms hold, after which seg0.ts can
    // arrive.
    QVERIFY(advanceUntil(scheduler, manager, GstEngine::Playing));
    QCOMPARE(recorder.statuses, (QList<int>{GstEngine::Loading, GstEngine::SlowStart, GstEngine::Playing}));
    QVERIFY(manager.currentPlaybackTime() > 0.5);
    manager.stop();
}

// A segment that arrives late stalls playback; the position standing still keeps it stalled,
// and the first advance once it arrives gives "playing" again.
void TestAVMovieViewManager::stallThenPlayingAgain()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    PlaybackHttpServer server(dir_.path());
    server.holdBack(QStringLiteral("seg2.ts"), 600000);
    AVMovieViewManager manager;
    manager.setupWithAPLView();
    StatusRecorder recorder(manager);
    manager.setURL(server.url(QStringLiteral("index.m3u8")), 0);
    manager.play();
    QVERIFY(advanceUntil(scheduler, manager, GstEngine::Playing));
    // Playback runs on in real time; the polls follow the fake clock.
    QVERIFY(advanceUntil(scheduler, manager, GstEngine::Stalled));
    const double stalledAt = manager.currentPlaybackTime();
    QVERIFY2(stalledAt > 2.0 && stalledAt < 4.5, qPrintable(QString::number(stalledAt)));
    // The stall lasts a while in real time too: the movie must not run on without pictures.
    QElapsedTimer stalled;
    stalled.start();
    // About 80 rounds of 50 ms of real time, each advancing the poll clock by one poll step.
    while (stalled.elapsed() < 4000) {
        QTest::qWait(50); // proves that the stall lasts in real time while the poll clock ticks
        scheduler.advance(GstEngine::positionPollMs);
    }
    QCOMPARE(manager.playbackStatus(), int(GstEngine::Stalled));
    // The position moves less than 0.1 s during the stall.
    QVERIFY2(std::abs(manager.currentPlaybackTime() - stalledAt) < 0.1, qPrintable(QString::number(manager.currentPlaybackTime())));
    // Advancing by the full 600000 ms hold lets seg2.ts be served.
    scheduler.advance(600000);
    QVERIFY(advanceUntil(scheduler, manager, GstEngine::Playing));
    // It plays on from where it stood, not from 4 s further on.
    QVERIFY2(manager.currentPlaybackTime() > stalledAt + 0.5 && manager.currentPlaybackTime() < stalledAt + 2.5,
             qPrintable(QString::number(manager.currentPlaybackTime())));
    QVERIFY2(recorder.statuses == (QList<int>{GstEngine::Loading, GstEngine::Playing, GstEngine::Stalled, GstEngine::Playing}),
             qPrintable(recorder.describe()));
    manager.stop();
}

void TestAVMovieViewManager::growingPlaylistPlaysFromItsStart()
{
    // Three segments, with the playlist left open: the duration reads 6 s (3 × 2 s), then 10 s at
    // five segments and 12 s at six, when the playlist is complete and the movie can end.
    writePlaylist(3, false);
    PlaybackHttpServer server(dir_.path());
    AVMovieViewManager manager;
    manager.setupWithAPLView();
    manager.setURL(server.url(QStringLiteral("index.m3u8")), 0);
    manager.play();
    QTRY_COMPARE_WITH_TIMEOUT(manager.playbackStatus(), int(GstEngine::Playing), 60000);
    // Under 3 s shows playback began near the playlist's start and not near its end.
    QVERIFY2(manager.currentPlaybackTime() < 3.0, qPrintable(QString::number(manager.currentPlaybackTime())));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(manager.duration() - 6.0) < 0.5, 5000);
    writePlaylist(5, false);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(manager.duration() - 10.0) < 0.5, 60000);
    writePlaylist(6, true);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(manager.duration() - 12.0) < 0.5, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(manager.playbackStatus(), int(GstEngine::Ended), 60000);
    manager.stop();
}

void TestAVMovieViewManager::gravityFromScalingSetting_data()
{
    QTest::addColumn<QVariant>("mode");
    QTest::addColumn<QString>("gravity");
    QTest::addColumn<bool>("fill");
    // Unset, 0, 1 and any unknown value such as 7 all give ResizeAspect; only 2 gives
    // ResizeAspectFill with fill, and only 3 gives Resize.
    QTest::newRow("unset") << QVariant() << APLPlayerView::ResizeAspect << false;
    QTest::newRow("none") << QVariant(qint64(0)) << APLPlayerView::ResizeAspect << false;
    QTest::newRow("fit") << QVariant(qint64(1)) << APLPlayerView::ResizeAspect << false;
    QTest::newRow("fill") << QVariant(qint64(2)) << APLPlayerView::ResizeAspectFill << true;
    QTest::newRow("stretch") << QVariant(qint64(3)) << APLPlayerView::Resize << false;
    QTest::newRow("unknown") << QVariant(qint64(7)) << APLPlayerView::ResizeAspect << false;
}

void TestAVMovieViewManager::gravityFromScalingSetting()
{
    QFETCH(QVariant, mode);
    QFETCH(QString, gravity);
    QFETCH(bool, fill);
    // The unset row writes nothing, so the manager meets no stored value.
    if (mode.isValid())
        SettingsStore::standard().setObject(mode, QStringLiteral("QSAspectRatio"));
    AVMovieViewManager manager;
    manager.setupWithAPLView();
    QCOMPARE(manager.videoGravity(), gravity);
    auto *view = static_cast<APLPlayerView *>(manager.playerView());
    QCOMPARE(view->picture()->fill(), fill);
    view->show();
    view->resize(400, 100);
    // Only Resize sets the picture's aspect ratio, to the view's size of 400 by 100; every other
    // gravity leaves it empty.
    QCOMPARE(view->picture()->aspectRatio(), gravity == APLPlayerView::Resize ? QStringLiteral("400:100") : QString());
    // The setting is removed so that the next row starts from nothing stored.
    SettingsStore::standard().removeObject(QStringLiteral("QSAspectRatio"));
}

QTEST_MAIN(TestAVMovieViewManager)
#include "tst_AVMovieViewManager.moc"
