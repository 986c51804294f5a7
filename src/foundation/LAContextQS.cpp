/*
 * Forwards each call to FingerprintUnlock::current(). With none installed, there is no touch ID
 * support, authentication succeeds at once, and looking does nothing.
 */
#include "foundation/LAContextQS.h"

#include "foundation/FingerprintUnlock.h"

namespace LAContextQS {

bool supportsTouchId()
{
    const FingerprintUnlock *unlock = FingerprintUnlock::current();
    // Before the first look answers, readerFound() is false, so support reads as absent.
    return unlock && unlock->readerFound();
}

void attemptTouchAuthForReason(const QString &reason, const std::function<void()> &success,
                               const std::function<void()> &failure)
{
    if (FingerprintUnlock *unlock = FingerprintUnlock::current()) {
        unlock->authenticate(reason, success, failure);
        return;
    }
    if (success)
        success();
}

void lookForReader()
{
    if (FingerprintUnlock *unlock = FingerprintUnlock::current())
        unlock->lookForReader();
}

} // namespace LAContextQS
