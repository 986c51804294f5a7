/*
 * Paints the highlighted image while highlighted, when one is set, and the main image otherwise,
 * in the view's tint colour. The image goes into the rectangle that imageRect works out from the
 * bounds and the content mode. Setting the main image also updates geometry, because the intrinsic
 * size follows it; the other setters only repaint.
 */
#include "platform/ui/ImageView.h"

#include <QPainter>

ImageView::ImageView(QWidget *parent)
    : View(parent)
{
    // Clicks pass through to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ImageView::ImageView(const Image &image, QWidget *parent)
    : ImageView(parent)
{
    setImage(image);
    resize(image.size().toSize());
}

void ImageView::setImage(const Image &image)
{
    image_ = image;
    updateGeometry();
    update();
}

void ImageView::setHighlightedImage(const Image &image)
{
    highlightedImage_ = image;
    update();
}

void ImageView::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    mode_ = mode;
    update();
}

QSize ImageView::intrinsicContentSize() const
{
    // Minus one on both axes stands for no intrinsic size.
    if (image_.isNull())
        return QSize(-1, -1);
    return image_.size().toSize();
}

QRectF ImageView::imageRect(const Image &image) const
{
    const QRectF bounds(rect());
    const QSizeF size = image.size();
    // An image with no size gives an empty rectangle, which draw() skips.
    if (size.isEmpty())
        return QRectF();
    auto placed = [&](double x, double y) { return QRectF(QPointF(x, y), size); };
    const double left = bounds.left(), top = bounds.top();
    // The space left over after placing the image; it is negative when the image is larger than
    // the bounds, so centred and right placements overhang. With 100 x 40 bounds and a 30 x 20
    // image, Center places it at (35, 10).
    const double right = bounds.width() - size.width(), bottom = bounds.height() - size.height();
    switch (mode_) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // Fit shrinks the image to lie inside the bounds and Fill grows it to cover them, both
        // centred. A 40 x 20 image in 100 x 100 bounds fits as 100 x 50 at (0, 25) and fills as
        // 200 x 100 at (-50, 0).
        QSizeF scaled = size.scaled(bounds.size(), mode_ == ContentMode::ScaleAspectFit ? Qt::KeepAspectRatio
                                                                                          : Qt::KeepAspectRatioByExpanding);
        return QRectF(QPointF((bounds.width() - scaled.width()) / 2, (bounds.height() - scaled.height()) / 2), scaled);
    }
    case ContentMode::Center:
        return placed(right / 2, bottom / 2);
    case ContentMode::Top:
        return placed(right / 2, top);
    case ContentMode::Bottom:
        return placed(right / 2, bottom);
    case ContentMode::Left:
        return placed(left, bottom / 2);
    case ContentMode::Right:
        return placed(right, bottom / 2);
    case ContentMode::TopLeft:
        return placed(left, top);
    case ContentMode::TopRight:
        return placed(right, top);
    case ContentMode::BottomLeft:
        return placed(left, bottom);
    case ContentMode::BottomRight:
        return placed(right, bottom);
    }
    return bounds;
}

void ImageView::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    const Image &shown = highlighted_ && !highlightedImage_.isNull() ? highlightedImage_ : image_;
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fill always overhangs the bounds, so it is clipped even when the view does not clip.
    if (clipsToBounds() || mode_ == ContentMode::ScaleAspectFill)
        painter.setClipRect(rect());
    shown.draw(painter, imageRect(shown), tintColor());
}
