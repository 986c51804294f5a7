#pragma once

#include "platform/ui/Image.h"

#include <QString>
#include <QStringList>

// The theme's pictures: bar and header backgrounds, patterns, buttons, check boxes and the
// grouped rows' pieces. A picture of that name among the images (a theme's own, or a test's)
// wins; otherwise it is drawn here, at the screen's scale, and kept. Main thread only.
namespace ReelcastImages {

// The named picture (its name kept), or a null image for a name the theme does not draw.
Image named(const QString &name);
// The theme's own drawing of that name (its name kept), whatever image files exist; null for a
// name the theme does not draw.
Image drawn(const QString &name);
// Every name the theme draws.
QStringList drawnNames();
// Forgets the drawn pictures (tests that change the screen scale).
void resetForTesting();

} // namespace ReelcastImages
