/*
 * Replaces a table's styler with one that tints each new cell's icon before the standard styling
 * runs.
 */
#include "screens/style/GestureCellStyler.h"

#include "foundation/ClassyTable.h"
#include "foundation/UIImageConvenience.h"
#include "foundation/UIViewQS.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/style/UIColorReelcast2Styling.h"

std::shared_ptr<GestureCellStyler> GestureCellStyler::styleClassyTable(ClassyTable *table)
{
    // The standard setup runs first, then setStyler swaps in this class's styler, so cells made
    // later go through the override below.
    QuellmoorCellStyler::styleClassyTable(table);
    auto styler = std::make_shared<GestureCellStyler>();
    table->setStyler(styler);
    return styler;
}

void GestureCellStyler::styleAfterCreate(TableViewCell *cell, CT_CellController *row)
{
    const QColor blue = UIColorReelcast2Styling::blueReelcast();
    ImageView *icon = cell->imageView();
    // Both the icon image and the view's tint colour are set to the theme blue before the base
    // styling runs.
    icon->setImage(UIImageConvenience::imageTintedWithColor(icon->image(), blue));
    UIViewQS::safeSetTintColor(icon, blue);
    QuellmoorCellStyler::styleAfterCreate(cell, row);
}
