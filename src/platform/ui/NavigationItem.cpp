/*
 * Holds what a screen shows in the bar and emits changed after each setter, and also whenever a
 * bar button item it holds changes, so a single signal tells watchers to refresh.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"

#include <QWidget>

NavigationItem::NavigationItem(QObject *parent)
    : QObject(parent)
{
}

void NavigationItem::setTitle(const QString &title)
{
    // The title is the only setter that skips unchanged values.
    if (title == title_)
        return;
    title_ = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget *view)
{
    titleView_ = view;
    emit changed();
}

void NavigationItem::watch(BarButtonItem *item)
{
    // The unique connection means an item set twice, or set in two slots, is connected only once;
    // an item that has been replaced stays connected.
    if (item)
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem *item)
{
    left_ = item;
    watch(item);
    emit changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem *item)
{
    right_ = item;
    watch(item);
    emit changed();
}

void NavigationItem::setBackBarButtonItem(BarButtonItem *item)
{
    back_ = item;
    watch(item);
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    hidesBack_ = hides;
    emit changed();
}
