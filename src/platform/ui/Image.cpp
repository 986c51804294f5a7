#include "platform/ui/Image.h"

#include "platform/ui/UiDevice.h"

#include <QFileInfo>
#include <QPainter>

// The layer's own art lives in a static library: its resources are registered on first use.
static void registerLayerImages()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(ui_images);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

QStringList &searchFolders()
{
    static QStringList folders;
    return folders;
}

// The file for a path, preferring "name@2x.ext" beside it on a screen of scale 2 or more.
Image load(const QString &path)
{
    if (UiDevice::screenScale() >= 2) {
        const QFileInfo info(path);
        const QString suffix = info.suffix();
        const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
        const QString retina = base + QStringLiteral("@2x") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        QImage pixels;
        if (QFileInfo::exists(retina) && pixels.load(retina))
            return Image(pixels, 2.0);
    }
    QImage pixels;
    if (QFileInfo::exists(path) && pixels.load(path))
        return Image(pixels, 1.0);
    return Image();
}

} // namespace

Image::Image(const QImage &pixels, qreal scale)
    : pixels_(pixels)
    , scale_(scale > 0 ? scale : 1.0)
{
}

Image Image::named(const QString &name)
{
    if (name.isEmpty())
        return Image();
    registerLayerImages();
    QStringList candidates{name};
    if (QFileInfo(name).suffix().isEmpty())
        candidates.append(name + QStringLiteral(".png"));
    QStringList folders = searchFolders();
    folders.append(QStringLiteral(":/images"));
    for (const QString &folder : folders) {
        for (const QString &candidate : candidates) {
            Image image = load(folder + QLatin1Char('/') + candidate);
            if (!image.isNull()) {
                image.name_ = name;
                return image;
            }
        }
    }
    return Image();
}

Image Image::fromFile(const QString &path)
{
    Image image = load(path);
    if (!image.isNull())
        image.name_ = QFileInfo(path).fileName();
    return image;
}

Image Image::drawn(const QSizeF &size, const std::function<void(QPainter &)> &paint)
{
    const qreal scale = UiDevice::screenScale();
    QImage pixels(qMax(1, qRound(size.width() * scale)), qMax(1, qRound(size.height() * scale)),
                  QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    {
        QPainter painter(&pixels);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        paint(painter);
    }
    return Image(pixels, scale);
}

void Image::setSearchFolders(const QStringList &folders)
{
    searchFolders() = folders;
}

QSizeF Image::size() const
{
    if (isNull())
        return QSizeF(0, 0);
    return QSizeF(pixels_.width() / scale_, pixels_.height() / scale_);
}

Image Image::stretchable(const QMargins &capInsets) const
{
    Image copy = *this;
    copy.caps_ = capInsets;
    copy.stretchable_ = true;
    return copy;
}

Image Image::stretchable(int leftCapWidth, int topCapHeight) const
{
    const QSizeF points = size();
    const int right = leftCapWidth > 0 ? qMax(0, int(points.width()) - leftCapWidth - 1) : 0;
    const int bottom = topCapHeight > 0 ? qMax(0, int(points.height()) - topCapHeight - 1) : 0;
    return stretchable(QMargins(leftCapWidth, topCapHeight, right, bottom));
}

Image Image::withName(const QString &name) const
{
    Image copy = *this;
    copy.name_ = name;
    return copy;
}

Image Image::withRenderingMode(RenderingMode mode) const
{
    Image copy = *this;
    copy.mode_ = mode;
    return copy;
}

void Image::draw(QPainter &painter, const QRectF &target, const QColor &tint) const
{
    if (isNull() || target.isEmpty())
        return;
    QImage source = pixels_;
    if (mode_ == RenderingMode::AlwaysTemplate) {
        QImage filled(source.size(), QImage::Format_ARGB32_Premultiplied);
        filled.fill(tint.isValid() ? tint : QColor(Qt::black));
        QPainter p(&filled);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, source);
        p.end();
        source = filled;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!stretchable_ || caps_.isNull()) {
        painter.drawImage(target, source, QRectF(source.rect()));
        painter.restore();
        return;
    }
    // Nine slices: corners keep their size, edges stretch along one axis, the middle along both.
    const qreal s = scale_;
    const qreal l = caps_.left(), t = caps_.top(), r = caps_.right(), b = caps_.bottom();
    const qreal sw = source.width(), sh = source.height();
    const qreal xs[4] = {0, l * s, sw - r * s, sw};
    const qreal ys[4] = {0, t * s, sh - b * s, sh};
    // Caps wider than the target shrink in proportion.
    const qreal fx = (l + r) > target.width() ? target.width() / (l + r) : 1.0;
    const qreal fy = (t + b) > target.height() ? target.height() / (t + b) : 1.0;
    const qreal xd[4] = {target.left(), target.left() + l * fx, target.left() + target.width() - r * fx, target.left() + target.width()};
    const qreal yd[4] = {target.top(), target.top() + t * fy, target.top() + target.height() - b * fy, target.top() + target.height()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF src(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            const QRectF dst(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]);
            if (src.width() > 0 && src.height() > 0 && dst.width() > 0 && dst.height() > 0)
                painter.drawImage(dst, source, src);
        }
    }
    painter.restore();
}

bool Image::operator==(const Image &other) const
{
    return pixels_.cacheKey() == other.pixels_.cacheKey() && scale_ == other.scale_ && caps_ == other.caps_
           && stretchable_ == other.stretchable_ && mode_ == other.mode_;
}
