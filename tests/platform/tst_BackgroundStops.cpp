#include "platform/BackgroundStops.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/SelfAsChild.h"

#include "platform/ProcessTeardown.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {
const char *ChildArgument = "--stop-at-the-end";

// The child: a take-down that hands a stop over when the application object goes, after the
// stops have been joined for the last time.
int stopAtTheEnd(int argc, char **argv)
{
    {
        QCoreApplication app(argc, argv);
        ProcessTeardown::add([] {
            BackgroundStops::sharedInstance().run(QStringLiteral("late"), [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a stop that takes a while
                std::puts("stopped");
            });
        });
        // Made after the take-down was listed: the end joins the stops before it runs the take-downs.
        BackgroundStops::sharedInstance();
        std::puts("application going");
    }
    std::puts("application gone");
    std::fflush(stdout);
    return BackgroundStops::sharedInstance().pendingCount();
}
} // namespace

// Stops that block until the test lets them go, as an engine's stop waits for its peer.
class TestBackgroundStops : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stopsEndingTogetherRunTheWorkAfterThemOnceOrTwice_data();
    void stopsEndingTogetherRunTheWorkAfterThemOnceOrTwice();
    void onlyStopsThatAskForItRunTheWork();
    void aStopBlocksNeitherTheCallerNorOtherStops();
    void theEndKeepsTheRunLoopGoingUntilEveryStopIsDone();
    void theEndGivesUpOnAStopAtItsLimit();
    void aStopHandedOverAfterTheEndRunsAtOnce();
};

// The work after stops (the program hands the heaps' free pages back there) holds locks every
// thread needs: stops ending together run it one at a time, and once or twice in all, not once
// each. The first run is held until every other stop has ended, as a long one would be.
void TestBackgroundStops::stopsEndingTogetherRunTheWorkAfterThemOnceOrTwice_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expectedRuns");
    QTest::newRow("one stop") << 1 << 1;
    QTest::newRow("32 stops") << 32 << 2;
}

void TestBackgroundStops::stopsEndingTogetherRunTheWorkAfterThemOnceOrTwice()
{
    QFETCH(int, count);
    QFETCH(int, expectedRuns);
    BackgroundStops &stops = BackgroundStops::sharedInstance();
    std::atomic<int> runs{0};
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    QSemaphore firstRunStarted;
    QSemaphore firstRunGoesOn;
    stops.setAfterStops([&] {
        const int now = ++running;
        for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
        }
        if (++runs == 1) {
            firstRunStarted.release();
            firstRunGoesOn.acquire();
        }
        --running;
    });
    QSemaphore started;
    QSemaphore release;
    QSemaphore ended;
    // Whatever happens, nothing is left waiting on what this function holds.
    const auto cleanUp = qScopeGuard([&] {
        release.release(count);
        firstRunGoesOn.release();
        stops.finishAll(30000);
        stops.setAfterStops(nullptr);
    });
    for (int i = 0; i < count; ++i) {
        stops.run(
            QStringLiteral("stop %1").arg(i),
            [&] {
                started.release();
                release.acquire();
                ended.release();
            },
            BackgroundStops::Then::RunAfterStopsWork);
    }
    QVERIFY(started.tryAcquire(count, 30000));
    release.release(count);
    QVERIFY(firstRunStarted.tryAcquire(1, 30000));
    // Every other stop has ended and been joined while the first run still went on.
    QTRY_COMPARE_WITH_TIMEOUT(stops.pendingCount(), 1, 30000);
    firstRunGoesOn.release();
    QTRY_COMPARE_WITH_TIMEOUT(stops.pendingCount(), 0, 30000);
    QCOMPARE(ended.available(), count);
    QCOMPARE(runs.load(), expectedRuns);
    QCOMPARE(mostAtOnce.load(), 1);
}

