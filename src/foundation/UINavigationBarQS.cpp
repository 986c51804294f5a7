/*
 * Works out the standard navigation bar height from the device layout and sets title colours,
 * ignoring a null bar.
 */
#include "foundation/UINavigationBarQS.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/UiDevice.h"

namespace UINavigationBarQS {

double standardNavbarHeight()
{
    // For example, portrait with a 20-point status bar gives 64.
    return (UiDevice::isLandscape() ? 32 : 44) + UiDevice::statusBarHeight();
}

void setTitleColour(NavigationBar *bar, const QColor &colour)
{
    if (bar)
        bar->setTitleColor(colour);
}

} // namespace UINavigationBarQS
