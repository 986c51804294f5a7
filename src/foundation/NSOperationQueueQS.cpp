#include "foundation/NSOperationQueueQS.h"

namespace NSOperationQueueQS {

void addOperationWithPriority(QThreadPool &queue, int priority, std::function<void()> block)
{
    if (block)
        queue.start(std::move(block), priority);
}

} // namespace NSOperationQueueQS
