/*
 * Holds a shown window with one table for row tests; animations stay off from construction until
 * the stores and window are gone.
 */
#include "support/TableFixture.h"

#include "platform/ui/Animations.h"

#include <QTest>

TableFixture::TableFixture()
{
    Animations::setEnabled(false);
    stores = std::make_unique<SyncedStoresFixture>();
}

TableFixture::~TableFixture()
{
    // The window goes first, taking the table it owns, so no cell outlives the stores; the table
    // pointer is then cleared.
    window.reset();
    table = nullptr;
    stores.reset();
    Animations::setEnabled(true);
}

void TableFixture::show(const QList<ClassyTable::Row> &rows)
{
    window = std::make_unique<QWidget>();
    window->resize(320, 480);
    table = new ClassyTable(QRect(0, 0, 320, 480), TableView::Style::Plain, window.get());
    table->addSection(QString());
    for (const ClassyTable::Row &row : rows)
        table->addRow(row);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    table->reloadData();
}

TableViewCell *TableFixture::cellOf(int row) const
{
    return table->cellForRowAtIndexPath(IndexPath(0, row));
}