// The platform player's stop and the server's keep the heap's free pages; libvlc's hands them back.
void TestBackgroundStops::onlyStopsThatAskForItRunTheWork()
{
    BackgroundStops &stops = BackgroundStops::sharedInstance();
    std::atomic<int> runs{0};
    stops.setAfterStops([&runs] { ++runs; });
    const auto cleanUp = qScopeGuard([&stops] {
        stops.finishAll(30000);
        stops.setAfterStops(nullptr);
    });
    std::atomic<bool> plainStopped{false};
    stops.run(QStringLiteral("plain"), [&plainStopped] { plainStopped = true; });
    QTRY_COMPARE_WITH_TIMEOUT(stops.pendingCount(), 0, 30000);
    QVERIFY(plainStopped);
    QCOMPARE(runs.load(), 0);
    stops.run(QStringLiteral("asking"), [] {}, BackgroundStops::Then::RunAfterStopsWork);
    QTRY_COMPARE_WITH_TIMEOUT(stops.pendingCount(), 0, 30000);
    QCOMPARE(runs.load(), 1);
}

void TestBackgroundStops::aStopBlocksNeitherTheCallerNorOtherStops()
{
    BackgroundStops &stops = BackgroundStops::sharedInstance();
    QCOMPARE(stops.pendingCount(), 0);
    QSemaphore release;
    QSemaphore quickDone;
    stops.run(QStringLiteral("held"), [&release] { release.acquire(); });
    stops.run(QStringLiteral("quick"), [&quickDone] { quickDone.release(); });
    // The quick one finishes and is joined while the held one still waits.
    QTRY_COMPARE_WITH_TIMEOUT(stops.pendingCount(), 1, 30000);
    QCOMPARE(quickDone.available(), 1);
    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(stops.pendingCount(), 0, 30000);
}

void TestBackgroundStops::theEndKeepsTheRunLoopGoingUntilEveryStopIsDone()
{
    BackgroundStops &stops = BackgroundStops::sharedInstance();
    QSemaphore release;
    bool finished = false;
    stops.run(QStringLiteral("held"), [&release, &finished] {
        release.acquire();
        finished = true;
    });
    // Only an event handled during the wait lets the stop go.
    bool handledWhileWaiting = false;
    QObject scope;
    QMetaObject::invokeMethod(
        &scope,
        [&] {
            handledWhileWaiting = stops.pendingCount() == 1;
            release.release();
        },
        Qt::QueuedConnection);
    QVERIFY(stops.finishAll(60000));
    QVERIFY(handledWhileWaiting);
    QVERIFY(finished);
    QCOMPARE(stops.pendingCount(), 0);
    // Nothing left: the end returns at once.
    QVERIFY(stops.finishAll(0));
}

void TestBackgroundStops::theEndGivesUpOnAStopAtItsLimit()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    BackgroundStops &stops = BackgroundStops::sharedInstance();
    // Outlives the test function: the stop left behind still waits on it.
    static QSemaphore release;
    stops.run(QStringLiteral("never answered"), [] { release.acquire(); });
    QObject scope;
    QMetaObject::invokeMethod(&scope, [&scheduler] { scheduler.advance(BackgroundStops::ExitLimitMs); },
                              Qt::QueuedConnection);
    QVERIFY(!stops.finishAll(BackgroundStops::ExitLimitMs));
    // Left to the end of the process: no longer counted, no longer waited for.
    QCOMPARE(stops.pendingCount(), 0);
    release.release();
}

void TestBackgroundStops::aStopHandedOverAfterTheEndRunsAtOnce()
{
    const SelfAsChild::Run child = SelfAsChild::run({QString::fromLatin1(ChildArgument)});
    QVERIFY2(child.failure.isEmpty(), qPrintable(child.failure));
    QCOMPARE(child.lines, (QStringList{"application going", "stopped", "application gone"}));
}

int main(int argc, char *argv[])
{
    return SelfAsChild::main<TestBackgroundStops>(argc, argv, ChildArgument, stopAtTheEnd);
}
#include "tst_BackgroundStops.moc"
