/*
 * Bit flags for the events a control reports, held in a 64-bit value so that several combine with
 * bitwise or; each single event is one bit, and the All masks cover ranges of bits.
 */
#pragma once

#include <QtGlobal>

// The events a control reports, as the platform's bit values.
using ControlEvents = quint64;

namespace ControlEvent {
inline constexpr ControlEvents TouchDown = 1 << 0;
inline constexpr ControlEvents TouchDownRepeat = 1 << 1;
inline constexpr ControlEvents TouchDragInside = 1 << 2;
inline constexpr ControlEvents TouchDragOutside = 1 << 3;
inline constexpr ControlEvents TouchDragEnter = 1 << 4;
inline constexpr ControlEvents TouchDragExit = 1 << 5;
inline constexpr ControlEvents TouchUpInside = 1 << 6;
inline constexpr ControlEvents TouchUpOutside = 1 << 7;
inline constexpr ControlEvents TouchCancel = 1 << 8;
inline constexpr ControlEvents ValueChanged = 1 << 12;
inline constexpr ControlEvents EditingDidBegin = 1 << 16;
inline constexpr ControlEvents EditingChanged = 1 << 17;
inline constexpr ControlEvents EditingDidEnd = 1 << 18;
inline constexpr ControlEvents EditingDidEndOnExit = 1 << 19;
// Covers bits 0 through 11, so it takes in the touch bits 0 to 8 and three unnamed bits above
// them.
inline constexpr ControlEvents AllTouchEvents = 0x0FFF;
inline constexpr ControlEvents AllEditingEvents = 0x000F0000;
inline constexpr ControlEvents AllEvents = 0xFFFFFFFF;
} // namespace ControlEvent
