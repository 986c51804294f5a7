/*
 * Tests two timer wrappers: NSTimerQSBlockTimer, which runs a closure once or repeatedly, and
 * QSWeakTimer, which makes a call only while its QObject target still exists. Except for the first
 * test, each one drives time with a FakeScheduler on a FakeClock, advancing it in milliseconds and
 * counting runs. scheduler.pendingCount shows whether an invalidated or released timer left
 * anything scheduled. Several tests create, invalidate or release a timer on a worker thread and
 * check that the effect lands on the main thread.
 */
#include "foundation/NSTimerQSBlockTimer.h"
#include "foundation/QSWeakTimer.h"
#include "support/FakeScheduler.h"

#include <QAtomicInt>
#include <QTest>
#include <QThread>
#include <memory>

class TestBlockTimers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closureTimerMadeOnBackgroundFiresOnMain();
    void repeatingTimerRunsUntilInvalidated();
    void oneShotRunsOnceAndLetsItsClosureGo();
    void timerKeepsRunningWithoutItsHolder();
    void invalidateFromItsOwnClosure();
    void invalidateOnMainThreadFromBackground();
    void weakTimerCallsLiveTarget();
    void weakTimerWithReleasedTargetFiresWithoutEffect();
    void releasingWeakTimerStopsIt();
    void weakTimerReleasedFromItsOwnCall();
    void reschedulingReplacesTheRunningTimer();
};

void TestBlockTimers::closureTimerMadeOnBackgroundFiresOnMain()
{
    QAtomicInt runs;
    QThread *ranOn = nullptr;
    std::shared_ptr<NSTimerQSBlockTimer> timer;
    // The timer is made on a worker thread that ends right after; its closure must still run, on
    // the main thread.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        timer = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(
            0.01,
            [&] {
                ranOn = QThread::currentThread();
                runs.ref();
            },
            false);
    }));
    worker->start();
    QVERIFY(worker->wait(5000));
    // QTRY_COMPARE spins the main event loop, which is where the closure is expected to run, until
    // the single run is seen.
    QTRY_COMPARE(runs.loadRelaxed(), 1);
    QCOMPARE(ranOn, QThread::currentThread());
    // A one-shot timer becomes invalid once it has fired.
    QVERIFY(!timer->isValid());
}

void TestBlockTimers::repeatingTimerRunsUntilInvalidated()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    int runs = 0;
    const auto timer = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(0.5, [&] { ++runs; }, true);
    // The interval is 500 ms, so 499 ms is just short of the first run.
    scheduler.advance(499);
    QCOMPARE(runs, 0);
    // Clock now at 2000 ms: runs at 500, 1000, 1500 and 2000, four in all.
    scheduler.advance(1501);
    QCOMPARE(runs, 4);
    QVERIFY(timer->isValid());
    timer->invalidate();
    timer->invalidate(); // harmless
    QVERIFY(!timer->isValid());
    scheduler.advance(5000);
    QCOMPARE(runs, 4);
    // An invalidated repeating timer leaves nothing scheduled.
    QCOMPARE(scheduler.pendingCount(), 0);
}

void TestBlockTimers::oneShotRunsOnceAndLetsItsClosureGo()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    int runs = 0;
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    const auto timer = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(
        2.0, [&runs, captured] { ++runs; }, false);
    // After this reset the timer's closure holds the only reference to the shared int.
    captured.reset();
    // Ten seconds would cover five intervals of two seconds, but a one-shot timer runs once.
    scheduler.advance(10000);
    QCOMPARE(runs, 1);
    QVERIFY(!timer->isValid());
    QVERIFY(watch.expired()); // the ended timer no longer holds what its closure referred to
    QCOMPARE(scheduler.pendingCount(), 0);
}

