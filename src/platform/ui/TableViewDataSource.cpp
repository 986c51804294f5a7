/*
 * Default answers of a table's data source. Each one means "nothing special": one section, no
 * titles or identities (null strings), no editing or moving, no section index. Subclasses must
 * still answer the row count and the cell.
 */
#include "platform/ui/TableViewDataSource.h"

TableViewDataSource::~TableViewDataSource() = default;

int TableViewDataSource::numberOfSections(TableView *)
{
    return 1;
}

QString TableViewDataSource::titleForHeaderInSection(TableView *, int)
{
    return {};
}

QString TableViewDataSource::titleForRowAtIndexPath(TableView *, const IndexPath &)
{
    return {};
}

// A null string, so the table falls back to the row's title to find it again.
QString TableViewDataSource::identityForRowAtIndexPath(TableView *, const IndexPath &)
{
    return {};
}

bool TableViewDataSource::canEditRowAtIndexPath(TableView *, const IndexPath &)
{
    return false;
}

bool TableViewDataSource::canMoveRowAtIndexPath(TableView *, const IndexPath &)
{
    return false;
}

// Does nothing: with no row editable by default, there is nothing to carry out.
void TableViewDataSource::commitEditingStyle(TableView *, TableView::EditingStyle, const IndexPath &) {}

void TableViewDataSource::moveRowAtIndexPath(TableView *, const IndexPath &, const IndexPath &) {}

QStringList TableViewDataSource::sectionIndexTitles(TableView *)
{
    return {};
}

int TableViewDataSource::sectionForSectionIndexTitle(TableView *, const QString &, int index)
{
    // Maps the tapped title's position straight to the section at that position, so title 3 goes
    // to section 3.
    return index;
}
