#include "foundation/NSOperationQueueQS.h"

#include <QMutex>
#include <QSemaphore>
#include <QTest>

class TestNSOperationQueueQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waitingOperationsStartByPriority();
};

void TestNSOperationQueueQS::waitingOperationsStartByPriority()
{
    using namespace NSOperationQueueQS;
    OperationQueue queue;
    QSemaphore started, release;
    QMutex lock;
    QStringList order;
    addOperationWithPriority(queue, QueuePriorityNormal, [&] {
        started.release();
        release.acquire();
    });
    started.acquire(); // the one thread is busy: the rest wait in the queue
    const QList<std::pair<int, QString>> ops{{QueuePriorityLow, "low"},
                                             {QueuePriorityVeryHigh, "very high"},
                                             {QueuePriorityNormal, "normal"},
                                             {QueuePriorityVeryLow, "very low"},
                                             {QueuePriorityHigh, "high"}};
    for (const auto &[priority, name] : ops) {
        addOperationWithPriority(queue, priority, [&lock, &order, name = name] {
            QMutexLocker locker(&lock);
            order << name;
        });
    }
    release.release();
    queue.waitForDone();
    QCOMPARE(order, (QStringList{"very high", "high", "normal", "low", "very low"}));
}

QTEST_GUILESS_MAIN(TestNSOperationQueueQS)
#include "tst_NSOperationQueueQS.moc"
