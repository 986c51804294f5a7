/*
 * Gives a cell the shared row background from QuellmoorCellStyler and then grey selection.
 */
#include "foundation/UITableViewCellStylingCategory.h"

#include "foundation/QuellmoorCellStyler.h"
#include "platform/ui/TableViewCell.h"

namespace UITableViewCellStylingCategory {

void setReelcastBackground(TableViewCell *cell)
{
    // The cell must not be null: it is used without a check.
    QuellmoorCellStyler::setRowBackground(cell);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
}

} // namespace UITableViewCellStylingCategory
