#include "fixtures/MediaMaker.h"
#include "foundation/QSGroupUserDefaults.h"
#include "platform/AppLifecycle.h"
#include "platform/AppLifecycleDelegate.h"
#include "platform/BackgroundStops.h"
#include "platform/SettingsStore.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/BaseMovieViewController.h"
#include "player/VideoPictureWidget.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/vlc/VLCMovieViewController.h"
#include "support/PlaybackHttpServer.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingPlayableMovie.h"
#include "support/RecordingPlayerHost.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {
// Turns a main thread that does not come back into a failure that says so, rather than a test that
// hangs until its runner gives up. A guard against a hang only: nothing here takes that long.
class Watchdog
{
public:
    explicit Watchdog(const char *what)
        : thread_([this, what] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!changed_.wait_for(lock, std::chrono::seconds(90), [this] { return disarmed_; }))
                qFatal("the main thread is still blocked after %s", what);
        })
    {
    }
    ~Watchdog()
    {
        disarm();
        thread_.join();
    }
    void disarm()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        disarmed_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool disarmed_ = false;
    std::thread thread_;
};

// The application's life cycle needs a delegate; these tests only watch what the player does.
class SilentDelegate final : public AppLifecycleDelegate
{
public:
    void willResignActive() override {}
    void didEnterBackground() override {}
    void willEnterForeground() override {}
    void didBecomeActive() override {}
    void willTerminate() override {}
};

enum class Way { Done, Escape, Quit };

// The threads of this process now.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
} // namespace

Q_DECLARE_METATYPE(Way)

// Leaving the player while its helper holds back a segment: libvlc's stop waits for that segment,
// and so would the window if the stop ran on it. The segment comes from a server on the main
// thread, as a helper's reply reaches the application there: a main thread blocked in the stop
// would never see it, and neither would the test.
class TestPlayerLeavesAtOnce : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void leavingWhileASegmentIsHeld_data();
    void leavingWhileASegmentIsHeld();

private:
    std::unique_ptr<BaseMovieViewController> makeScreen(bool vlc);
    void show(BaseMovieViewController *screen, const std::shared_ptr<RecordingPlayableMovie> &movie);
    // Controls hidden after a while come back with a tap, as they do for a person.
    void revealDone(BaseMovieViewController *screen);

    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingPlayerHost> host_;
    std::unique_ptr<RecordingAlertPresenter> alerts_;
};

void TestPlayerLeavesAtOnce::initTestCase()
{
    QVERIFY(dir_.isValid());
    QString error;
    QVERIFY2(MediaMaker::makeHls(dir_.path(), QStringLiteral("held"), 12, 160, 90, &error), qPrintable(error));
    // Long enough to play on through everything the test does meanwhile.
    QVERIFY2(MediaMaker::makeHls(dir_.path(), QStringLiteral("next"), 60, 160, 90, &error), qPrintable(error));
}

void TestPlayerLeavesAtOnce::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    host_ = std::make_unique<RecordingPlayerHost>();
    alerts_ = std::make_unique<RecordingAlertPresenter>();
    // Leaving the player takes it off screen, as the shell does.
    host_->onPop = [](Screen *screen) {
        screen->beginAppearanceTransition(false, true);
        screen->endAppearanceTransition();
    };
}

void TestPlayerLeavesAtOnce::cleanup()
{
    alerts_.reset();
    host_.reset();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

std::unique_ptr<BaseMovieViewController> TestPlayerLeavesAtOnce::makeScreen(bool vlc)
{
    std::unique_ptr<BaseMovieViewController> screen;
    if (vlc)
        screen = std::make_unique<VLCMovieViewController>();
    else
        screen = std::make_unique<AVMovieViewController>();
    screen->view()->resize(480, 320);
    return screen;
}

void TestPlayerLeavesAtOnce::show(BaseMovieViewController *screen, const std::shared_ptr<RecordingPlayableMovie> &movie)
{
    screen->setMovieToPlay(movie);
    screen->view()->show();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
}

void TestPlayerLeavesAtOnce::revealDone(BaseMovieViewController *screen)
{
    auto *done = screen->view()->findChild<QAbstractButton *>(QStringLiteral("DoneButton.png"));
    QVERIFY(done);
    // In front first, so that the click that follows lands at once (the controls hide again after
    // a while).
    screen->view()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen->view()));
    if (!done->isVisible())
        QVERIFY(UserDriver::click(screen->helper()->controlView()));
    QTRY_VERIFY_WITH_TIMEOUT(done->isVisible(), 30000);
}

void TestPlayerLeavesAtOnce::leavingWhileASegmentIsHeld_data()
{
    QTest::addColumn<bool>("vlc");
    QTest::addColumn<Way>("way");
    QTest::newRow("libvlc, Done") << true << Way::Done;
    QTest::newRow("libvlc, Escape") << true << Way::Escape;
    QTest::newRow("libvlc, quitting") << true << Way::Quit;
    QTest::newRow("platform, Done") << false << Way::Done;
    QTest::newRow("platform, Escape") << false << Way::Escape;
    QTest::newRow("platform, quitting") << false << Way::Quit;
}

