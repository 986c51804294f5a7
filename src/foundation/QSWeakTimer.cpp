#include "foundation/QSWeakTimer.h"

#include "foundation/WeakTimerTarget.h"
#include "platform/MainThread.h"

std::unique_ptr<QSWeakTimer> QSWeakTimer::scheduledTimerWithTimeInterval(double seconds, QObject *target,
                                                                         Selector selector,
                                                                         const QVariant &userInfo, bool repeats)
{
    auto timer = std::make_unique<QSWeakTimer>();
    timer->scheduleTimerWithTimeInterval(seconds, target, std::move(selector), userInfo, repeats);
    return timer;
}

QSWeakTimer::QSWeakTimer() = default;

QSWeakTimer::~QSWeakTimer()
{
    invalidate();
}

void QSWeakTimer::scheduleTimerWithTimeInterval(double seconds, QObject *target, Selector selector,
                                                const QVariant &userInfo, bool repeats)
{
    invalidate();
    realTargetRef_ = target;
    selector_ = std::move(selector);
    userInfo_ = userInfo;
    // A fresh go-between per run, so a firing of the replaced timer still queued cannot reach us.
    armsLengthTarget_ = std::make_shared<WeakTimerTarget>();
    armsLengthTarget_->setOwner(this);
    timer_ = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(
        seconds, [target = armsLengthTarget_] { target->fired(); }, repeats);
}

void QSWeakTimer::fired()
{
    if (realTargetRef_.isNull() || !selector_)
        return;
    const Selector selector = selector_; // the call may release this timer
    selector(*this);
}

void QSWeakTimer::invalidate()
{
    if (!timer_)
        return; // never scheduled, or already invalidated
    const std::shared_ptr<NSTimerQSBlockTimer> timer = std::move(timer_);
    const std::shared_ptr<WeakTimerTarget> target = std::move(armsLengthTarget_);
    // Both on the main thread, where firings run: once this returns no firing reaches us.
    runOnMainAndWait([&] {
        target->setOwner(nullptr);
        timer->invalidate();
    });
}

bool QSWeakTimer::isValid() const
{
    return timer_ && timer_->isValid();
}
