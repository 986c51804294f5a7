#pragma once

// Turning the interface to an orientation the current screen allows.
namespace UIViewControllerRotationForce {

// mask: bit n set allows orientation n (1 portrait, 2 upside down, 3 and 4 the landscapes).
// An allowed device orientation is simply applied; otherwise the last allowed of portrait,
// landscape 4, landscape 3 and upside down is forced for the rotation, then cleared. An unknown
// or face-up/down device changes nothing.
void rotateToSupportedOrientation(int mask);

} // namespace UIViewControllerRotationForce
