/*
 * Image helpers built on Image and QPainter. Resizing and compositing draw into a new image
 * through Image::drawn. Tinting composites the pixels directly, and saving encodes to PNG in
 * memory before NSFileManagerQS writes the bytes.
 */
#include "foundation/UIImageConvenience.h"

#include "foundation/NSFileManagerQS.h"

#include <QBuffer>
#include <QPainter>

namespace UIImageConvenience {

bool saveToFile(const Image &image, const QString &name, const QString &dir)
{
    if (image.isNull())
        return false;
    // The PNG is encoded into memory first, so a failed encoding returns false before anything
    // reaches the file.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.pixels().save(&buffer, "PNG"))
        return false;
    return NSFileManagerQS::saveData(png, QStringLiteral("%1/%2").arg(dir, name));
}

Image imageResizedTo(const Image &image, const QSizeF &size)
{
    return Image::drawn(size, [&](QPainter &p) { image.draw(p, QRectF(QPointF(0, 0), size)); });
}

Image addImage(const Image &image, const Image &other, const QPointF &point)
{
    // A null base image is returned as it is and other is not drawn.
    if (image.isNull())
        return image;
    return Image::drawn(image.size(), [&](QPainter &p) {
        image.draw(p, QRectF(QPointF(0, 0), image.size()));
        // other keeps its own size and has its top-left corner at point.
        other.draw(p, QRectF(point, other.size()));
    });
}

Image imageWithContentsOfResolutionIndependentFile(const QString &path)
{
    return Image::fromFile(path);
}

Image stretchableImageNamed(const QString &name, int leftCapWidth, int topCapHeight)
{
    return Image::named(name).stretchable(leftCapWidth, topCapHeight);
}

Image stretchableImageNamed(const QString &name, const QMargins &capInsets)
{
    return Image::named(name).stretchable(capInsets);
}

Image stretchableImageNamed(const QString &name)
{
    return stretchableImageNamed(name, 0, 0);
}

Image imageTintedWithColor(const Image &image, const QColor &colour, double fraction)
{
    if (!colour.isValid() || image.isNull())
        return image;
    QImage result(image.pixels().size(), QImage::Format_ARGB32_Premultiplied);
    // The image starts as a solid rectangle of the colour.
    result.fill(colour);
    QPainter p(&result);
    // DestinationIn keeps the colour only where the image has alpha: a pixel at half alpha becomes
    // the colour at half alpha, and a transparent pixel stays transparent.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, image.pixels());
    if (fraction > 0) {
        // SourceAtop draws the original only over pixels that are already coloured and keeps their
        // alpha; a fraction of 0.3 shows the original at 30% over the tint, and anything above 1
        // is treated as 1.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.setOpacity(qMin(1.0, fraction));
        p.drawImage(0, 0, image.pixels());
    }
    p.end();
    // Keeping the source scale leaves the size in points unchanged.
    return Image(result, image.scale());
}

Image templateImageNamed(const QString &name)
{
    return Image::named(name).withRenderingMode(Image::RenderingMode::AlwaysTemplate);
}

} // namespace UIImageConvenience
