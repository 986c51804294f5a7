#include "library/server/ServerThreadPool.h"

#include <QtTest>
#include <atomic>
#include <latch>
#include <memory>

// The server's task queue: a task never waits behind busy threads while the pool may grow, the
// pool stops at its limit, threads beyond the core end once idle, and a shutdown still runs the
// tasks queued before it (each owns a connection to close).
class tst_ServerThreadPool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void growsWithBusyTasks_data()
    {
        QTest::addColumn<int>("maxThreads");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("expectedTogether");
        QTest::newRow("room for all") << 64 << 40 << 40;
        QTest::newRow("at the limit") << 8 << 20 << 8;
    }

    void growsWithBusyTasks()
    {
        QFETCH(int, maxThreads);
        QFETCH(int, tasks);
        QFETCH(int, expectedTogether);
        ServerThreadPool pool(2, size_t(maxThreads), std::chrono::seconds(30));
        std::atomic<int> running{0};
        std::atomic<int> finished{0};
        std::atomic<bool> release{false};
        for (int i = 0; i < tasks; ++i) {
            pool.enqueue([&] {
                ++running;
                release.wait(false);
                --running;
                ++finished;
            });
        }
        // Tasks beyond the limit wait for a thread; the others all run at once.
        QTRY_COMPARE_WITH_TIMEOUT(running.load(), expectedTogether, 20000);
        QCOMPARE(pool.threadCount(), size_t(expectedTogether));
        release = true;
        release.notify_all();
        QTRY_COMPARE_WITH_TIMEOUT(finished.load(), tasks, 20000);
        QCOMPARE(pool.threadCount(), size_t(expectedTogether));
    }

    void idleThreadsBeyondTheCoreEnd()
    {
        ServerThreadPool pool(3, 32, std::chrono::milliseconds(50));
        QCOMPARE(pool.threadCount(), size_t(3));
        std::latch together(10);
        std::atomic<int> finished{0};
        for (int i = 0; i < 10; ++i) {
            pool.enqueue([&] {
                together.arrive_and_wait(); // all ten at once: ten threads
                ++finished;
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.load(), 10, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(pool.threadCount(), size_t(3), 20000);
        // The pool still grows after its threads ended.
        std::latch again(6);
        for (int i = 0; i < 6; ++i)
            pool.enqueue([&] {
                again.arrive_and_wait();
                ++finished;
            });
        QTRY_COMPARE_WITH_TIMEOUT(finished.load(), 16, 20000);
    }

    void shutdownRunsQueuedTasks()
    {
        auto pool = std::make_unique<ServerThreadPool>(1, 1, std::chrono::seconds(30));
        std::atomic<bool> release{false};
        std::atomic<int> finished{0};
        pool->enqueue([&] {
            release.wait(false);
            ++finished;
        });
        for (int i = 0; i < 5; ++i)
            pool->enqueue([&] { ++finished; });
        QCOMPARE(pool->threadCount(), size_t(1));
        std::thread stopper([&] { pool->shutdown(); });
        // Shut down with five tasks still queued behind the first.
        QTRY_COMPARE_WITH_TIMEOUT(pool->threadCount(), size_t(0), 20000);
        QCOMPARE(finished.load(), 0);
        release = true;
        release.notify_all();
        stopper.join();
        QCOMPARE(finished.load(), 6);
        // Nothing runs after the shutdown.
        pool->enqueue([&] { ++finished; });
        pool.reset();
        QCOMPARE(finished.load(), 6);
    }
};

QTEST_GUILESS_MAIN(tst_ServerThreadPool)
#include "tst_ServerThreadPool.moc"
