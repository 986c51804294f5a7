#pragma once

// Where the outgoing-URL guard learns how long ago the user last touched the application: the
// key window installs itself here and records each touch (click, key press) it dispatches.
class LastTouchSource
{
public:
    virtual ~LastTouchSource() = default;
    // Seconds from the last touch to now (Clock::current()); 0 when there has been no touch yet.
    virtual double timeSinceLastTouch() const = 0;
    // Whether any touch has been seen since the application started: until then the answer of
    // timeSinceLastTouch() (0) says nothing of the user.
    virtual bool hasTouched() const { return true; }

    // Null while no window is installed.
    static LastTouchSource *current();
    // nullptr uninstalls.
    static void setCurrent(LastTouchSource *source);
};
