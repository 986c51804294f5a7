/*
 * Hands out the clock in use: the installed replacement when one is set, otherwise one
 * process-wide system clock. Its monotonic milliseconds count from the first call to monotonicMs.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <atomic>

namespace {
// Atomic, so setCurrent on one thread and current on another never see a torn pointer.
std::atomic<Clock *> installed{nullptr};

SystemClock &systemClock()
{
    static SystemClock clock;
    return clock;
}
} // namespace

Clock &Clock::current()
{
    Clock *clock = installed.load();
    return clock ? *clock : systemClock();
}

void Clock::setCurrent(Clock *clock)
{
    installed.store(clock);
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

qint64 SystemClock::monotonicMs() const
{
    // Started on the first call only, so the first reading is about 0.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
