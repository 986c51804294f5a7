/*
 * Keeps the visibility as a dynamic property on the screen, so the screen needs no field for it. A
 * screen that never had one reads 0, because an invalid variant converts to 0. A null screen reads
 * 0 and ignores writes.
 */
#include "screens/shell/UIViewControllerNavbarVisibility.h"

#include "platform/ui/Screen.h"

namespace {
const char *const visibilityProperty = "qsNavBarVisibility";
} // namespace

int UIViewControllerNavbarVisibility::qsNavBarVisibility(const Screen *screen)
{
    return screen ? screen->property(visibilityProperty).toInt() : 0;
}

void UIViewControllerNavbarVisibility::qsSetNavBarVisiblilty(Screen *screen, int visibility)
{
    if (screen)
        screen->setProperty(visibilityProperty, visibility);
}
