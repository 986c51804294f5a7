#include "platform/ui/FocusMark.h"

#include "platform/ui/FocusRing.h"

FocusMark::FocusMark(QWidget *widget, bool wash)
    : widget_(widget)
    , wash_(wash)
{
}

void FocusMark::focusChanged(bool in, Qt::FocusReason reason)
{
    // A click gives the focus without the mark; coming back to the window, or from a popup, keeps
    // whichever the widget had.
    if (in && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        keyboard_ = reason != Qt::MouseFocusReason;
    if (!in || !keyboard_) {
        if (ring_)
            ring_->hide();
        return;
    }
    if (!ring_)
        ring_ = new FocusRing(widget_, wash_);
    ring_->place();
    ring_->show();
}

void FocusMark::widgetResized()
{
    if (isShown())
        ring_->place();
}

bool FocusMark::isShown() const
{
    return ring_ && ring_->isVisible();
}
