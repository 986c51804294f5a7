/*
 * Table-view forms of the header and row styling; each passes only the text or the cell on to
 * UIViewStylingCategory or UITableViewCellStylingCategory.
 */
#include "foundation/UITableViewStylingCategory.h"

#include "foundation/UITableViewCellStylingCategory.h"
#include "foundation/UIViewStylingCategory.h"

namespace UITableViewStylingCategory {

QWidget *styledHeaderForText(TableView *, const QString &text)
{
    // The header depends only on the text, not on the table.
    return UIViewStylingCategory::styledHeaderForText(text);
}

void setReelcastBackground(TableView *, TableViewCell *cell)
{
    UITableViewCellStylingCategory::setReelcastBackground(cell);
}

} // namespace UITableViewStylingCategory
