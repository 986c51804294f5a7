#pragma once

#include "platform/Guarded.h"
#include "platform/Scheduler.h"

#include <functional>
#include <memory>

// A timer that runs a closure on the main thread, once or repeatedly. It may be made on any
// thread; the scheduler keeps it while it runs, so the caller needs the returned timer only to
// invalidate it. A one-shot timer ends after its run.
class NSTimerQSBlockTimer : public std::enable_shared_from_this<NSTimerQSBlockTimer>
{
public:
    using Block = std::function<void()>;

    static std::shared_ptr<NSTimerQSBlockTimer> scheduledTimerWithTimeInterval(double seconds, Block block,
                                                                               bool repeats);

    // Stops the timer and lets its closure go; once it returns on the main thread the closure
    // does not run again. Harmless when already stopped.
    void invalidate();
    // invalidate() run on the main thread; waits for it.
    void invalidateOnMainThread();
    bool isValid() const;

private:
    NSTimerQSBlockTimer(Block block, bool repeats);
    void fireBlock();

    struct State
    {
        Block block;
        bool valid = true;
        Scheduler::TaskId taskId = 0;
    };

    const bool repeats_;
    Guarded<State> state_; // made on one thread, fired on the main thread, stopped from any

};
