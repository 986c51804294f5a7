/*
 * Double-buffers decoded pictures between a producer thread and the main thread, and paints them
 * with crop, aspect and fill. The producer fills back_ through backBuffer, or hands a filled image
 * to presentPicture. Presenting swaps back_ with front_ under lock_ and queues at most one
 * repaint. paintEvent and currentFrame read front_ under the same lock, while the static ratio
 * helpers turn the crop and aspect strings into source and target rectangles.
 */
#include "player/VideoPictureWidget.h"

#include "player/PictureBuffers.h"

#include <QMetaObject>
#include <QPainter>

VideoPictureWidget::VideoPictureWidget(QWidget *parent)
    : QWidget(parent)
{
    // paintEvent fills every pixel black before drawing, so Qt need not paint a background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

VideoPictureWidget::~VideoPictureWidget()
{
    Q_EMIT goingAway();
}

QImage *VideoPictureWidget::backBuffer(QSize size, QImage::Format format)
{
    // Only the producer touches the back buffer, so it is used without the lock; the lock only
    // guards the swap against painting.
    if (back_.size() != size || back_.format() != format) {
        back_ = QImage(); // its memory may serve the new one
        back_ = PictureBuffers::sharedInstance().take(size, format);
    }
    return &back_;
}

void VideoPictureWidget::presentBackBuffer()
{
    {
        QMutexLocker locker(&lock_);
        // After the swap back_ holds the previous picture, which backBuffer hands out again while
        // size and format still match.
        std::swap(front_, back_);
    }
    ++framesPresented_;
    // One queued repaint at a time: a fast decoder must not flood the main thread.
    if (!repaintQueued_.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before update, so a picture presented after this point queues a new
                // repaint instead of being missed.
                repaintQueued_ = false;
                update();
            },
            Qt::QueuedConnection);
    }
}

void VideoPictureWidget::presentPicture(QImage &picture)
{
    // picture now holds the old back buffer; back_ is swapped without the lock since only the
    // producer touches it.
    std::swap(back_, picture);
    presentBackBuffer();
}

QImage VideoPictureWidget::currentFrame() const
{
    QMutexLocker locker(&lock_);
    // A padded 1920x1088 buffer with a picture size of 1920x1080 comes back scaled to 1920x1080;
    // otherwise the result is a deep copy, detached from the buffers.
    if (!pictureSize_.isEmpty() && !front_.isNull() && pictureSize_ != front_.size())
        return front_.scaled(pictureSize_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return front_.copy();
}

void VideoPictureWidget::clear()
{
    {
        QMutexLocker locker(&lock_);
        front_ = QImage();
    }
    update();
}

void VideoPictureWidget::setCropGeometry(const QString &ratio)
{
    crop_ = ratio;
    update();
}

void VideoPictureWidget::setAspectRatio(const QString &ratio)
{
    aspect_ = ratio;
    update();
}

void VideoPictureWidget::setPictureSize(QSize size)
{
    {
        QMutexLocker locker(&lock_);
        // Locked because paintEvent and currentFrame read it under lock_, unlike crop_, aspect_
        // and fill_.
        pictureSize_ = size;
    }
    update();
}

void VideoPictureWidget::setFill(bool fill)
{
    fill_ = fill;
    update();
}

double VideoPictureWidget::parseRatio(const QString &ratio)
{
    // "2.21:1" gives 2.21 and "16:9" about 1.778; "16/9", "0:9" and text that is not a number give
    // 0, and the negated comparisons also reject NaN.
    const QStringList parts = ratio.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return 0;
    bool okW = false;
    bool okH = false;
    const double w = parts[0].toDouble(&okW);
    const double h = parts[1].toDouble(&okH);
    if (!okW || !okH || !(w > 0) || !(h > 0))
        return 0;
    return w / h;
}

QRectF VideoPictureWidget::cropRect(QSize pictureSize, double crop)
{
    const QRectF full(QPointF(0, 0), QSizeF(pictureSize));
    if (!(crop > 0) || pictureSize.isEmpty())
        return full;
    const double own = full.width() / full.height();
    // A 1920x1080 picture (1.778) cropped to 4:3 keeps the middle 1440 columns from x 240; cropped
    // to 2.21 it keeps about 869 rows from y about 106.
    if (own > crop) {
        const double w = full.height() * crop;
        return QRectF((full.width() - w) / 2, 0, w, full.height());
    }
    const double h = full.width() / crop;
    return QRectF(0, (full.height() - h) / 2, full.width(), h);
}

QRectF VideoPictureWidget::targetRect(QSizeF viewSize, QSizeF sourceSize, double aspect, bool fill)
{
    if (viewSize.isEmpty() || sourceSize.isEmpty())
        return QRectF();
    const double shown = aspect > 0 ? aspect : sourceSize.width() / sourceSize.height();
    const double view = viewSize.width() / viewSize.height();
    // Fitting keeps the whole picture inside; filling covers the view.
    const bool widthBound = fill ? shown < view : shown > view;
    QSizeF size;
    if (widthBound)
        size = QSizeF(viewSize.width(), viewSize.width() / shown);
    else
        size = QSizeF(viewSize.height() * shown, viewSize.height());
    return QRectF(QPointF((viewSize.width() - size.width()) / 2, (viewSize.height() - size.height()) / 2),
                  size);
}

void VideoPictureWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The lock is held through drawImage so the producer cannot swap front_ away mid-paint.
    QMutexLocker locker(&lock_);
    if (front_.isNull())
        return;
    // A padded buffer holds the picture stretched over all its rows: crop and aspect are worked
    // out on the picture's real shape, then mapped back onto the buffer.
    const QSize shape = pictureSize_.isEmpty() ? front_.size() : pictureSize_;
    const QRectF shown = cropRect(shape, parseRatio(crop_));
    const QRectF target = targetRect(QSizeF(size()), shown.size(), parseRatio(aspect_), fill_);
    // For a 1920x1088 buffer of a 1920x1080 picture, sy is about 1.0074, which stretches the rows
    // of the shown rectangle onto the buffer's rows.
    const double sx = double(front_.width()) / shape.width();
    const double sy = double(front_.height()) / shape.height();
    const QRectF source(shown.x() * sx, shown.y() * sy, shown.width() * sx, shown.height() * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, front_, source);
}
