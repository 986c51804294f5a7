#pragma once

#include "platform/ui/Image.h"

#include <QString>
#include <QStringList>

// The icons the screens name ("750-home.png", "folder.png", "computer.png"...), for an
// installation without the application's own image files: each is an icon of the breeze theme
// (as a glyph in the theme blue), or is drawn here where the theme has none that fits. A
// "-selected" name gives the same icon. install() makes them, and the theme's drawn pictures
// (ReelcastImages), what Image::named() finds when no file has the name. Main thread only.
namespace ReelcastIcons {

// The icon for the name, or a null image for a name not in the table.
Image named(const QString &name);
// Every name in the table.
QStringList names();
// Image::named() falls back on named(), then on the theme's drawn pictures.
void install();
void uninstall();

} // namespace ReelcastIcons
