#include "foundation/NSTimerQSBlockTimer.h"

#include "platform/MainThread.h"

#include <algorithm>
#include <cmath>
#include <optional>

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
    timer->state_.with([&](State &state) {
        auto fire = [timer] { timer->fireBlock(); };
        state.taskId = repeats ? Scheduler::current().scheduleRepeating(ms, fire)
                               : Scheduler::current().schedule(ms, fire);
    });
    return timer;
}

NSTimerQSBlockTimer::NSTimerQSBlockTimer(Block block, bool repeats)
    : repeats_(repeats)
    , state_(State{std::move(block), true, 0})
{
}

void NSTimerQSBlockTimer::fireBlock()
{
    const Block block = state_.with([this](State &state) {
        if (!state.valid)
            return Block();
        state.valid = repeats_;
        return repeats_ ? state.block : std::exchange(state.block, Block());
    });
    if (block)
        block();
}

void NSTimerQSBlockTimer::invalidate()
{
    // The closure is released outside the lock: it may hold the last reference to anything.
    Block dropped;
    const std::optional<Scheduler::TaskId> taskId =
        state_.with([&dropped](State &state) -> std::optional<Scheduler::TaskId> {
            if (!state.valid)
                return std::nullopt;
            state.valid = false;
            dropped.swap(state.block);
            return state.taskId;
        });
    if (taskId)
        Scheduler::current().cancel(*taskId);
}

void NSTimerQSBlockTimer::invalidateOnMainThread()
{
    const auto self = shared_from_this();
    runOnMainAndWait([self] { self->invalidate(); });
}

bool NSTimerQSBlockTimer::isValid() const
{
    return state_.get(&State::valid);
}
