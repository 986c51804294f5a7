/*
 * Counts left-button presses released within 10 points of where they began and ends the gesture
 * once the required number of taps is reached. A plain press starts a new count; a double-click
 * event carries on the current one. A release that strays too far resets the count.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <QLineF>
#include <QMouseEvent>

namespace {
constexpr double slop = 10;
} // namespace

TapGestureRecognizer::TapGestureRecognizer(QWidget *view)
    : GestureRecognizer(view)
{
}

bool TapGestureRecognizer::handleEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (event->type() == QEvent::MouseButtonPress)
            taps_ = 0;
        pressed_ = true;
        pressAt_ = mouse->position();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!pressed_ || mouse->button() != Qt::LeftButton)
            return false;
        pressed_ = false;
        // Moving more than slop points between press and release makes it a drag, not a tap, and
        // the count starts over.
        if (QLineF(pressAt_, mouse->position()).length() > slop) {
            taps_ = 0;
            return false;
        }
        if (++taps_ >= tapsRequired_) {
            taps_ = 0;
            setLocation(mouse->position());
            setState(State::Ended);
        }
        return false;
    }
    default:
        return false;
    }
}
