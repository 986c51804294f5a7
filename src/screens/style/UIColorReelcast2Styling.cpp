#include "screens/style/UIColorReelcast2Styling.h"

QColor UIColorReelcast2Styling::blueReelcast()
{
    return QColor::fromRgbF(84.0f / 255.0f, 175.0f / 255.0f, 216.0f / 255.0f, 1.0f);
}

QColor UIColorReelcast2Styling::greyReelcast()
{
    return QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1.0f);
}

QColor UIColorReelcast2Styling::orangeReelcast()
{
    return QColor::fromRgbF(0.992f, 0.569f, 0.114f, 1.0f);
}

QColor UIColorReelcast2Styling::qsAppTintColor()
{
    return blueReelcast();
}
