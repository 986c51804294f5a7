#pragma once

#include <QColor>

// The application's theme colours.
namespace UIColorReelcast2Styling {

// 84, 175, 216 on the 0 to 255 scale: the tint of the whole application.
QColor blueReelcast();
// Secondary texts.
QColor greyReelcast();
// Behind the libvlc player's picture: 0.992, 0.569, 0.114 (not a rounded 255-scale triple).
QColor orangeReelcast();
// The mail composer's tint: the blue.
QColor qsAppTintColor();

} // namespace UIColorReelcast2Styling
