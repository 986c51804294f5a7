#pragma once

#include "platform/ui/ControlEvents.h"

#include <functional>

class Control;
class QSBlockButtonBlockHolder;

// Closures for a control's events: one closure per exact events mask, a later one for the same
// mask replacing the earlier; each runs once per event, as the user's doing.
namespace UIControlQSBlockButton {

void setBlock(Control *control, std::function<void()> block, ControlEvents events);
// A closure for touch up inside (64): a tap.
void setTapBlock(Control *control, std::function<void()> block);
// The control's closure holder, made on first use.
QSBlockButtonBlockHolder *associatedObject(Control *control);

} // namespace UIControlQSBlockButton
