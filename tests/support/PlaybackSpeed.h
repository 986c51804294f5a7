#pragma once

#include <functional>
#include <optional>

// For players: how fast the position moves against real time, measured between two readings once
// playback is under way, so a busy machine that starts late or reads late measures the same speed.
namespace PlaybackSpeed {

// Lets events run until position() has moved on by `underWay` from where it was at the call, or
// from where a seek still landing took it back to (the player has started, or restarted after a
// rate change or a seek), then until it has moved on by `span` more;
// answers the movie seconds gained per real second between those two readings, or nothing when
// timeoutMs pass first (a guard against a player that never moves).
std::optional<double> measure(const std::function<double()> &position, double span, int timeoutMs,
                              double underWay = 0.1);

} // namespace PlaybackSpeed
