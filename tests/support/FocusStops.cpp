/*
 * Walks up from a focused widget through its parents to find the name a test should use for it and
 * the ancestor that draws its focus ring.
 */
#include "support/FocusStops.h"

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

QString FocusStops::name(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *field = qobject_cast<TextField *>(w))
            return field->placeholder();
        if (auto *button = qobject_cast<Button *>(w)) {
            const QString title = button->currentTitle();
            // Every title beginning "Copy to" gives the same name, so a test need not spell out
            // the rest of it.
            if (title.startsWith(QLatin1String("Copy to")))
                return QStringLiteral("Copy to");
            // A button without a title falls back to its accessible name.
            return title.isEmpty() ? button->accessibleName() : title;
        }
    }
    // No field or button among the ancestors: the widget's class name, or "nothing" for a null
    // widget.
    return widget ? QString::fromLatin1(widget->metaObject()->className()) : QStringLiteral("nothing");
}

QWidget *FocusStops::marked(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<Control *>(w) || qobject_cast<PickerView *>(w))
            return w;
        // A table marks its own focus, not that of a widget inside it (a search field).
        if (qobject_cast<TableView *>(w))
            return w == widget ? w : nullptr;
    }
    return nullptr;
}
