#pragma once

#include "platform/OperationQueue.h"

#include <functional>

// Closure operations with a queue priority on an operation queue.
namespace NSOperationQueueQS {

// The platform's queue priorities; a higher one starts before a lower one still waiting.
enum QueuePriority : int {
    QueuePriorityVeryLow = -8,
    QueuePriorityLow = -4,
    QueuePriorityNormal = 0,
    QueuePriorityHigh = 4,
    QueuePriorityVeryHigh = 8,
};

void addOperationWithPriority(OperationQueue &queue, int priority, std::function<void()> block);

} // namespace NSOperationQueueQS
