#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

class QWidget;

// Writes "painted" on a line of its own to standard output once the window (or anything in it)
// has painted for the first time, then stops watching: the start-up measurement reads it. On the
// way there the start-up reports its phases, so the measurement can tell where the time goes.
// Main thread only.
class FirstPaintReporter final : public QObject
{
    Q_OBJECT
public:
    static inline const char *EnvironmentVariable = "REELCAST_REPORT_FIRST_PAINT";

    // Watches window when the environment variable is set; otherwise does nothing.
    static void installIfAsked(QWidget *window);
    // When the environment variable is set, writes "phase <name> <ns>": the end of a start-up
    // phase on the monotonic clock, which the measuring process reads too. Callable before the
    // application object exists.
    static void reportPhase(const char *name);

    explicit FirstPaintReporter(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    static constexpr QEvent::Type FrameDoneEvent = QEvent::User;

    QPointer<QWidget> window_;
};
