/*
 * Edits a toolbar's item list: it swaps one item for a retitled copy, or filters items by tag.
 * Each change writes the whole list back without animation.
 */
#include "foundation/UIToolbarQS.h"

#include "foundation/UIBarButtonItemQS.h"
#include "platform/ui/Toolbar.h"

namespace UIToolbarQS {

BarButtonItem *updateButton(Toolbar *toolbar, BarButtonItem *item, const QString &text)
{
    if (!toolbar || !item)
        return nullptr;
    QList<BarButtonItem *> items = toolbar->items();
    // indexOf finds only the first occurrence, so a duplicate item further along keeps its old
    // title.
    const qsizetype index = items.indexOf(item);
    if (index < 0)
        return nullptr;
    BarButtonItem *replacement = UIBarButtonItemQS::buttonWithChangedTitle(item, text);
    // The old item is only taken off the bar here, not deleted.
    items[index] = replacement;
    toolbar->setItems(items, false);
    return replacement;
}

void removeUnNeededToolbarButtons(Toolbar *toolbar)
{
    if (!toolbar)
        return;
    QList<BarButtonItem *> kept;
    for (BarButtonItem *item : toolbar->items()) {
        // Negative odd tags are kept as well, since -3 % 2 is -1, which is not 0.
        if (item->tag() % 2 != 0)
            kept.append(item);
    }
    toolbar->setItems(kept, false);
}

} // namespace UIToolbarQS
