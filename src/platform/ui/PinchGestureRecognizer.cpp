/*
 * Turns Ctrl with the mouse wheel, and native zoom gestures, into the Began, Changed and Ended
 * states of one pinch. step() starts a pinch on its first factor and multiplies later factors into
 * scale_; end() closes the pinch. The wheel sends no end of its own, so each notch reschedules a
 * rest task whose firing calls end(). A native gesture is closed by its own end event instead.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <cmath>

PinchGestureRecognizer::PinchGestureRecognizer(QWidget *view)
    : GestureRecognizer(view)
{
}

PinchGestureRecognizer::~PinchGestureRecognizer()
{
    // Cancelled so that no pending rest task fires for this recognizer once it is gone.
    Scheduler::current().cancel(rest_);
}

void PinchGestureRecognizer::step(double factor, const QPointF &at)
{
    setLocation(at);
    if (!active_) {
        active_ = true;
        // The first step sets scale_ rather than multiplying into it, so a new pinch never carries
        // the previous pinch's scale.
        scale_ = factor;
        setState(State::Began);
        return;
    }
    scale_ *= factor;
    setState(State::Changed);
}

void PinchGestureRecognizer::end()
{
    Scheduler::current().cancel(rest_);
    rest_ = 0;
    if (!active_)
        return;
    active_ = false;
    setState(State::Ended);
}

bool PinchGestureRecognizer::handleEvent(QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const int delta = wheel->angleDelta().y();
        // A Ctrl scroll with no vertical part is still taken, but it leaves the pinch unchanged.
        if (delta == 0)
            return true;
        // A notch is 120 units of angleDelta: one notch up gives 1.1, one notch down gives 1/1.1 ≈
        // 0.909, and a finer wheel gives fractional powers.
        step(std::pow(wheelStep, delta / 120.0), wheel->position());
        Scheduler::current().cancel(rest_);
        // Each notch pushes the rest deadline back, so the pinch ends 300 ms after the last notch.
        rest_ = Scheduler::current().schedule(wheelRestMs, [this] {
            rest_ = 0;
            end();
        }, this);
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture:
            step(1.0 + gesture->value(), gesture->position());
            return true;
        case Qt::EndNativeGesture:
            end();
            return true;
        default:
            return false;
        }
    }
    return false;
}
