/*
 * Keeps operations in per-priority deques under a lock and gives the serial runner one turn per
 * added operation; each turn runs whichever operation is most urgent at that moment, not the one
 * that was added with it.
 */
#include "library/DownloadManager2CreationQueue.h"

void DownloadManager2CreationQueue::addOperationWithPriority(int priority, std::function<void()> operation)
{
    if (!operation)
        return;
    {
        QMutexLocker locker(&lock_);
        pending_[priority].push_back(std::move(operation));
    }
    runner_.async([this] { runNext(); });
}

void DownloadManager2CreationQueue::runNext()
{
    std::function<void()> operation;
    {
        QMutexLocker locker(&lock_);
        // The std::greater ordering makes begin() the highest priority: with operations at 0 and 4
        // waiting, the 4 runs first.
        const auto first = pending_.begin();
        if (first == pending_.end())
            return;
        operation = std::move(first->second.front());
        first->second.pop_front();
        if (first->second.empty())
            pending_.erase(first);
    }
    // Run after the lock is released, since an operation that adds another would otherwise block
    // on the non-recursive mutex.
    operation();
}

void DownloadManager2CreationQueue::waitForDone()
{
    runner_.waitForDone();
}
