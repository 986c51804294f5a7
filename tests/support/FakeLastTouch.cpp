/*
 * Records touches as Clock::current()'s monotonic time and answers the seconds since, or infinity
 * before any touch.
 */
#include "support/FakeLastTouch.h"

#include <limits>

#include "platform/Clock.h"

FakeLastTouch::FakeLastTouch()
{
    LastTouchSource::setCurrent(this);
}

FakeLastTouch::~FakeLastTouch()
{
    if (LastTouchSource::current() == this)
        LastTouchSource::setCurrent(nullptr);
}

void FakeLastTouch::touch()
{
    lastTouchMs_ = Clock::current().monotonicMs();
}

double FakeLastTouch::timeSinceLastTouch() const
{
    if (!lastTouchMs_)
        return std::numeric_limits<double>::infinity();
    // Example: touched at 1000 ms and asked at 3500 ms, it answers 2.5.
    return double(Clock::current().monotonicMs() - *lastTouchMs_) / 1000.0;
}
