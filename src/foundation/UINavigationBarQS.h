#pragma once

#include <QColor>

class NavigationBar;

// Navigation bar metrics and colours.
namespace UINavigationBarQS {

// 32 points on a phone laid out in landscape, else 44, plus any status bar laid over the window.
double standardNavbarHeight();
void setTitleColour(NavigationBar *bar, const QColor &colour);

} // namespace UINavigationBarQS
