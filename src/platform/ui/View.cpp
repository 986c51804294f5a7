#include "platform/ui/View.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

View::View(QWidget *parent)
    : QWidget(parent)
{
}

void View::setAlpha(qreal alpha)
{
    alpha = qBound<qreal>(0, alpha, 1);
    if (qFuzzyCompare(alpha, alpha_))
        return;
    alpha_ = alpha;
    if (alpha_ >= 1) {
        setGraphicsEffect(nullptr); // deletes the effect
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
        if (!child->tint_.isValid())
            child->notifyTintChange();
    }
    // Views under plain widgets inherit too.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<View *>(child))
            continue;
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
    QSize hint = intrinsic.width() < 0 && intrinsic.height() < 0
                     ? QWidget::sizeHint()
                     : QSize(qMax(0, intrinsic.width()), qMax(0, intrinsic.height()));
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
    if (clips_ && cornerRadius_ > 0)
        updateMask();
}

void View::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) {
        if (!tint_.isValid())
            notifyTintChange();
        watchParent();
    }
}

void View::setAutoresizingMask(unsigned mask)
{
    autoresizing_ = mask;
    watchParent();
}

void View::watchParent()
{
    QWidget *parent = autoresizing_ ? parentWidget() : nullptr;
    if (parent == watchedParent_)
        return;
    if (watchedParent_)
        watchedParent_->removeEventFilter(this);
    watchedParent_ = parent;
    if (parent)
        parent->installEventFilter(this);
}

bool View::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedParent_ && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->oldSize().isValid())
            parentResized(resize->oldSize(), resize->size());
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// Shares delta among the flexible parts of one axis (before, length, after) in proportion to them.
void share(int delta, bool flexBefore, bool flexLength, bool flexAfter, double before, double length, double after,
           double &newBefore, double &newLength)
{
    newBefore = before;
    newLength = length;
    double total = (flexBefore ? before : 0) + (flexLength ? length : 0) + (flexAfter ? after : 0);
    const int count = int(flexBefore) + int(flexLength) + int(flexAfter);
    if (count == 0)
        return;
    if (total <= 0) {
        // Nothing to measure by: equal shares.
        if (flexBefore)
            newBefore += double(delta) / count;
        if (flexLength)
            newLength += double(delta) / count;
        return;
    }
    if (flexBefore)
        newBefore += delta * before / total;
    if (flexLength)
        newLength += delta * length / total;
}

} // namespace

void View::parentResized(const QSize &oldSize, const QSize &newSize)
{
    const QRect g = geometry();
    double x, w, y, h;
    share(newSize.width() - oldSize.width(), autoresizing_ & FlexibleLeftMargin, autoresizing_ & FlexibleWidth,
          autoresizing_ & FlexibleRightMargin, g.x(), g.width(), oldSize.width() - g.x() - g.width(), x, w);
    share(newSize.height() - oldSize.height(), autoresizing_ & FlexibleTopMargin, autoresizing_ & FlexibleHeight,
          autoresizing_ & FlexibleBottomMargin, g.y(), g.height(), oldSize.height() - g.y() - g.height(), y, h);
    setGeometry(QRect(qRound(x), qRound(y), qMax(0, qRound(w)), qMax(0, qRound(h))));
}

void View::updateMask()
{
    if (clips_ && cornerRadius_ > 0)
        setMask(QRegion(outlinePath().toFillPolygon().toPolygon()));
    else
        clearMask();
}