void TestBlockTimers::timerKeepsRunningWithoutItsHolder()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    int runs = 0;
    // Only a weak pointer is kept; the scheduler keeps the repeating timer alive on its own.
    std::weak_ptr<NSTimerQSBlockTimer> weak =
        NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(1.0, [&] { ++runs; }, true);
    // 3000 ms at one run per 1000 ms gives three runs.
    scheduler.advance(3000);
    QCOMPARE(runs, 3);
    const auto timer = weak.lock();
    QVERIFY(timer);
    timer->invalidate();
    scheduler.advance(3000);
    QCOMPARE(runs, 3);
}

void TestBlockTimers::invalidateFromItsOwnClosure()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    int runs = 0;
    std::shared_ptr<NSTimerQSBlockTimer> timer;
    // The shared pointer is assigned before the first run at 100 ms, so the closure can reach its
    // own timer through the captured reference.
    timer = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(
        0.1,
        [&] {
            if (++runs == 3)
                timer->invalidate();
        },
        true);
    // A full second would allow ten runs at 100 ms, but the closure stops the timer on its third.
    scheduler.advance(1000);
    QCOMPARE(runs, 3);
    QCOMPARE(scheduler.pendingCount(), 0);
}

void TestBlockTimers::invalidateOnMainThreadFromBackground()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    int runs = 0;
    const auto timer = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(1.0, [&] { ++runs; }, true);
    // One run at 1000 ms before the invalidation.
    scheduler.advance(1000);
    std::unique_ptr<QThread> worker(QThread::create([&] { timer->invalidateOnMainThread(); }));
    worker->start();
    // invalidateOnMainThread called from the worker returns only after the main loop handles it,
    // so QTRY_VERIFY keeps pumping the main loop until the worker ends.
    QTRY_VERIFY(worker->isFinished()); // it waits for the main loop
    QVERIFY(!timer->isValid());
    scheduler.advance(5000);
    // Only the run before the invalidation is counted.
    QCOMPARE(runs, 1);
}

namespace {
// Records how often it was called and the userInfo of the timer that called it.
class Target : public QObject
{
public:
    int ticks = 0;
    QVariant lastUserInfo;
    void tick(QSWeakTimer &timer)
    {
        ++ticks;
        lastUserInfo = timer.userInfo();
    }
};
} // namespace

void TestBlockTimers::weakTimerCallsLiveTarget()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    Target target;
    QSWeakTimer *fired = nullptr;
    // The target is given separately from the closure so the timer can tell whether it still
    // exists; the closure receives the timer itself.
    auto timer = QSWeakTimer::scheduledTimerWithTimeInterval(
        0.5,
        &target,
        [&target, &fired](QSWeakTimer &t) {
            fired = &t;
            target.tick(t);
        },
        QVariantMap{{"k", 1}},
        true);
    QCOMPARE(timer->target(), &target);
    // 1500 ms at a 500 ms interval gives three ticks.
    scheduler.advance(1500);
    QCOMPARE(target.ticks, 3);
    // The reference handed to the closure is the same object the unique pointer owns.
    QCOMPARE(fired, timer.get());
    QCOMPARE(target.lastUserInfo, QVariant(QVariantMap{{"k", 1}}));

    // Clock moves from 1500 to 2500 ms: the repeating timer ticks at 2000 and 2500, and this
    // one-shot ticks once at 1700.
    auto once = QSWeakTimer::scheduledTimerWithTimeInterval(
        0.2, &target, [&target](QSWeakTimer &t) { target.tick(t); }, QVariant(), false);
    scheduler.advance(1000);
    QCOMPARE(target.ticks, 3 + 2 + 1);
    QVERIFY(!once->isValid());
}

