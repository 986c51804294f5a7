/*
 * Holds what a bar shows for one item, and each setter emits changed() so views can resync.
 * trigger() does nothing while the item is disabled. Otherwise it emits triggered() and runs the
 * action inside a UserInitiatedScope, unless a target was given and has since been destroyed. The
 * space factories build a plain item and then change its kind.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/UserInitiatedScope.h"

#include <QWidget>

BarButtonItem::BarButtonItem(const QString &title, Style style, QObject *target, Action action, QObject *parent)
    : QObject(parent)
    , title_(title)
    , style_(style)
{
    setTarget(target, std::move(action));
}

// Done gives "Done" in the Done style. Cancel, and also None, give "Cancel" in the Plain style.
BarButtonItem::BarButtonItem(SystemItem item, QObject *target, Action action, QObject *parent)
    : BarButtonItem(item == SystemItem::Done ? QStringLiteral("Done") : QStringLiteral("Cancel"),
                    item == SystemItem::Done ? Style::Done : Style::Plain, target, std::move(action), parent)
{
    systemItem_ = item;
}

BarButtonItem::BarButtonItem(const Image &image, Style style, QObject *target, Action action, QObject *parent)
    : QObject(parent)
    , image_(image)
    , style_(style)
{
    setTarget(target, std::move(action));
}

BarButtonItem::BarButtonItem(QWidget *customView, QObject *parent)
    : QObject(parent)
    , kind_(Kind::CustomView)
    , customView_(customView)
{
}

BarButtonItem *BarButtonItem::flexibleSpace(QObject *parent)
{
    // Made with no target and no action, so a trigger only emits triggered().
    auto *item = new BarButtonItem(QString(), Style::Plain, nullptr, {}, parent);
    item->kind_ = Kind::FlexibleSpace;
    return item;
}

BarButtonItem *BarButtonItem::fixedSpace(double width, QObject *parent)
{
    auto *item = new BarButtonItem(QString(), Style::Plain, nullptr, {}, parent);
    item->kind_ = Kind::FixedSpace;
    item->width_ = width;
    return item;
}

BarButtonItem::~BarButtonItem()
{
    // A custom view not yet placed in a bar goes with its item.
    if (customView_ && !customView_->parentWidget())
        delete customView_;
}

void BarButtonItem::setTitle(const QString &title)
{
    title_ = title;
    emit changed();
}

void BarButtonItem::setImage(const Image &image)
{
    image_ = image;
    emit changed();
}

void BarButtonItem::setLandscapeImagePhone(const Image &image)
{
    landscapeImage_ = image;
    emit changed();
}

void BarButtonItem::setStyle(Style style)
{
    style_ = style;
    emit changed();
}

void BarButtonItem::setTarget(QObject *target, Action action)
{
    target_ = target;
    // Records that a target was given, so a null QPointer later means the target was destroyed
    // rather than never set.
    hasTarget_ = target != nullptr;
    action_ = std::move(action);
}

void BarButtonItem::setEnabled(bool enabled)
{
    enabled_ = enabled;
    emit changed();
}

void BarButtonItem::setWidth(double width)
{
    width_ = width;
    emit changed();
}

void BarButtonItem::setTintColor(const QColor &colour)
{
    tint_ = colour;
    emit changed();
}

void BarButtonItem::trigger()
{
    // A disabled item emits nothing and runs nothing.
    if (!enabled_)
        return;
    // Emitted before the target check, so it fires even when the action is then skipped.
    emit triggered();
    if (!action_ || (hasTarget_ && !target_))
        return;
    const Action action = action_; // the action may replace or destroy the item
    // The scope lasts for the whole action call.
    UserInitiatedScope scope;
    action();
}
