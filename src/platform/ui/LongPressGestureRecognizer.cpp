/*
 * Turns left-button mouse events into a long-press gesture. A press starts a Scheduler timer for
 * the minimum duration; if the pointer stays within the slop until it fires, the gesture begins,
 * later moves report changes and the release ends it. Moving too far before then, or a new press,
 * resets the state and cancels the timer.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <QLineF>
#include <QMouseEvent>

namespace {
// Distance in points the pointer may move from the press point before the timer fires.
constexpr double slop = 10;
} // namespace

LongPressGestureRecognizer::LongPressGestureRecognizer(QWidget *view)
    : GestureRecognizer(view)
{
}

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    // Cancels a pending timer so its callback, which captures this, does not run after the
    // recogniser is gone.
    Scheduler::current().cancel(timer_);
}

void LongPressGestureRecognizer::reset()
{
    Scheduler::current().cancel(timer_);
    timer_ = 0;
    pressed_ = false;
    began_ = false;
}

bool LongPressGestureRecognizer::handleEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        reset();
        pressed_ = true;
        pressAt_ = mouse->position();
        setLocation(pressAt_);
        // Seconds to whole milliseconds, rounded: 0.5 s gives 500.
        timer_ = Scheduler::current().schedule(qint64(minimum_ * 1000.0 + 0.5), [this] {
            timer_ = 0;
            began_ = true;
            setState(State::Began);
        }, this);
        // Returns false so the press still reaches the view; only moves and the release after the
        // gesture has begun are consumed.
        return false;
    }
    case QEvent::MouseMove: {
        if (!pressed_)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        setLocation(mouse->position());
        if (began_) {
            setState(State::Changed);
            return true;
        }
        if (QLineF(pressAt_, mouse->position()).length() > slop)
            reset();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (!pressed_)
            return false;
        const bool wasBegun = began_;
        reset();
        if (wasBegun) {
            setLocation(static_cast<QMouseEvent *>(event)->position());
            setState(State::Ended);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
