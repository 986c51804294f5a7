#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Writes "painted" on a line of its own to standard output once the window (or anything in it)
// has painted for the first time, then stops watching: the start-up measurement reads it.
// Main thread only.
class FirstPaintReporter final : public QObject
{
    Q_OBJECT
public:
    static inline const char *EnvironmentVariable = "REELCAST_REPORT_FIRST_PAINT";

    // Watches window when the environment variable is set; otherwise does nothing.
    static void installIfAsked(QWidget *window);

    explicit FirstPaintReporter(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
};
