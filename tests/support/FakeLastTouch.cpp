#include "support/FakeLastTouch.h"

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
        return 0;
    return double(Clock::current().monotonicMs() - *lastTouchMs_) / 1000.0;
}
