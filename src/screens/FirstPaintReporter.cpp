#include "screens/FirstPaintReporter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>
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
        // Once this paint has been delivered.
        QTimer::singleShot(0, [] {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
        });
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}
