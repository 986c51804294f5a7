#pragma once

#include "platform/ui/Image.h"

#include <QString>
#include <QStringList>

// The icons the screens name ("750-home.png", "folder.png", "computer.png"...), for an
// installation without the application's own image files: each comes from the desktop style's
// standard icons, or is drawn here where the style has none that fits. A "-selected" name gives
// the same icon. install() makes them what Image::named() finds when no file has the name.
// Main thread only.
namespace ReelcastIcons {

// The icon for the name, or a null image for a name not in the table.
Image named(const QString &name);
// Every name in the table.
QStringList names();
// Image::named() falls back on named().
void install();
void uninstall();

} // namespace ReelcastIcons
