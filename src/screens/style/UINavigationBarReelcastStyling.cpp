/*
 * Sets a navigation bar's blue stretched background and white tint; a null bar is ignored.
 */
#include "screens/style/UINavigationBarReelcastStyling.h"

#include "platform/ui/NavigationBar.h"
#include "screens/style/ReelcastImages.h"

void UINavigationBarReelcastStyling::styleBlue(NavigationBar *bar)
{
    if (!bar)
        return;
    bar->setBackgroundImage(ReelcastImages::named(QStringLiteral("blue_navbar7.png")).stretchable(20, 0));
    bar->setTintColor(Qt::white);
}
