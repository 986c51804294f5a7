#include "platform/OperationQueue.h"

#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QtTest>

#include <atomic>
#include <thread>

// One at a time, the most urgent first, in order of arrival within a priority.
class TestOperationQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mostUrgentFirstThenInOrder()
    {
        OperationQueue queue;
        QMutex lock;
        QStringList ran;
        auto record = [&](const QString &name) {
            return [&, name] {
                QMutexLocker locker(&lock);
                ran << name;
            };
        };
        QSemaphore started, release;
        queue.addOperationWithPriority(0, [&] {
            started.release();
            release.acquire();
        });
        started.acquire(); // the queue is busy: everything below waits
        queue.addOperationWithPriority(-4, record("low 1"));
        queue.addOperationWithPriority(0, record("normal"));
        queue.addOperationWithPriority(4, record("high 1"));
        queue.addOperationWithPriority(-4, record("low 2"));
        queue.addOperationWithPriority(4, record("high 2"));
        release.release();
        queue.waitForDone();
        QCOMPARE(ran, QStringList({"high 1", "high 2", "normal", "low 1", "low 2"}));
    }

    // An operation given to an idle queue is not overtaken by a more urgent one given after it.
    void idleQueueKeepsTheOrderGiven()
    {
        for (int round = 0; round < 200; ++round) {
            OperationQueue queue;
            QStringList ran;
            QMutex lock;
            queue.addOperationWithPriority(4, [&] {
                QMutexLocker locker(&lock);
                ran << "first";
            });
            queue.addOperationWithPriority(4, [&] {
                QMutexLocker locker(&lock);
                ran << "second";
            });
            queue.waitForDone();
            QCOMPARE(ran, QStringList({"first", "second"}));
        }
    }

    // Every operation given has run when waitForDone() returns, also while another thread is giving
    // a more urgent one at that moment (which the turn handed over for the first may run instead).
    void waitForDoneWaitsForEveryOperationGiven()
    {
        OperationQueue queue;
        QSemaphore go, given;
        std::atomic<bool> stop{false};
        std::thread urgent([&] {
            for (;;) {
                go.acquire();
                if (stop)
                    return;
                queue.addOperationWithPriority(4, [] {});
                given.release();
            }
        });
        int missed = 0;
        for (int round = 0; round < 20000; ++round) {
            std::atomic<bool> ran{false};
            queue.addOperationWithPriority(-4, [&ran] { ran = true; });
            go.release();
            queue.waitForDone();
            if (!ran.load())
                ++missed;
            given.acquire();
            queue.waitForDone();
        }
        stop = true;
        go.release();
        urgent.join();
        QCOMPARE(missed, 0);
    }

    void operationsAddedByOperationsAreWaitedFor()
    {
        OperationQueue queue;
        std::atomic<int> count{0};
        queue.addOperationWithPriority(0, [&] {
            queue.addOperationWithPriority(-4, [&] { ++count; });
            ++count;
        });
        queue.waitForDone();
        QCOMPARE(count.load(), 2);
    }
};

QTEST_GUILESS_MAIN(TestOperationQueue)
#include "tst_OperationQueue.moc"
