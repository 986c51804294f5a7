/*
 * Keeps a forced orientation in the shared device profile and answers it instead of the device's
 * own while it is set. The unknown orientation means that nothing is forced.
 */
#include "foundation/UIDeviceRotationForce.h"

#include "platform/DeviceProfile.h"
#include "platform/Logger.h"

QS_FIXED_LOGGING(UIDeviceRotationForce, LogLevelDefault)

namespace UIDeviceRotationForce {

int qs_forceOrientation()
{
    return DeviceProfile::sharedInstance().forcedOrientation();
}

void qs_setForceOrientation(int orientation)
{
    DeviceProfile::sharedInstance().setForcedOrientation(orientation);
}

int orientation()
{
    const DeviceProfile &device = DeviceProfile::sharedInstance();
    const int forced = device.forcedOrientation();
    // Any value other than unknown, as set by qs_setForceOrientation(), wins over the device's
    // reported orientation.
    if (forced != DeviceProfile::OrientationUnknown) {
        QSLogInfo("qs orientation -returning forced value: %ld", forced);
        return forced;
    }
    const int real = device.deviceOrientation();
    QSLogInfo("qs orientation: %ld", real);
    return real;
}

} // namespace UIDeviceRotationForce
