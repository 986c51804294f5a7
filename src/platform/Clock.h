#pragma once

#include <QDateTime>

// The one source of "now" for every time-based rule, so tests can move time instead of sleeping.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // UTC
    // Milliseconds on a steady clock; never goes backwards.
    virtual qint64 monotonicMs() const = 0;

    static Clock &current();
    // Test-only: install a replacement clock; nullptr restores the system clock.
    static void setCurrent(Clock *clock);
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    qint64 monotonicMs() const override;
};
