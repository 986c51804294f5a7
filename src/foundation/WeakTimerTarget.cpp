/*
 * Forwards a timer firing to its QSWeakTimer owner when one is set. With no owner, the firing is
 * dropped.
 */
#include "foundation/WeakTimerTarget.h"

#include "foundation/QSWeakTimer.h"

void WeakTimerTarget::fired()
{
    if (owner_)
        owner_->fired();
}
