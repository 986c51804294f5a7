/*
 * Polls a position while events run, restarting a stillness timer whenever a reading moves by
 * tolerance or more from the last anchor.
 */
#include "support/StandingStill.h"

#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <limits>

namespace StandingStill {

std::optional<double> waitFor(const std::function<double()> &position, int stillMs, int timeoutMs, double tolerance)
{
    double at = std::numeric_limits<double>::quiet_NaN();
    QElapsedTimer still;
    still.start();
    const bool settled = QTest::qWaitFor(
        [&] {
            const double now = position();
            // The anchor starts as NaN, so the first reading compares false and becomes the
            // anchor.
            if (!(std::abs(now - at) < tolerance)) {
                at = now;
                still.restart();
            }
            return still.elapsed() >= stillMs;
        },
        timeoutMs);
    return settled ? std::optional<double>(at) : std::nullopt;
}

} // namespace StandingStill
