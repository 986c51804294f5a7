#pragma once

// Keeps the screen from blanking while asked to (the platform's idle timer switched off).
// Main thread only.
class ScreenSleepInhibitor
{
public:
    virtual ~ScreenSleepInhibitor() = default;
    // true: keep the screen awake until called with false.
    virtual void setInhibited(bool inhibited) = 0;
    // What was last asked for.
    virtual bool isInhibited() const = 0;
};
