#pragma once

#include <QMargins>
#include <QString>

class ImageView;

// Makers of image views.
namespace UIImageViewQS {

// An image view of the named image stretching between the caps.
ImageView *stretchableImageViewWithImageNamed(const QString &name, const QMargins &capInsets);
// An image view of the named image, filling itself, with the autoresizing mask; platform-logs
// "Image not found for <name>" when there is no such image.
ImageView *imageViewWithImageNamed(const QString &name, unsigned autoresizing);

} // namespace UIImageViewQS
