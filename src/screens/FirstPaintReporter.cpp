#include "screens/FirstPaintReporter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QWidget>
#include <cstdio>

void FirstPaintReporter::installIfAsked(QWidget *window)
{
    if (qEnvironmentVariableIsSet(EnvironmentVariable))
        new FirstPaintReporter(window);
}

void FirstPaintReporter::reportPhase(const char *name)
{
    static const bool asked = qEnvironmentVariableIsSet(EnvironmentVariable);
    if (!asked)
        return;
    std::printf("phase %s %lld\n", name, static_cast<long long>(QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs()));
    std::fflush(stdout);
}

FirstPaintReporter::FirstPaintReporter(QWidget *window)
    : QObject(window)
    , window_(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintReporter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType() && window_
        && static_cast<QWidget *>(watched)->window() == window_) {
        QCoreApplication::instance()->removeEventFilter(this);
        // Once the frame this paint belongs to is finished, ahead of any work queued behind it:
        // the measurement is of the first picture, not of what the application does next.
        QCoreApplication::postEvent(this, new QEvent(FrameDoneEvent), Qt::HighEventPriority);
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaintReporter::customEvent(QEvent *event)
{
    if (event->type() != FrameDoneEvent)
        return;
    std::fputs("painted\n", stdout);
    std::fflush(stdout);
    deleteLater();
}
