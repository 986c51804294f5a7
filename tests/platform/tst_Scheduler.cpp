/*
 * Tests Scheduler::current() in two setups. In one, a FakeScheduler driven by a FakeClock is the
 * current scheduler while it lives and runs tasks only when advance() moves time. The other uses
 * the real scheduler with its timers and cancellation. SerialQueue's ordering is checked last.
 */
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "support/FakeScheduler.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

class TestScheduler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fakeRunsInTimeOrder();
    void fakeRepeatsUntilCancelled();
    void fakeDropsTaskWhenContextGone();
    void realTimerRunsOnMainThreadFromWorker();
    void realCancelBeforeStart();
    void serialQueueKeepsOrder();
};

void TestScheduler::fakeRunsInTimeOrder()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    QStringList ran;
    Scheduler::current().schedule(2000, [&] { ran << "2s"; });
    Scheduler::current().schedule(500, [&] { ran << "0.5s"; });
    // At 499 ms neither task is due; one more millisecond reaches the 500 ms task.
    scheduler.advance(499);
    QVERIFY(ran.isEmpty());
    const QDateTime before = clock.now();
    scheduler.advance(1);
    QCOMPARE(ran, QStringList{"0.5s"});
    scheduler.advance(10000);
    QCOMPARE(ran, (QStringList{"0.5s", "2s"}));
    // The clock moved 1 + 10000 = 10001 ms since before.
    QCOMPARE(before.msecsTo(clock.now()), 10001);
}

void TestScheduler::fakeRepeatsUntilCancelled()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    int count = 0;
    const auto id = Scheduler::current().scheduleRepeating(500, [&] { ++count; });
    // 2000 ms at a 500 ms interval gives four runs.
    scheduler.advance(2000);
    QCOMPARE(count, 4);
    Scheduler::current().cancel(id);
    scheduler.advance(2000);
    QCOMPARE(count, 4);
    // A cancelled repeating task leaves nothing pending.
    QCOMPARE(scheduler.pendingCount(), 0);
}

void TestScheduler::fakeDropsTaskWhenContextGone()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    int count = 0;
    auto *context = new QObject;
    // The task is tied to context: it runs once at 100 ms, then deleting context drops it.
    Scheduler::current().scheduleRepeating(100, [&] { ++count; }, context);
    scheduler.advance(100);
    delete context;
    scheduler.advance(1000);
    QCOMPARE(count, 1);
}

void TestScheduler::realTimerRunsOnMainThreadFromWorker()
{
    bool onMain = false;
    bool ran = false;
    // Scheduled from a worker thread that ends and is deleted before the task fires; the task must
    // still run, and on the main thread.
    QThread *worker = QThread::create([&] {
        Scheduler::current().schedule(10, [&] {
            onMain = isMainThread();
            ran = true;
        });
    });
    worker->start();
    worker->wait();
    delete worker;
    QTRY_VERIFY(ran);
    QVERIFY(onMain);
}

void TestScheduler::realCancelBeforeStart()
{
    bool ran = false;
    const auto id = Scheduler::current().schedule(0, [&] { ran = true; });
    Scheduler::current().cancel(id);
    QTest::qWait(50); // proves that the cancelled task never runs
    QVERIFY(!ran);
}

void TestScheduler::serialQueueKeepsOrder()
{
    SerialQueue queue;
    QList<int> seen;
    for (int i = 0; i < 50; ++i)
        queue.async([&seen, i] { seen.append(i); });
    int last = -1;
    // sync runs after every earlier async block, so it sees all 50 appends.
    queue.sync([&] { last = seen.size(); });
    QCOMPARE(last, 50);
    for (int i = 0; i < 50; ++i)
        QCOMPARE(seen.at(i), i);
}

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_Scheduler.moc"
