#include "screens/style/UINavigationBarReelcastStyling.h"

#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "screens/style/UIColorReelcast2Styling.h"

void UINavigationBarReelcastStyling::styleBlue(NavigationBar *bar)
{
    if (!bar)
        return;
    // Without the picture among the images the bar is filled with the theme's blue.
    bar->setBarTintColor(UIColorReelcast2Styling::blueReelcast());
    bar->setTranslucent(false);
    bar->setBackgroundImage(Image::named(QStringLiteral("blue_navbar7.png")).stretchable(20, 0));
    bar->setTintColor(Qt::white);
}
