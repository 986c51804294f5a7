#pragma once

// An orientation forced over the device's own, so that the interface can be turned to one its
// screen allows.
namespace UIDeviceRotationForce {

// 0 when none is forced.
int qs_forceOrientation();
void qs_setForceOrientation(int orientation);
// The device's orientation as the interface reads it: the forced one when set.
int orientation();

} // namespace UIDeviceRotationForce
