#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"

#include <QString>
#include <QStringList>

class TableViewCell;

// What a TableView asks about its content. Only the row count and the cell must be answered; every
// other question has an answer meaning "nothing special".
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource();

    // One section unless answered.
    virtual int numberOfSections(TableView *tableView);
    virtual int numberOfRowsInSection(TableView *tableView, int section) = 0;
    // The cell for the row, dequeued or new; the table takes a new cell as its child. A null cell
    // leaves the row blank.
    virtual TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &path) = 0;
    // A null title: the section has no title header.
    virtual QString titleForHeaderInSection(TableView *tableView, int section);
    // The title the row shows, by which the table finds the row again after a reload. Null: not
    // answered, the table reads the row's cell while it is on screen.
    virtual QString titleForRowAtIndexPath(TableView *tableView, const IndexPath &path);
    // What the row stands for (a movie, say), by which the table finds the row again after a reload
    // before it looks for its title: a row renamed meanwhile is still the same row. Null: not answered.
    virtual QString identityForRowAtIndexPath(TableView *tableView, const IndexPath &path);

    // Whether the row takes part in editing (gutter, deletion); no row does unless answered.
    virtual bool canEditRowAtIndexPath(TableView *tableView, const IndexPath &path);
    // Whether the row can be dragged to another place while the table edits.
    virtual bool canMoveRowAtIndexPath(TableView *tableView, const IndexPath &path);
    // The user asked for the row's editing style to be carried out (its deletion, say). The data
    // source changes its content and tells the table (deleteRowsAtIndexPaths, reloadData).
    virtual void commitEditingStyle(TableView *tableView, TableView::EditingStyle style, const IndexPath &path);
    // The user moved a row; the table already shows it at its new place.
    virtual void moveRowAtIndexPath(TableView *tableView, const IndexPath &from, const IndexPath &to);

    // The titles of the section index; none shows no index.
    virtual QStringList sectionIndexTitles(TableView *tableView);
    // The section a tap on an index title goes to; -1 means the table does not scroll.
    virtual int sectionForSectionIndexTitle(TableView *tableView, const QString &title, int index);
};
