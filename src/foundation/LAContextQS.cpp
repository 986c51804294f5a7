#include "foundation/LAContextQS.h"

namespace LAContextQS {

bool supportsTouchId()
{
    return false;
}

void attemptTouchAuthForReason(const QString &, const std::function<void()> &success, const std::function<void()> &)
{
    if (success)
        success();
}

} // namespace LAContextQS
