/*
 * The theme colours, as fixed opaque RGB fractions; qsAppTintColor() returns blueReelcast(), so
 * the tint follows that blue.
 */
#include "screens/style/UIColorReelcast2Styling.h"

namespace UIColorReelcast2Styling {

QColor blueReelcast()
{
    return QColor::fromRgbF(0.329411775f, 0.686274529f, 0.847058833f, 1.0f);
}

QColor greyReelcast()
{
    return QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1.0f);
}

QColor orangeReelcast()
{
    return QColor::fromRgbF(0.992f, 0.569f, 0.114f, 1.0f);
}

QColor qsAppTintColor()
{
    return blueReelcast();
}

} // namespace UIColorReelcast2Styling
