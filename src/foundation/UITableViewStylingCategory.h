#pragma once

#include <QString>

class QWidget;
class TableView;
class TableViewCell;

// The standard look for table views that are not ClassyTables.
namespace UITableViewStylingCategory {

// The same header view as UIViewStylingCategory's.
QWidget *styledHeaderForText(TableView *tableView, const QString &text);
// UITableViewCellStylingCategory::setReelcastBackground on the cell.
void setReelcastBackground(TableView *tableView, TableViewCell *cell);

} // namespace UITableViewStylingCategory
