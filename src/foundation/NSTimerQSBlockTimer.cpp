#include "foundation/NSTimerQSBlockTimer.h"

#include "platform/MainThread.h"

#include <algorithm>
#include <cmath>

namespace {

qint64 intervalMs(double seconds, bool repeats)
{
    constexpr double longest = 1e12; // about 31 years: keeps the conversion in range
    const double s = std::isfinite(seconds) ? std::clamp(seconds, 0.0, longest) : 0.0;
    // A repeating timer of no interval would never let the main loop breathe.
    return std::max<qint64>(repeats ? 1 : 0, qint64(std::llround(s * 1000.0)));
}

} // namespace

std::shared_ptr<NSTimerQSBlockTimer> NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(double seconds, Block block,
                                                                                         bool repeats)
{
    std::shared_ptr<NSTimerQSBlockTimer> timer(new NSTimerQSBlockTimer(std::move(block), repeats));
    const qint64 ms = intervalMs(seconds, repeats);
    // The scheduled task holds the timer; the lock keeps a fast first run from seeing no task id.
    QMutexLocker locker(&timer->lock_);
    auto fire = [timer] { timer->fireBlock(); };
    timer->taskId_ = repeats ? Scheduler::current().scheduleRepeating(ms, fire)
                             : Scheduler::current().schedule(ms, fire);
    return timer;
}

NSTimerQSBlockTimer::NSTimerQSBlockTimer(Block block, bool repeats)
    : block_(std::move(block))
    , repeats_(repeats)
{
}

void NSTimerQSBlockTimer::fireBlock()
{
    Block block;
    {
        QMutexLocker locker(&lock_);
        if (!valid_)
            return;
        block = repeats_ ? block_ : std::exchange(block_, Block());
        valid_ = repeats_;
    }
    if (block)
        block();
}

void NSTimerQSBlockTimer::invalidate()
{
    Block dropped; // released outside the lock: it may hold the last reference to anything
    Scheduler::TaskId taskId = 0;
    {
        QMutexLocker locker(&lock_);
        if (!valid_)
            return;
        valid_ = false;
        dropped.swap(block_);
        taskId = taskId_;
    }
    Scheduler::current().cancel(taskId);
}

void NSTimerQSBlockTimer::invalidateOnMainThread()
{
    const auto self = shared_from_this();
    runOnMainAndWait([self] { self->invalidate(); });
}

bool NSTimerQSBlockTimer::isValid() const
{
    QMutexLocker locker(&lock_);
    return valid_;
}
