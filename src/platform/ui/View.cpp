/*
 * Turns the view's stored properties into Qt mechanisms. Alpha below 1 becomes an opacity graphics
 * effect, which is removed at full opacity. Clipping with rounded corners becomes a widget mask.
 * Background and border are painted along outlinePath. Tint is stored on each view but resolved by
 * walking up the parents; setting it, or reparenting a view that has none, calls
 * tintColorDidChange down through the descendants that set no tint of their own.
 */
#include "platform/ui/View.h"

#include "platform/ui/Autoresizing.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QRegion>

View::View(QWidget *parent)
    : QWidget(parent)
{
}

void View::setAlpha(qreal alpha)
{
    // Out-of-range values are clamped, so 1.4 counts as 1 and removes the effect.
    alpha = qBound<qreal>(0, alpha, 1);
    if (qFuzzyCompare(alpha, alpha_))
        return;
    alpha_ = alpha;
    if (alpha_ >= 1) {
        setGraphicsEffect(nullptr); // deletes the effect
        // The effect is gone once replaced, so the pointer is cleared rather than left dangling.
        opacity_ = nullptr;
    } else {
        if (!opacity_) {
            opacity_ = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(opacity_);
        }
        opacity_->setOpacity(alpha_);
    }
    update();
}

void View::setBackgroundColor(const QColor &colour)
{
    background_ = colour;
    update();
}

QColor View::tintColor() const
{
    // The walk starts at this view and skips plain widgets, so a View under a plain widget still
    // inherits from the View above it.
    for (const QWidget *w = this; w; w = w->parentWidget()) {
        if (const auto *view = qobject_cast<const View *>(w); view && view->tint_.isValid())
            return view->tint_;
    }
    return defaultTintColor();
}

void View::setTintColor(const QColor &colour)
{
    tint_ = colour;
    notifyTintChange();
}

QColor View::defaultTintColor()
{
    return QColor(0, 122, 255);
}

void View::notifyTintChange()
{
    tintColorDidChange();
    emit tintColorChanged();
    for (View *child : findChildren<View *>(Qt::FindDirectChildrenOnly)) {
        // A child with its own tint keeps the same resolved colour, so the notice stops there and
        // does not reach that child's subtree.
        if (!child->tint_.isValid())
            child->notifyTintChange();
    }
    // Views under plain widgets inherit too.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<View *>(child))
            continue;
        // The search under a plain child is recursive, reaching Views at any depth below it.
        for (View *view : child->findChildren<View *>()) {
            if (!view->tint_.isValid())
                view->notifyTintChange();
        }
    }
}

void View::tintColorDidChange()
{
    update();
}

void View::setCornerRadius(qreal radius)
{
    // A negative radius is stored as 0, which means square corners.
    cornerRadius_ = qMax<qreal>(0, radius);
    updateMask();
    update();
}

void View::setBorder(qreal width, const QColor &colour)
{
    borderWidth_ = qMax<qreal>(0, width);
    borderColor_ = colour;
    update();
}

void View::setClipsToBounds(bool clips)
{
    clips_ = clips;
    updateMask();
}

QSize View::intrinsicContentSize() const
{
    return QSize(-1, -1);
}

QSize View::sizeHint() const
{
    const QSize intrinsic = intrinsicContentSize();
    // Only when both dimensions are -1 does the plain widget hint apply; otherwise a -1 dimension
    // becomes 0, so (-1, 44) gives (0, 44) before preferred sizes are applied.
    QSize hint = intrinsic.width() < 0 && intrinsic.height() < 0
                     ? QWidget::sizeHint()
                     : QSize(qMax(0, intrinsic.width()), qMax(0, intrinsic.height()));
    // A preferred length of -1 leaves the intrinsic value in place.
    if (preferred_.width() >= 0)
        hint.setWidth(preferred_.width());
    if (preferred_.height() >= 0)
        hint.setHeight(preferred_.height());
    return hint;
}

void View::setPreferredSize(Qt::Orientation orientation, int length)
{
    if (orientation == Qt::Horizontal)
        preferred_.setWidth(length);
    else
        preferred_.setHeight(length);
    updateGeometry();
}

int View::preferredSize(Qt::Orientation orientation) const
{
    return orientation == Qt::Horizontal ? preferred_.width() : preferred_.height();
}

QPainterPath View::outlinePath() const
{
    QPainterPath path;
    const QRectF bounds(rect());
    if (cornerRadius_ > 0)
        path.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
    else
        path.addRect(bounds);
    return path;
}

void View::paintEvent(QPaintEvent *)
{
    if (!background_.isValid() && borderWidth_ <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = outlinePath();
    if (background_.isValid())
        painter.fillPath(outline, background_);
    if (borderWidth_ > 0) {
        // The border lies inside the bounds, as the platform draws it.
        const qreal inset = borderWidth_ / 2;
        QPainterPath inner;
        const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        if (cornerRadius_ > 0)
            inner.addRoundedRect(r, qMax<qreal>(0, cornerRadius_ - inset), qMax<qreal>(0, cornerRadius_ - inset));
        else
            inner.addRect(r);
        painter.strokePath(inner, QPen(borderColor_, borderWidth_));
    }
}

void View::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a rounded clip depends on the size, so only that case needs a new mask.
    if (clips_ && cornerRadius_ > 0)
        updateMask();
}

void View::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new parent can change the inherited tint, but only for a view that sets no tint of its
    // own.
    if (event->type() == QEvent::ParentChange && !tint_.isValid())
        notifyTintChange();
}

unsigned View::autoresizingMask() const
{
    return ::Autoresizing::mask(this);
}

void View::setAutoresizingMask(unsigned mask)
{
    ::Autoresizing::setMask(this, mask);
}

void View::updateMask()
{
    // The mask is an integer polygon from the rounded outline, so its edge pixels are all or
    // nothing, not antialiased.
    if (clips_ && cornerRadius_ > 0)
        setMask(QRegion(outlinePath().toFillPolygon().toPolygon()));
    else
        clearMask();
}
