#pragma once

#include <QColor>

// The application's theme colours.
namespace UIColorReelcast2Styling {

// 84/255, 175/255, 216/255: the tint, subtitles, headers, progress texts.
QColor blueReelcast();
// 0.6 grey: secondary texts.
QColor greyReelcast();
QColor orangeReelcast();
QColor qsAppTintColor();

} // namespace UIColorReelcast2Styling
