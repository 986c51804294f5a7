#pragma once

#include "platform/ui/Image.h"

#include <QColor>
#include <QMargins>
#include <QPointF>

// Saving, resizing, compositing, stretching and tinting images.
namespace UIImageConvenience {

// The image as PNG in "<dir>/<name>"; false when it cannot be written.
bool saveToFile(const Image &image, const QString &name, const QString &dir);
// The image drawn into the size (points) at the screen's scale.
Image imageResizedTo(const Image &image, const QSizeF &size);
// other drawn at the point over image; the result has image's size.
Image addImage(const Image &image, const Image &other, const QPointF &point);
// The "name@2x.ext" file beside path on a screen of scale 2 when it exists, else path.
Image imageWithContentsOfResolutionIndependentFile(const QString &path);
Image stretchableImageNamed(const QString &name, int leftCapWidth, int topCapHeight);
Image stretchableImageNamed(const QString &name, const QMargins &capInsets);
Image stretchableImageNamed(const QString &name);
// Invalid colour: the image itself. Otherwise the colour through the image's alpha, then with a
// fraction above 0 the image drawn over it at that opacity.
Image imageTintedWithColor(const Image &image, const QColor &colour, double fraction = 0);
// The named image drawn as a template in the tint colour.
Image templateImageNamed(const QString &name);

} // namespace UIImageConvenience
