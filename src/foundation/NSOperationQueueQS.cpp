/*
 * Forwards a closure and its priority to the queue's own addOperationWithPriority.
 */
#include "foundation/NSOperationQueueQS.h"

namespace NSOperationQueueQS {

void addOperationWithPriority(OperationQueue &queue, int priority, std::function<void()> block)
{
    queue.addOperationWithPriority(priority, std::move(block));
}

} // namespace NSOperationQueueQS
