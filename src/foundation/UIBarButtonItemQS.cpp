/*
 * Builds bar items three ways: a retitled copy of an existing item, an item with separate portrait
 * and landscape images, and an item wrapping a small button whose tap triggers the item.
 */
#include "foundation/UIBarButtonItemQS.h"

#include "foundation/UIControlQSBlockButton.h"
#include "platform/ui/Button.h"

#include <QPointer>

namespace UIBarButtonItemQS {

BarButtonItem *buttonWithChangedTitle(const BarButtonItem *item, const QString &title)
{
    if (!item)
        return nullptr;
    // Only title, style, target, action and parent go into the copy; images and other settings of
    // the original are not carried over.
    auto *copy = new BarButtonItem(title, item->style(), item->target(), item->action(), item->parent());
    if (item->hasTarget() && !item->target())
        copy->setTarget(nullptr, {}); // the original's target has gone: the copy does nothing either
    copy->setTag(item->tag());
    return copy;
}

BarButtonItem *buttonWithImage(const Image &image, const Image &landscapeImagePhone, BarButtonItem::Style style,
                               QObject *target, BarButtonItem::Action action, QObject *parent)
{
    auto *item = new BarButtonItem(image, style, target, std::move(action), parent);
    item->setLandscapeImagePhone(landscapeImagePhone);
    return item;
}

BarButtonItem *touchableButtonWithImage(const Image &image, BarButtonItem::Style style, QObject *target,
                                        BarButtonItem::Action action, QObject *parent)
{
    auto *button = new Button;
    button->setFixedSize(24, 24);
    button->setImage(image.withRenderingMode(Image::RenderingMode::AlwaysTemplate));
    button->setShowsTouchWhenHighlighted(true);
    auto *item = new BarButtonItem(button, parent);
    item->setStyle(style);
    item->setTarget(target, action);
    // The closure holds a QPointer, so it does not keep the item alive and does nothing once the
    // item has been deleted.
    QPointer<BarButtonItem> weak(item);
    UIControlQSBlockButton::setTapBlock(button, [weak] {
        if (weak)
            weak->trigger();
    });
    return item;
}

} // namespace UIBarButtonItemQS