void TestBlockTimers::weakTimerWithReleasedTargetFiresWithoutEffect()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    // Made on the heap so it can be deleted while the timer still runs.
    auto *target = new Target;
    int calls = 0;
    // The call touches the target: reaching it after its release would be a use after free.
    auto timer = QSWeakTimer::scheduledTimerWithTimeInterval(
        1.0,
        target,
        [target, &calls](QSWeakTimer &t) {
            target->tick(t);
            ++calls;
        },
        QVariant(),
        true);
    scheduler.advance(1000);
    QCOMPARE(calls, 1);
    delete target;
    // target() follows the QObject and becomes null once it is destroyed.
    QCOMPARE(timer->target(), nullptr);
    scheduler.advance(5000);
    QCOMPARE(calls, 1);
    QVERIFY(timer->isValid()); // keeps running, doing nothing, until released
    // The timer stays scheduled while doing nothing, so one entry remains.
    QCOMPARE(scheduler.pendingCount(), 1);
}

void TestBlockTimers::releasingWeakTimerStopsIt()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    Target target;
    auto timer = QSWeakTimer::scheduledTimerWithTimeInterval(
        1.0, &target, [&target](QSWeakTimer &t) { target.tick(t); }, QVariant(), true);
    scheduler.advance(2000);
    QCOMPARE(target.ticks, 2);
    // Releasing the owning pointer on the main thread unschedules the timer at once.
    timer.reset();
    QCOMPARE(scheduler.pendingCount(), 0);
    scheduler.advance(5000);
    QCOMPARE(target.ticks, 2);

    // Released on a background thread: the invalidation waits for the main thread.
    auto other = QSWeakTimer::scheduledTimerWithTimeInterval(
        1.0, &target, [&target](QSWeakTimer &t) { target.tick(t); }, QVariant(), true);
    // Released before the clock reaches its first run at 1000 ms, so this timer never ticks.
    std::unique_ptr<QThread> worker(QThread::create([&] { other.reset(); }));
    worker->start();
    QTRY_VERIFY(worker->isFinished());
    scheduler.advance(5000);
    QCOMPARE(target.ticks, 2);
    QCOMPARE(scheduler.pendingCount(), 0);
}

void TestBlockTimers::weakTimerReleasedFromItsOwnCall()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    Target target;
    // The closure resets this owner from inside its own call, destroying the timer while it runs.
    std::unique_ptr<QSWeakTimer> timer;
    timer = QSWeakTimer::scheduledTimerWithTimeInterval(
        1.0,
        &target,
        [&](QSWeakTimer &t) {
            target.tick(t);
            timer.reset();
        },
        QVariant(),
        true);
    // Five seconds would allow five ticks, but the timer is gone after the first.
    scheduler.advance(5000);
    QCOMPARE(target.ticks, 1);
    QCOMPARE(scheduler.pendingCount(), 0);
}

void TestBlockTimers::reschedulingReplacesTheRunningTimer()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    Target first, second;
    // A default-constructed timer is invalid until it is scheduled.
    QSWeakTimer timer;
    QVERIFY(!timer.isValid());
    timer.scheduleTimerWithTimeInterval(
        1.0, &first, [&first](QSWeakTimer &t) { first.tick(t); }, QVariant(), true);
    // The first schedule ticks once at 1000 ms.
    scheduler.advance(1000);
    // Scheduling again on the same object cancels the first schedule instead of adding a second
    // one.
    timer.scheduleTimerWithTimeInterval(
        0.5, &second, [&second](QSWeakTimer &t) { second.tick(t); }, QVariant("two"), true);
    scheduler.advance(2000);
    QCOMPARE(first.ticks, 1);
    // In the next 2000 ms the new 500 ms schedule ticks four times, and the first target gets no
    // more ticks.
    QCOMPARE(second.ticks, 4);
    QCOMPARE(second.lastUserInfo, QVariant("two"));
    // One entry remains because the replaced schedule was removed.
    QCOMPARE(scheduler.pendingCount(), 1);
    timer.invalidate();
    QCOMPARE(scheduler.pendingCount(), 0);
}

QTEST_GUILESS_MAIN(TestBlockTimers)
#include "tst_BlockTimers.moc"
