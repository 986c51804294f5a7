/*
 * Lays out a row of items. items_ holds weak pointers to the items, and widgets_ holds the widget
 * built for each one at the same index. rebuild empties the layout and builds one entry per live
 * item, keeping the two lists paired so widgetForItem can map an item to its widget. setItems
 * moves the destroyed signals onto the new items, so an item that dies starts a later rebuild.
 * paintEvent fills the tint or draws the background image, adds a top hairline, then lets View
 * paint.
 */
#include "platform/ui/Toolbar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarItemButton.h"

#include <QHBoxLayout>
#include <QPainter>

Toolbar::Toolbar(QWidget *parent)
    : View(parent)
    , layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(8, 0, 8, 0);
    layout_->setSpacing(8);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The shared appearance is read only here, so later changes to it reach only toolbars made
    // after them.
    background_ = appearance().backgroundImage;
}

Toolbar::Appearance &Toolbar::appearance()
{
    static Appearance defaults;
    return defaults;
}

QList<BarButtonItem *> Toolbar::items() const
{
    QList<BarButtonItem *> list;
    // A destroyed item's QPointer reads null, so it is left out even before the queued rebuild has
    // removed it.
    for (const auto &item : items_) {
        if (item)
            list.append(item);
    }
    return list;
}

void Toolbar::setItems(const QList<BarButtonItem *> &items, bool animated)
{
    Q_UNUSED(animated) // items change in place; the bar has no transition of its own
    for (const auto &item : items_) {
        // Old items are unhooked so that destroying one of them no longer rebuilds this bar.
        if (item)
            disconnect(item, nullptr, this, nullptr);
    }
    items_.clear();
    for (BarButtonItem *item : items) {
        items_.append(item);
        // Queued, so rebuild runs after the item is gone, when its QPointer is null and removeAll
        // drops it.
        connect(item, &QObject::destroyed, this, &Toolbar::rebuild, Qt::QueuedConnection);
    }
    rebuild();
}

QWidget *Toolbar::widgetForItem(const BarButtonItem *item) const
{
    // Lookup is by index, since rebuild appends exactly one widget entry per item; spaces hold
    // null.
    for (int i = 0; i < items_.size() && i < widgets_.size(); ++i) {
        if (items_.at(i) == item)
            return widgets_.at(i);
    }
    return nullptr;
}

void Toolbar::rebuild()
{
    while (QLayoutItem *entry = layout_->takeAt(0)) {
        if (QWidget *w = entry->widget()) {
            // Buttons belong to the bar and are deleted later in case one is handling an event;
            // custom views are only hidden.
            if (qobject_cast<BarItemButton *>(w))
                w->deleteLater();
            else
                w->hide(); // a custom view stays its item's
        }
        delete entry;
    }
    widgets_.clear();
    items_.removeAll(nullptr);
    for (const auto &item : items_) {
        switch (item->kind()) {
        case BarButtonItem::Kind::FlexibleSpace:
            layout_->addStretch(1);
            widgets_.append(nullptr);
            break;
        case BarButtonItem::Kind::FixedSpace:
            // A fractional width is cut to whole pixels, so 10.7 gives 10.
            layout_->addSpacing(int(item->width()));
            widgets_.append(nullptr);
            break;
        case BarButtonItem::Kind::CustomView: {
            QWidget *view = item->customView();
            if (view) {
                view->setParent(this);
                layout_->addWidget(view, 0, Qt::AlignVCenter);
                view->show();
            }
            // A null custom view still takes a slot, keeping items_ and widgets_ aligned.
            widgets_.append(view);
            break;
        }
        case BarButtonItem::Kind::Button: {
            auto *button = new BarItemButton(item, this);
            layout_->addWidget(button, 0, Qt::AlignVCenter);
            widgets_.append(button);
            break;
        }
        }
    }
    update();
}

void Toolbar::setBarTintColor(const QColor &colour)
{
    barTint_ = colour;
    update();
}

void Toolbar::setBackgroundImage(const Image &image)
{
    background_ = image;
    update();
}

QSize Toolbar::intrinsicContentSize() const
{
    return QSize(-1, 44);
}

void Toolbar::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (background_.isNull())
        painter.fillRect(rect(), barTint_);
    else
        background_.draw(painter, rect());
    // Translucent black, alpha 60 of 255, for a hairline along the top edge.
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawLine(0, 0, width(), 0);
    // The painter is ended first because View::paintEvent opens its own painter on the same
    // widget; it draws any background and border over the fill.
    painter.end();
    View::paintEvent(event);
}
