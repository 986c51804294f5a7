/*
 * Paints a row of tab items in equal slices and turns clicks and arrow keys into selections.
 * setItems() takes ownership of the new items and deletes the previous ones. itemRect() divides
 * the width by index, and paintEvent(), badgeRect() and mouseReleaseEvent() all work from those
 * rectangles. User choices go through userSelect(), which selects and then calls the selection
 * callback; setSelectedItem() from code calls nothing. The bar style and tint defaults come from
 * one shared Appearance, read when the bar is constructed.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/KeyboardUse.h"
#include "platform/ui/TabBarItem.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int iconSize = 30;
constexpr int badgeHeight = 18;
} // namespace

TabBar::TabBar(QWidget *parent)
    : View(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The chosen item's ring shows only while the keyboard moves the focus.
    connect(&KeyboardUse::shared(), &KeyboardUse::activeChanged, this, qOverload<>(&QWidget::update));
    // The shared appearance is read only here, so later changes to it reach only bars made
    // afterwards.
    setBarStyle(appearance().barStyle);
    if (appearance().tintColor.isValid())
        setTintColor(appearance().tintColor);
}

TabBar::Appearance &TabBar::appearance()
{
    static Appearance defaults;
    return defaults;
}

void TabBar::setBarStyle(int style)
{
    barStyle_ = style;
    // Style 1 is opaque black; any other value gives a nearly opaque dark grey.
    setBackgroundColor(style == 1 ? QColor(Qt::black) : QColor(20, 20, 20, 235));
}

void TabBar::setItems(const QList<TabBarItem *> &items)
{
    // The bar owns its items: the previous list is deleted, and each new item is reparented to the
    // bar and repaints it on change. Selection resets to the first item, or to null for an empty
    // list.
    qDeleteAll(items_);
    items_ = items;
    for (TabBarItem *item : items_) {
        item->setParent(this);
        connect(item, &TabBarItem::changed, this, qOverload<>(&QWidget::update));
    }
    selected_ = items_.isEmpty() ? nullptr : items_.first();
    update();
}

TabBarItem *TabBar::itemWithTag(int tag) const
{
    for (TabBarItem *item : items_) {
        if (item->tag() == tag)
            return item;
    }
    return nullptr;
}

void TabBar::setSelectedItem(TabBarItem *item)
{
    // Null is accepted and clears the selection; an item that is not in the bar is ignored.
    if (item && !items_.contains(item))
        return;
    selected_ = item;
    update();
}

QRect TabBar::itemRect(const TabBarItem *item) const
{
    const int index = int(items_.indexOf(const_cast<TabBarItem *>(item)));
    // An item that is not in the bar gets a null rectangle, which badgeRect() checks for.
    if (index < 0)
        return {};
    const int count = int(items_.size());
    // Running division leaves no gaps between slices. For example, width 321 with 5 items gives
    // 0–64, 64–128, 128–192, 192–256 and 256–321, so the last slice takes the spare pixel.
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    return {left, 0, right - left, height()};
}

QRect TabBar::badgeRect(const TabBarItem *item) const
{
    if (!item || item->badgeValue().isEmpty())
        return {};
    const QRect r = itemRect(item);
    if (r.isNull())
        return {};
    const QFontMetrics metrics(Fonts::boldSystemFont(11));
    // The badge is at least as wide as it is tall, so short text gets a circle; longer text gets 5
    // pixels of padding on each side.
    const int w = qMax(badgeHeight, metrics.horizontalAdvance(item->badgeValue()) + 10);
    // Over the image's top right corner, as the platform draws it.
    const int x = r.center().x() + iconSize / 2 - w / 2 + 4;
    return {x, 2, w, badgeHeight};
}

QSize TabBar::intrinsicContentSize() const
{
    // A width of -1 states no preferred width, only the fixed height of 49.
    return {-1, 49};
}

void TabBar::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(255, 255, 255, 40));
    painter.drawLine(0, 0, width(), 0);
    const QColor idle(150, 150, 150);
    for (TabBarItem *item : std::as_const(items_)) {
        const QRect r = itemRect(item);
        const bool chosen = item == selected_;
        const QColor colour = chosen ? tintColor() : idle;
        // The icon box is a 30-pixel square centred in the slice at y 4. The image is scaled to
        // fit inside it, keeping its aspect ratio.
        const QRectF icon(r.center().x() - iconSize / 2.0, 4, iconSize, iconSize);
        if (!item->image().isNull()) {
            const QSizeF size = item->image().size().scaled(icon.size(), Qt::KeepAspectRatio);
            const QRectF target(icon.center().x() - size.width() / 2, icon.center().y() - size.height() / 2,
                                size.width(), size.height());
            painter.save();
            painter.setOpacity(chosen ? 1.0 : 0.6);
            item->image().draw(painter, target);
            painter.restore();
        }
        painter.setFont(Fonts::systemFont(10));
        painter.setPen(colour);
        // The title fills the space under the icon and is elided to the slice width less 4.
        const QRect text(r.x() + 2, int(icon.bottom()) + 1, r.width() - 4, r.height() - int(icon.bottom()) - 2);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                         painter.fontMetrics().elidedText(item->title(), Qt::ElideRight, text.width()));
        // The ring is drawn only on the chosen item while the bar has focus and the keyboard is in
        // use.
        if (hasFocus() && chosen && KeyboardUse::shared().isActive()) {
            painter.setPen(QPen(tintColor(), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
        }
        const QRect badge = badgeRect(item);
        if (!badge.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 59, 48));
            painter.drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
            painter.setPen(Qt::white);
            painter.setFont(Fonts::boldSystemFont(11));
            painter.drawText(badge, Qt::AlignCenter, item->badgeValue());
        }
    }
}

void TabBar::userSelect(TabBarItem *item)
{
    // A null item is ignored, so nothing is selected and the callback does not run.
    if (!item)
        return;
    setSelectedItem(item);
    if (selection_)
        selection_(item);
}

void TabBar::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Other buttons, and releases outside the bar, go to the base class.
    if (event->button() != Qt::LeftButton || !rect().contains(pos)) {
        View::mouseReleaseEvent(event);
        return;
    }
    for (TabBarItem *item : std::as_const(items_)) {
        if (itemRect(item).contains(pos)) {
            userSelect(item);
            break;
        }
    }
    // The release is accepted even when it hits no slice. Clicking the selected item again still
    // runs the callback.
    event->accept();
}

void TabBar::keyPressEvent(QKeyEvent *event)
{
    // index is -1 when nothing is selected. In that case Left does nothing, Right selects the
    // first item, and Return does nothing because userSelect() ignores null.
    const int index = int(items_.indexOf(selected_));
    switch (event->key()) {
    case Qt::Key_Left:
        if (index > 0)
            userSelect(items_[index - 1]);
        break;
    case Qt::Key_Right:
        if (index + 1 < items_.size())
            userSelect(items_[index + 1]);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Return, Enter and Space run the callback again for the current item without changing it.
        userSelect(selected_);
        break;
    default:
        View::keyPressEvent(event);
        return;
    }
    event->accept();
}
