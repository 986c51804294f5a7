#pragma once

// The brightness of the picture's screen, 0..1. Main thread only.
class ScreenBrightness
{
public:
    virtual ~ScreenBrightness() = default;
    virtual double brightness() = 0;
    virtual void setBrightness(double brightness) = 0;
};
