#pragma once

#include "platform/SerialQueue.h"

#include <QMutex>
#include <QWaitCondition>
#include <deque>
#include <functional>
#include <map>

// An operation queue that runs one operation at a time on a thread of its own: the highest
// priority first and, within a priority, in the order given. A thread pool alone does not keep
// this: Qt hands an operation to an idle thread at priority 0, whatever was asked, so a later,
// more urgent one could overtake it.
class OperationQueue
{
public:
    OperationQueue() = default;
    OperationQueue(const OperationQueue &) = delete;
    OperationQueue &operator=(const OperationQueue &) = delete;

    void addOperationWithPriority(int priority, std::function<void()> operation);
    // Returns when every operation added so far, and every one they added, has run.
    void waitForDone();

private:
    void runNext();

    QMutex lock_;
    QWaitCondition done_;
    std::map<int, std::deque<std::function<void()>>, std::greater<int>> pending_;
    // Operations given and not yet run to their end. Counted rather than left to the runner: a
    // turn takes the most urgent operation waiting, which may be one whose own turn another thread
    // is still handing over, so the runner can be idle with an operation waiting.
    int unfinished_ = 0;
    SerialQueue runner_; // one turn per operation; each turn runs the most urgent one waiting
};
