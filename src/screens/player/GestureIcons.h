#pragma once

#include "platform/ui/Image.h"

// Pictures of the player's gestures for the gesture list, drawn where the images hold none of
// the gesture's icon name: one dot per finger, a ring for the second tap, an arrow for a swipe's
// direction. Drawn in black, for the list's styler to tint. Main thread only.
namespace GestureIcons {

// The gesture's icon: the named image when there is one, else a drawing going by that name;
// null for codes that name no gesture.
Image iconForGesture(int gesture);

} // namespace GestureIcons