// The window's run loop goes on at once, while the segment is still held; the next movie plays
// meanwhile; nothing of the stopped engine reaches the screen; once the hold ends, the engine's
// stop finishes and its thread is joined.
void TestPlayerLeavesAtOnce::leavingWhileASegmentIsHeld()
{
    QFETCH(bool, vlc);
    QFETCH(Way, way);
    auto server = std::make_unique<PlaybackHttpServer>(dir_.path());
    // Held for longer than any test runs: the hold ends when the server goes.
    server->holdBack(QStringLiteral("held2.ts"), 3600 * 1000);
    std::unique_ptr<BaseMovieViewController> screen = makeScreen(vlc);
    // Quitting is the application's: its life cycle follows the player's window.
    SilentDelegate delegate;
    std::optional<AppLifecycle> lifecycle;
    if (way == Way::Quit) {
        lifecycle.emplace(delegate);
        lifecycle->watch(screen->view());
        lifecycle->activate();
    }

    auto movie = std::make_shared<RecordingPlayableMovie>(server->url(QStringLiteral("held.m3u8")), QStringLiteral("Held"));
    show(screen.get(), movie);
    BaseMovieAdaptor *adaptor = screen->helper()->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(server->requested.contains(QStringLiteral("held2.ts")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 1, 30000);
    if (way == Way::Done)
        revealDone(screen.get());
    if (QTest::currentTestFailed())
        return;
    const int stopsBefore = BackgroundStops::sharedInstance().pendingCount();
    // The movie's own threads are among these; they are gone once its engine has stopped.
    const int threadsPlaying = threadCount();

    bool handled = false;
    {
        Watchdog watchdog("leaving the player");
        QObject scope;
        QMetaObject::invokeMethod(
            &scope,
            [&] {
                handled = true;
                watchdog.disarm();
            },
            Qt::QueuedConnection);
        switch (way) {
        case Way::Done:
            QVERIFY(UserDriver::click(screen->view()->findChild<QAbstractButton *>(QStringLiteral("DoneButton.png"))));
            break;
        case Way::Escape:
            QTest::keyClick(screen->helper()->controlView(), Qt::Key_Escape);
            break;
        case Way::Quit:
            // The window's close quits the application.
            screen->view()->close();
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(handled, 60000);
    }
    QVERIFY(!adaptor->isPlaying());
    if (way == Way::Quit) {
        // The place is kept; the movie is not over and the player stays where it was.
        QVERIFY(lifecycle->terminated());
        QCOMPARE(movie->saves.size(), 1);
        QCOMPARE(movie->ends, 0);
        QVERIFY(host_->pops.isEmpty());
    } else {
        QCOMPARE(host_->pops.size(), 1);
        QCOMPARE(movie->ends, 1);
        QCOMPARE(movie->saves.size(), 1);
        QVERIFY(!screen->isAppeared());
    }
    // libvlc's stop is still waiting for the segment.
    if (vlc)
        QCOMPARE(BackgroundStops::sharedInstance().pendingCount(), stopsBefore + 1);

    if (way == Way::Quit) {
        // The program's last step: the run loop goes on while the engine lets go. The hold ends
        // from within it.
        bool holdEnded = false;
        QObject scope;
        QMetaObject::invokeMethod(
            &scope,
            [&] {
                server.reset();
                holdEnded = true;
            },
            Qt::QueuedConnection);
        QVERIFY(BackgroundStops::sharedInstance().finishAll(60000));
        QCOMPARE(BackgroundStops::sharedInstance().pendingCount(), 0);
        // libvlc's stop could only finish once the hold had ended, inside that last step.
        if (vlc)
            QVERIFY(holdEnded);
        QTRY_VERIFY(holdEnded);
        QTRY_VERIFY_WITH_TIMEOUT(threadCount() < threadsPlaying, 30000);
        return;
    }

    // The next movie starts and plays while the first engine is still stopping.
    PlaybackHttpServer nextServer(dir_.path());
    auto next = std::make_shared<RecordingPlayableMovie>(nextServer.url(QStringLiteral("next.m3u8")), QStringLiteral("Next"));
    show(screen.get(), next);
    adaptor = screen->helper()->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 2, 30000);
    if (vlc)
        QVERIFY(BackgroundStops::sharedInstance().pendingCount() >= stopsBefore + 1);

    // The hold ends: the first engine finishes its stop and its thread is joined. What it said on
    // the way out reaches neither screen nor movie: the next movie plays on, nothing more ended.
    server.reset();
    QTRY_COMPARE_WITH_TIMEOUT(BackgroundStops::sharedInstance().pendingCount(), 0, 60000);
    const double playing = adaptor->currentPlaybackTime();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() > playing, 30000);
    QCOMPARE(host_->pops.size(), 1);
    QCOMPARE(movie->ends, 1);
    QCOMPARE(next->ends, 0);
    QVERIFY(screen->isAppeared());

    // Leaving the next movie, whose helper answers, finishes its stop as well.
    QTest::keyClick(screen->helper()->controlView(), Qt::Key_Escape);
    QCOMPARE(host_->pops.size(), 2);
    QCOMPARE(next->ends, 1);
    QTRY_COMPARE_WITH_TIMEOUT(BackgroundStops::sharedInstance().pendingCount(), 0, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(threadCount() < threadsPlaying, 30000);
}

QTEST_MAIN(TestPlayerLeavesAtOnce)
#include "tst_PlayerLeavesAtOnce.moc"
