#pragma once

#include <functional>
#include <optional>

// For players: a position that has stopped moving.
namespace StandingStill {

// Lets events run until position() has changed by less than tolerance for stillMs in a row;
// answers where it stands, or nothing when timeoutMs pass first.
std::optional<double> waitFor(const std::function<double()> &position, int stillMs, int timeoutMs,
                              double tolerance = 0.01);

} // namespace StandingStill
