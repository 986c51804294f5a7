/*
 * Watches every event in the application and, at the first paint of any object whose parent chain
 * reaches the window, stops watching and queues the callback on itself. Deleting the watch before
 * that queued call runs drops the call.
 */
#include "platform/FirstFrameWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

FirstFrameWatch::FirstFrameWatch(QObject *window, std::function<void()> afterFrame, QObject *parent)
    : QObject(parent)
    , window_(window)
    , afterFrame_(std::move(afterFrame))
{
    QCoreApplication::instance()->installEventFilter(this);
}

FirstFrameWatch::~FirstFrameWatch()
{
    if (watching_)
        QCoreApplication::instance()->removeEventFilter(this);
}

bool FirstFrameWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watching_ && event->type() == QEvent::Paint && isInWindow(watched)) {
        // Cleared so that later paints are ignored and the destructor does not remove the filter a
        // second time.
        watching_ = false;
        QCoreApplication::instance()->removeEventFilter(this);
        QMetaObject::invokeMethod(this, [this] {
            if (afterFrame_)
                std::exchange(afterFrame_, nullptr)();
        }, Qt::QueuedConnection);
    }
    // The paint is passed on and never consumed.
    return QObject::eventFilter(watched, event);
}

bool FirstFrameWatch::isInWindow(QObject *object) const
{
    for (; object; object = object->parent()) {
        if (object == window_)
            return true;
    }
    return false;
}
