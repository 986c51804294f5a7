/*
 * Attaches closures to control events by delegating to the control's QSBlockButtonBlockHolder,
 * found or made per control.
 */
#include "foundation/UIControlQSBlockButton.h"

#include "foundation/QSBlockButtonBlockHolder.h"
#include "platform/ui/Control.h"

namespace UIControlQSBlockButton {

void setBlock(Control *control, std::function<void()> block, ControlEvents events)
{
    if (!control)
        return;
    // The control goes along with the events mask so the holder can tie the closure to that
    // control.
    associatedObject(control)->setBlock(std::move(block), events, control);
}

void setTapBlock(Control *control, std::function<void()> block)
{
    setBlock(control, std::move(block), ControlEvent::TouchUpInside);
}

QSBlockButtonBlockHolder *associatedObject(Control *control)
{
    return QSBlockButtonBlockHolder::holderFor(control);
}

} // namespace UIControlQSBlockButton
