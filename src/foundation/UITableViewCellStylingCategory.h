#pragma once

class TableViewCell;

// The standard row look for cells outside ClassyTable.
namespace UITableViewCellStylingCategory {

// The stretched row background, white text and the grey selection.
void setReelcastBackground(TableViewCell *cell);

} // namespace UITableViewCellStylingCategory
