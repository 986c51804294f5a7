#include "platform/OperationQueue.h"

void OperationQueue::addOperationWithPriority(int priority, std::function<void()> operation)
{
    if (!operation)
        return;
    {
        QMutexLocker locker(&lock_);
        pending_[priority].push_back(std::move(operation));
        ++unfinished_;
    }
    runner_.async([this] { runNext(); });
}

void OperationQueue::runNext()
{
    std::function<void()> operation;
    {
        QMutexLocker locker(&lock_);
        const auto first = pending_.begin();
        if (first == pending_.end())
            return;
        operation = std::move(first->second.front());
        first->second.pop_front();
        if (first->second.empty())
            pending_.erase(first);
    }
    operation();
    QMutexLocker locker(&lock_);
    if (--unfinished_ == 0)
        done_.wakeAll();
}

void OperationQueue::waitForDone()
{
    QMutexLocker locker(&lock_);
    while (unfinished_ > 0)
        done_.wait(&lock_);
}
