#pragma once

#include <QRect>
#include <QSize>

class QScreen;

// Screens: the main screen is the primary screen, every other one is external.
namespace UIScreenQS {

// The screen's available area, with width and height swapped while the interface is turned to a
// landscape orientation (3 or 4). Empty for no screen.
QRect rotatedApplicationFrame(const QScreen *screen);
// The first other screen showing exactly the main screen's area (a mirror of it), or null.
QScreen *qsMirroredScreen();
// The first screen that is not the main screen, or null.
QScreen *firstExternalScreen();
// The desktop already runs each screen in the mode its settings chose: answers that mode's size
// in points.
QSize setPreferredMode(const QScreen *screen);

} // namespace UIScreenQS
