/*
 * Serializes closures on a QThreadPool limited to one never-expiring thread.
 */
#include "platform/SerialQueue.h"

#include <QSemaphore>

SerialQueue::SerialQueue(QThread::Priority priority)
{
    pool_.setMaxThreadCount(1);
    pool_.setThreadPriority(priority);
    pool_.setExpiryTimeout(-1);
}

SerialQueue::~SerialQueue()
{
    pool_.waitForDone();
}

void SerialQueue::async(std::function<void()> fn)
{
    pool_.start(std::move(fn));
}

void SerialQueue::sync(const std::function<void()> &fn)
{
    // Captured by reference: acquire returns only after the closure has released it.
    QSemaphore done;
    pool_.start([&] {
        fn();
        done.release();
    });
    done.acquire();
}

void SerialQueue::waitForDone()
{
    pool_.waitForDone();
}
