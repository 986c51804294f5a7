#pragma once

#include "platform/LastTouchSource.h"

#include <QtGlobal>
#include <optional>

// Stands for the key window's touch record. Installs itself for its lifetime. Like the window,
// it answers 0 s before the first touch.
class FakeLastTouch final : public LastTouchSource
{
public:
    FakeLastTouch();
    ~FakeLastTouch() override;

    // A touch now, on Clock::current().
    void touch();
    double timeSinceLastTouch() const override;

private:
    std::optional<qint64> lastTouchMs_;
};
