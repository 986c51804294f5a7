#pragma once

#include "platform/SerialQueue.h"

#include <QMutex>
#include <deque>
#include <functional>
#include <map>

// The download manager's creation queue: one operation at a time on a thread of its own, the
// highest priority first and, within a priority, in the order given (the operation queue's
// priorities: 4 high, 0 normal, -4 low). A thread pool alone does not do this: Qt hands an
// operation to an idle thread at priority 0, whatever was asked, so a later one could overtake it.
class DownloadManager2CreationQueue
{
public:
    DownloadManager2CreationQueue() = default;
    DownloadManager2CreationQueue(const DownloadManager2CreationQueue &) = delete;
    DownloadManager2CreationQueue &operator=(const DownloadManager2CreationQueue &) = delete;

    void addOperationWithPriority(int priority, std::function<void()> operation);
    // Returns when every operation added so far, and every one they added, has run.
    void waitForDone();

private:
    void runNext();

    QMutex lock_;
    std::map<int, std::deque<std::function<void()>>, std::greater<int>> pending_;
    SerialQueue runner_; // one turn per operation; each turn runs the most urgent one waiting
};
