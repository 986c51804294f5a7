/*
 * Answers each question by reading the shared DeviceProfile on every call; nothing is cached.
 */
#include "platform/ui/UiDevice.h"

#include "platform/DeviceProfile.h"

bool UiDevice::isPad()
{
    return DeviceProfile::sharedInstance().idiom() == DeviceProfile::Idiom::Tablet;
}

bool UiDevice::isLandscape()
{
    const int orientation = DeviceProfile::sharedInstance().interfaceOrientation();
    // Either landscape side counts; every other orientation answers false.
    return orientation == DeviceProfile::OrientationLandscapeLeft || orientation == DeviceProfile::OrientationLandscapeRight;
}

double UiDevice::screenScale()
{
    return DeviceProfile::sharedInstance().screenScale();
}
