#pragma once

#include <QString>

class BarButtonItem;
class Toolbar;

// Changing a toolbar's items.
namespace UIToolbarQS {

// Puts a copy of item with the new title in its place and answers it; null when item is not on the bar.
BarButtonItem *updateButton(Toolbar *toolbar, BarButtonItem *item, const QString &text);
// Keeps only the items whose tag is odd.
void removeUnNeededToolbarButtons(Toolbar *toolbar);

} // namespace UIToolbarQS
