/*
 * Keeps per-widget state in dynamic Qt properties: the gesture types captured from a TableView,
 * and the direction bits a subview claims. mostlyScrollViewForView reads those bits on the touched
 * widget and its ancestors, then removes or re-adds the scroll view's stored gestures.
 * storeGestureRecognisers has to run first, because the enable and disable calls only replay the
 * stored list. A widget whose properties were never set reads an empty list and direction 0.
 */
#include "foundation/UIViewMostlyScroller.h"

#include "platform/ui/TableView.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char *storedProperty = "qsStoredGestureRecognisers";
constexpr const char *directionProperty = "qsNonScrollDirection";

// Converts the stored ints back to gesture types. The list is empty when storeGestureRecognisers
// never ran on the view.
QList<Qt::GestureType> stored(const QWidget *view)
{
    QList<Qt::GestureType> types;
    for (const QVariant &value : view->property(storedProperty).toList())
        types.append(Qt::GestureType(value.toInt()));
    return types;
}

// A table's viewport is part of the table.
bool isScrollView(const QWidget *scrollView, const QWidget *widget)
{
    if (widget == scrollView)
        return true;
    auto *table = qobject_cast<const TableView *>(scrollView);
    return table && widget == table->viewport();
}
} // namespace

namespace UIViewMostlyScroller {

// A view that is not a TableView stores an empty list, so later enable and disable calls leave it
// untouched.
void storeGestureRecognisers(QWidget *view)
{
    QVariantList types;
    if (auto *table = qobject_cast<TableView *>(view)) {
        for (Qt::GestureType type : table->gestureRecognizers())
            types.append(int(type));
    }
    view->setProperty(storedProperty, types);
}

void qsDisableRecognisers(QWidget *view)
{
    if (auto *table = qobject_cast<TableView *>(view)) {
        for (Qt::GestureType type : stored(view))
            table->removeGestureRecognizer(type);
    }
}

void qsEnableRecognisers(QWidget *view)
{
    if (auto *table = qobject_cast<TableView *>(view)) {
        for (Qt::GestureType type : stored(view))
            table->addGestureRecognizer(type);
    }
}

void setNonScrollDirection(QWidget *view, unsigned mask)
{
    view->setProperty(directionProperty, mask);
}

unsigned nonScrollDirection(const QWidget *view)
{
    return view->property(directionProperty).toUInt();
}

// Example with mask 1: a slider marked with direction 1 inside a table row matches at the first
// check, since 1 & 1 is set, and the table's gestures are detached. A label with direction 0 walks
// up until it reaches the table's viewport or the top, and the gestures are attached again.
QWidget *mostlyScrollViewForView(QWidget *scrollView, QWidget *touched, unsigned mask)
{
    if (!touched)
        return nullptr;
    if (isScrollView(scrollView, touched)) {
        qsEnableRecognisers(scrollView);
        return touched;
    }
    // Checks touched itself first, then each ancestor. The scroll view's own bits are never read,
    // because the walk stops on reaching it or its viewport.
    for (QWidget *view = touched;;) {
        if (nonScrollDirection(view) & mask) {
            qsDisableRecognisers(scrollView);
            break;
        }
        view = view->parentWidget();
        if (!view || isScrollView(scrollView, view)) {
            qsEnableRecognisers(scrollView);
            break;
        }
    }
    return touched;
}

} // namespace UIViewMostlyScroller
