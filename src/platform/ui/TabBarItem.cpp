/*
 * Stores one tab item's title, image and tag, and emits changed() from setBadgeValue only when the
 * badge's text or its nullness differs from before.
 */
#include "platform/ui/TabBarItem.h"

TabBarItem::TabBarItem(const QString &title, const Image &image, int tag, QObject *parent)
    : QObject(parent)
    , title_(title)
    , image_(image)
    , tag_(tag)
{
}

void TabBarItem::setBadgeValue(const QString &badge)
{
    if (badge == badge_ && badge.isNull() == badge_.isNull())
        return;
    badge_ = badge;
    emit changed();
}
