/*
 * Colours a table's section index titles in the theme blue; a null table is left unchanged.
 */
#include "screens/style/UITableViewReelcastStyling.h"

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewSectionIndex.h"
#include "screens/style/UIColorReelcast2Styling.h"

void UITableViewReelcastStyling::styleIndex(TableView *table)
{
    if (table)
        table->sectionIndex()->setTitleColor(UIColorReelcast2Styling::blueReelcast());
}
