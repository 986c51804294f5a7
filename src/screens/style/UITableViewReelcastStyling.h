#pragma once

class TableView;

namespace UITableViewReelcastStyling {

// The table's section index titles are blue.
void styleIndex(TableView *table);

} // namespace UITableViewReelcastStyling
