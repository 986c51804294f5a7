#pragma once

#include "platform/ui/BarButtonItem.h"

// Makers of bar items.
namespace UIBarButtonItemQS {

// A new plain item like item (style, target, action, tag) with the new title; the parent is item's.
BarButtonItem *buttonWithChangedTitle(const BarButtonItem *item, const QString &title);
// An item with both images; the landscape one shows on a phone in landscape.
BarButtonItem *buttonWithImage(const Image &image, const Image &landscapeImagePhone, BarButtonItem::Style style,
                               QObject *target, BarButtonItem::Action action, QObject *parent = nullptr);
// A 24 x 24 button showing the image as a template, glowing while pressed, acting on a tap;
// wrapped as an item.
BarButtonItem *touchableButtonWithImage(const Image &image, BarButtonItem::Style style, QObject *target,
                                        BarButtonItem::Action action, QObject *parent = nullptr);

} // namespace UIBarButtonItemQS
