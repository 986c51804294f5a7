/*
 * Rotates the interface to an orientation the mask allows. When the current one is allowed, it
 * simply asks the device to rotate. Otherwise it briefly forces a chosen orientation through
 * UIDeviceRotationForce, so that orientation() answers it during the rotation attempt.
 */
#include "foundation/UIViewControllerRotationForce.h"

#include "foundation/UIDeviceRotationForce.h"
#include "platform/DeviceProfile.h"
#include "platform/Logger.h"

QS_FIXED_LOGGING(UIViewControllerRotationForce, LogLevelDefault)

namespace UIViewControllerRotationForce {

namespace {
bool allows(int mask, int orientation)
{
    // Bit n of the mask allows orientation n; e.g. a mask of 2 allows only orientation 1.
    return (mask & (1 << orientation)) != 0;
}
} // namespace

void rotateToSupportedOrientation(int mask)
{
    DeviceProfile &device = DeviceProfile::sharedInstance();
    const int current = UIDeviceRotationForce::orientation();
    // Unknown orientations, and any value above landscape right, leave the rotation alone.
    if (current == DeviceProfile::OrientationUnknown || current > DeviceProfile::OrientationLandscapeRight)
        return;
    if (allows(mask, current)) {
        QSLogInfo("current orientation is supported");
        device.attemptRotationToDeviceOrientation();
        return;
    }
    QSLogInfo("current orientation not supported");
    int chosen = DeviceProfile::OrientationUnknown;
    for (const int candidate : {DeviceProfile::OrientationPortrait, DeviceProfile::OrientationLandscapeRight,
                                DeviceProfile::OrientationLandscapeLeft, DeviceProfile::OrientationPortraitUpsideDown}) {
        // A later allowed candidate overwrites an earlier one, so the last allowed orientation in
        // the list wins; a mask allowing portrait and landscape right picks landscape right.
        if (allows(mask, candidate))
            chosen = candidate;
    }
    if (chosen == DeviceProfile::OrientationUnknown) {
        // When the mask allows none of the four, a rotation is still attempted, with nothing
        // forced.
        device.attemptRotationToDeviceOrientation();
        return;
    }
    // The rotation reads the forced value; the device's own takes over again at once.
    UIDeviceRotationForce::qs_setForceOrientation(chosen);
    device.attemptRotationToDeviceOrientation();
    // Resetting to unknown also clears any orientation that another caller had forced earlier.
    UIDeviceRotationForce::qs_setForceOrientation(DeviceProfile::OrientationUnknown);
}

} // namespace UIViewControllerRotationForce
