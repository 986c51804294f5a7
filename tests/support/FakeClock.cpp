/*
 * Wall time is kept in UTC; advance() moves it and the monotonic count together, while setNow()
 * moves only wall time.
 */
#include "support/FakeClock.h"

FakeClock::FakeClock(const QDateTime &start)
    : now_(start.toUTC())
{
    Clock::setCurrent(this);
}

FakeClock::~FakeClock()
{
    Clock::setCurrent(nullptr);
}

void FakeClock::setNow(const QDateTime &now)
{
    now_ = now.toUTC();
}

void FakeClock::advance(qint64 ms)
{
    now_ = now_.addMSecs(ms);
    monotonicMs_ += ms;
}
