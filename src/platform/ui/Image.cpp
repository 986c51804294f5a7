#include "platform/ui/Image.h"

#include "platform/ui/UiDevice.h"

#include <QCache>
#include <QFileInfo>
#include <QHash>
#include <QHashFunctions>
#include <QMutex>
#include <QPair>
#include <QPainter>
#include <QSet>
#include <QtMath>

#include <algorithm>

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

// Draws part of an image scaled onto a rectangle, smoothly. Smooth scaling costs tens of
// instructions a pixel; along an axis where the part is one pixel (the middle of a stretchable
// image), it only repeats that pixel. There the part is first scaled along the other axis alone, on
// a strip one pixel thick, and the strip then repeated as a plain copy: the same pixels, at a
// fraction of the cost.
void drawScaled(QPainter &onto, const QRectF &target, const QImage &source, const QRectF &part)
{
    const qreal ratio = onto.device() ? onto.device()->devicePixelRatioF() : 1.0;
    const QSizeF pixels = target.size() * ratio;
    const bool oneColumn = part.width() == 1 && pixels.width() > 1;
    const bool oneRow = part.height() == 1 && pixels.height() > 1;
    if ((!oneColumn && !oneRow) || onto.worldTransform().type() > QTransform::TxTranslate) {
        onto.drawImage(target, source, part);
        return;
    }
    QImage strip(oneColumn ? 1 : qCeil(pixels.width()), oneRow ? 1 : qCeil(pixels.height()),
                 QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter scaling(&strip);
    scaling.setRenderHint(QPainter::SmoothPixmapTransform);
    scaling.setCompositionMode(QPainter::CompositionMode_Source);
    scaling.drawImage(QRectF(strip.rect()), source, part);
    scaling.end();
    onto.save();
    onto.setRenderHint(QPainter::SmoothPixmapTransform, false);
    onto.drawImage(target, strip);
    onto.restore();
}

// What decides the pixels of an image drawn at a size: its own pixels, the size in device pixels,
// the tint of a template, and how it stretches.
struct Rendition
{
    qint64 source;
    QSize size;
    QRgb tint;
    QMargins caps;
    qreal scale;
    bool operator==(const Rendition &other) const
    {
        return source == other.source && size == other.size && tint == other.tint && caps == other.caps
               && scale == other.scale;
    }
};

size_t qHash(const Rendition &key, size_t seed = 0)
{
    return qHashMulti(seed, key.source, key.size.width(), key.size.height(), key.tint, key.caps.left(),
                      key.caps.top(), key.caps.right(), key.caps.bottom(), key.scale);
}

// Drawn images, up to 16 MiB of them (the cost is in KiB). Painting is on the main thread only.
QCache<Rendition, QImage> &renditions()
{
    static QCache<Rendition, QImage> cache(16 * 1024);
    return cache;
}

// The pictures renditions() were drawn from, by cache key: a copy of each shares its pixels, and
// once no one else holds them the picture is gone and its drawings can never be asked for again.
QHash<qint64, QImage> &drawnPictures()
{
    static QHash<qint64, QImage> pictures;
    return pictures;
}

// Drops the drawings of pictures that are gone. A picture made for a moment (the house banner's
// flip folds a picture of the old tagline through twenty widths, a new one each time) would
// otherwise fill the cache with drawings of nothing, pushing out the ones still shown.
void forgetGonePictures()
{
    QSet<qint64> gone;
    QHash<qint64, QImage> &pictures = drawnPictures();
    for (auto it = pictures.begin(); it != pictures.end();) {
        if (it->isDetached()) {
            gone.insert(it.key());
            it = pictures.erase(it);
        } else {
            ++it;
        }
    }
    if (gone.isEmpty())
        return;
    const QList<Rendition> keys = renditions().keys();
    for (const Rendition &key : keys) {
        if (gone.contains(key.source))
            renditions().remove(key);
    }
}

// Images found, by name and screen scale: a screen asks for the same art for each row it shows,
// and the same pixels let a drawn rendition be reused. Emptied when the search folders or the
// fallback change.
struct Named
{
    QMutex lock;
    QHash<QPair<QString, qreal>, Image> images;
};

Named &namedImages()
{
    static auto *cache = new Named; // never destroyed: images may be asked for at exit
    return *cache;
}

void forgetNamed()
{
    QMutexLocker locker(&namedImages().lock);
    namedImages().images.clear();
}

QStringList &searchFolders()
{
    static QStringList folders;
    return folders;
}

Image::Fallback &fallback()
{
    static Image::Fallback installed;
    return installed;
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

// The first file for the name (with ".png" when it has no extension) in the search folders, then
// the resources, then what the fallback draws; null when none has it.
Image findNamed(const QString &name)
{
    registerLayerImages();
    QStringList candidates{name};
    if (QFileInfo(name).suffix().isEmpty())
        candidates.append(name + QStringLiteral(".png"));
    QStringList folders = searchFolders();
    folders.append(QStringLiteral(":/images"));
    for (const QString &folder : folders) {
        for (const QString &candidate : candidates) {
            Image image = load(folder + QLatin1Char('/') + candidate);
            if (!image.isNull())
                return image;
        }
    }
    if (const Image::Fallback &own = fallback())
        return own(name);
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
    const QPair<QString, qreal> key(name, UiDevice::screenScale());
    {
        QMutexLocker locker(&namedImages().lock);
        if (const auto found = namedImages().images.constFind(key); found != namedImages().images.cend())
            return *found;
    }
    Image image = findNamed(name);
    if (image.isNull())
        return image; // looked for again next time: a fallback may answer later (once Qt runs)
    image.name_ = name;
    QMutexLocker locker(&namedImages().lock);
    namedImages().images.insert(key, image);
    return image;
}

void Image::setFallback(Fallback installed)
{
    fallback() = std::move(installed);
    forgetNamed();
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
    forgetNamed();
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
    auto paint = [this](QPainter &onto, const QRectF &into, const QColor &colour) {
        QImage source = pixels_;
        if (mode_ == RenderingMode::AlwaysTemplate) {
            QImage filled(source.size(), QImage::Format_ARGB32_Premultiplied);
            filled.fill(colour.isValid() ? colour : QColor(Qt::black));
            QPainter p(&filled);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, source);
            p.end();
            source = filled;
        }
        onto.save();
        onto.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!stretchable_ || caps_.isNull()) {
            drawScaled(onto, into, source, QRectF(source.rect()));
            onto.restore();
            return;
        }
        // Nine slices: corners keep their size, edges stretch along one axis, the middle along both.
        const qreal s = scale_;
        const qreal l = caps_.left(), t = caps_.top(), r = caps_.right(), b = caps_.bottom();
        const qreal sw = source.width(), sh = source.height();
        const qreal xs[4] = {0, l * s, sw - r * s, sw};
        const qreal ys[4] = {0, t * s, sh - b * s, sh};
        // Caps wider than the target shrink in proportion.
        const qreal fx = (l + r) > into.width() ? into.width() / (l + r) : 1.0;
        const qreal fy = (t + b) > into.height() ? into.height() / (t + b) : 1.0;
        const qreal xd[4] = {into.left(), into.left() + l * fx, into.left() + into.width() - r * fx, into.left() + into.width()};
        const qreal yd[4] = {into.top(), into.top() + t * fy, into.top() + into.height() - b * fy, into.top() + into.height()};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const QRectF src(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
                const QRectF dst(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]);
                if (src.width() > 0 && src.height() > 0 && dst.width() > 0 && dst.height() > 0)
                    drawScaled(onto, dst, source, src);
            }
        }
        onto.restore();
    };

    // Scaling, stretching or tinting costs tens of instructions a pixel, every paint; the same
    // image at the same size (a bar's background, every row's) is drawn once and copied after.
    // Only where the copy lands on whole pixels: anything else is drawn as it comes.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSizeF exact = target.size() * ratio;
    const QSize pixels = exact.toSize();
    const QPointF origin = painter.worldTransform().map(target.topLeft()) * ratio;
    const bool whole = QSizeF(pixels) == exact && origin == QPointF(origin.toPoint());
    const bool costly = mode_ == RenderingMode::AlwaysTemplate || (stretchable_ && !caps_.isNull())
                        || pixels != pixels_.size();
    if (!whole || !costly || painter.worldTransform().type() > QTransform::TxTranslate) {
        paint(painter, target, tint);
        return;
    }
    forgetGonePictures();
    const Rendition key{pixels_.cacheKey(), pixels, mode_ == RenderingMode::AlwaysTemplate ? tint.rgba() : 0,
                        stretchable_ ? caps_ : QMargins(), scale_};
    if (const QImage *drawn = renditions().object(key)) {
        painter.drawImage(target.topLeft(), *drawn);
        return;
    }
    auto *drawn = new QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn->setDevicePixelRatio(ratio);
    drawn->fill(Qt::transparent);
    QPainter onto(drawn);
    paint(onto, QRectF(QPointF(0, 0), target.size()), tint);
    onto.end();
    painter.drawImage(target.topLeft(), *drawn);
    // One larger than the whole cache is not kept (the cache deletes it at once).
    renditions().insert(key, drawn, int(std::max<qsizetype>(1, drawn->sizeInBytes() / 1024)));
    drawnPictures().insert(key.source, pixels_);
}

int Image::keptRenditions()
{
    return int(renditions().count());
}

bool Image::operator==(const Image &other) const
{
    return pixels_.cacheKey() == other.pixels_.cacheKey() && scale_ == other.scale_ && caps_ == other.caps_
           && stretchable_ == other.stretchable_ && mode_ == other.mode_;
}
