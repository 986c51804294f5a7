#include "platform/ui/FocusMark.h"

#include "platform/ui/FocusRing.h"
#include "platform/ui/KeyboardUse.h"

FocusMark::FocusMark(QWidget *widget, bool wash)
    : widget_(widget)
    , wash_(wash)
{
    keyboardUse_ = QObject::connect(&KeyboardUse::shared(), &KeyboardUse::activeChanged, widget, [this] { update(); });
}

FocusMark::~FocusMark()
{
    QObject::disconnect(keyboardUse_);
}

void FocusMark::setMarksProgramFocus(bool marks)
{
    marksProgramFocus_ = marks;
    update();
}

void FocusMark::focusChanged(bool in, Qt::FocusReason reason)
{
    focused_ = in;
    // Coming back to the window, or from a popup, keeps however the focus came before.
    if (in && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        byProgram_ = reason != Qt::MouseFocusReason;
    update();
}

void FocusMark::update()
{
    const bool was = isShown();
    const bool marked = KeyboardUse::shared().isActive() || (marksProgramFocus_ && byProgram_);
    if (!focused_ || !marked) {
        if (ring_)
            ring_->hide();
    } else {
        if (!ring_)
            ring_ = new FocusRing(widget_, wash_);
        ring_->place();
        ring_->show();
    }
    // A widget that draws a mark of its own with the ring (a picker's chosen row) draws it afresh.
    if (was != isShown())
        widget_->update();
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
