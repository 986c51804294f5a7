#pragma once

#include "foundation/ClassyTable.h"
#include "support/SyncedStoresFixture.h"

#include <QList>
#include <QWidget>
#include <memory>

class TableViewCell;

// For tests of table rows and cells: animations off and fresh synced stores for its lifetime, and a
// shown window holding a table. The window goes before the stores; animations come back on last.
class TableFixture
{
public:
    TableFixture();
    ~TableFixture();
    TableFixture(const TableFixture &) = delete;
    TableFixture &operator=(const TableFixture &) = delete;

    // A shown 320x480 plain table of one untitled section holding rows, reloaded.
    void show(const QList<ClassyTable::Row> &rows);
    // The cell on screen for a row of that section, or null.
    TableViewCell *cellOf(int row) const;

    std::unique_ptr<SyncedStoresFixture> stores;
    std::unique_ptr<QWidget> window;
    ClassyTable *table = nullptr; // owned by window
};
