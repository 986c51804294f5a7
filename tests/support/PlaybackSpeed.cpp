#include "support/PlaybackSpeed.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

namespace PlaybackSpeed {

std::optional<double> measure(const std::function<double()> &position, double span, int timeoutMs, double underWay)
{
    const QDeadlineTimer guard(timeoutMs);
    double start = position();
    double from = start;
    QElapsedTimer since;
    // The clock starts at the reading itself: the time spent reaching it does not count.
    const bool started = QTest::qWaitFor(
        [&] {
            from = position();
            since.start();
            // A position that went back is a seek asked before the call landing only now: the
            // first reading was the old place, and the movie is under way from the new one.
            start = qMin(start, from);
            return from - start >= underWay;
        },
        int(guard.remainingTime()));
    if (!started)
        return std::nullopt;
    double to = from;
    qint64 realNs = 0;
    const bool measured = QTest::qWaitFor(
        [&] {
            to = position();
            realNs = since.nsecsElapsed();
            return to - from >= span;
        },
        int(guard.remainingTime()));
    if (!measured || realNs <= 0)
        return std::nullopt;
    return (to - from) / (double(realNs) / 1e9);
}

} // namespace PlaybackSpeed
