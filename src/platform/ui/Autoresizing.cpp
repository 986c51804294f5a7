/*
 * Attaches a child QObject to a widget that filters events on both the widget and its parent. On a
 * parent resize it shares the change in size among the flexible parts of each axis and sets the
 * widget's new geometry. On a ParentChange it moves the filter to the new parent. setMask reuses
 * the attached object or creates it, and a mask of 0 deletes it.
 */
#include "platform/ui/Autoresizing.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

namespace {

// Shares delta among the flexible parts of one axis (before, length, after) in proportion to them.
void share(int delta, bool flexBefore, bool flexLength, bool flexAfter, double before, double length, double after,
           double &newBefore, double &newLength)
{
    // Only before and length are written back. The after part takes whatever is left.
    newBefore = before;
    newLength = length;
    const double total = (flexBefore ? before : 0) + (flexLength ? length : 0) + (flexAfter ? after : 0);
    const int count = int(flexBefore) + int(flexLength) + int(flexAfter);
    if (count == 0)
        return;
    // With zero margins, a delta of 30 and two flexible parts, each part gets 15.
    if (total <= 0) {
        // Nothing to measure by: equal shares.
        if (flexBefore)
            newBefore += double(delta) / count;
        if (flexLength)
            newLength += double(delta) / count;
        return;
    }
    // Example: parent 100 wide, widget x 10, width 50, right 40, with width and right flexible. A
    // delta of +20 adds 20*50/90 ≈ 11.1 to the width and leaves x at 10.
    if (flexBefore)
        newBefore += delta * before / total;
    if (flexLength)
        newLength += delta * length / total;
}

Autoresizing *attached(const QWidget *widget)
{
    // Looks only at direct children, where setMask keeps at most one such object per widget.
    return widget ? widget->findChild<Autoresizing *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

Autoresizing::Autoresizing(QWidget *widget, unsigned mask)
    : QObject(widget)
    , widget_(widget)
    , mask_(mask)
{
    widget->installEventFilter(this);
    watchParent();
}

void Autoresizing::setMask(QWidget *widget, unsigned mask)
{
    if (!widget)
        return;
    Autoresizing *existing = attached(widget);
    if (mask == 0) {
        delete existing;
        return;
    }
    if (existing)
        existing->mask_ = mask;
    else
        new Autoresizing(widget, mask);
}

unsigned Autoresizing::mask(const QWidget *widget)
{
    const Autoresizing *existing = attached(widget);
    return existing ? existing->mask_ : 0;
}

void Autoresizing::watchParent()
{
    QWidget *parent = widget_->parentWidget();
    // Moves the filter from the old parent to the new one, so only the current parent's resizes
    // are followed.
    if (parent == parent_)
        return;
    if (parent_)
        parent_->removeEventFilter(this);
    parent_ = parent;
    if (parent)
        parent->installEventFilter(this);
}

bool Autoresizing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget_ && event->type() == QEvent::ParentChange) {
        watchParent();
    } else if (watched == parent_ && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        // A resize whose old size is invalid has no old geometry to share from, so it is ignored.
        if (resize->oldSize().isValid())
            parentResized(resize->oldSize(), resize->size());
    }
    return QObject::eventFilter(watched, event);
}

void Autoresizing::parentResized(const QSize &oldSize, const QSize &newSize)
{
    const QRect g = widget_->geometry();
    double x, w, y, h;
    share(newSize.width() - oldSize.width(), mask_ & FlexibleLeftMargin, mask_ & FlexibleWidth,
          mask_ & FlexibleRightMargin, g.x(), g.width(), oldSize.width() - g.x() - g.width(), x, w);
    share(newSize.height() - oldSize.height(), mask_ & FlexibleTopMargin, mask_ & FlexibleHeight,
          mask_ & FlexibleBottomMargin, g.y(), g.height(), oldSize.height() - g.y() - g.height(), y, h);
    // Rounded per edge, with width and height kept at least 0.
    widget_->setGeometry(QRect(qRound(x), qRound(y), qMax(0, qRound(w)), qMax(0, qRound(h))));
}
