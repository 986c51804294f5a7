#include "foundation/CT_CheckboxCellController.h"
#include "foundation/CT_CheckboxTableViewCell.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/UIControlQSBlockButton.h"
#include "platform/ui/Animations.h"
#include "support/SyncedStoresFixture.h"

#include <QScrollBar>
#include <QTest>
#include <memory>

namespace {

using CheckboxRow = std::shared_ptr<CT_CheckboxCellController>;

CheckboxRow checkboxRow(const QString &title, QList<bool> *changes = nullptr)
{
    CheckboxRow row = CT_CheckboxCellController::create();
    row->setTitle(title);
    if (changes)
        row->setCheckboxBlock([changes](bool selected) { changes->append(selected); });
    return row;
}

} // namespace

class CT_CheckboxCellControllerTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SyncedStoresFixture> stores;
    std::unique_ptr<QWidget> window;
    ClassyTable *table = nullptr;

    void show(const QList<CheckboxRow> &rows)
    {
        window = std::make_unique<QWidget>();
        window->resize(320, 480);
        table = new ClassyTable(QRect(0, 0, 320, 480), TableView::Style::Plain, window.get());
        table->addSection(QString());
        for (const CheckboxRow &row : rows)
            table->addRow(row);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        table->reloadData();
    }

    TableViewCell *cellOf(int row) { return table->cellForRowAtIndexPath(IndexPath(0, row)); }

private slots:
    void init()
    {
        Animations::setEnabled(false);
        stores = std::make_unique<SyncedStoresFixture>();
    }

    void cleanup()
    {
        window.reset();
        table = nullptr;
        stores.reset();
        Animations::setEnabled(true);
    }

    void boxSitsInTheGutterWhileEditing()
    {
        CheckboxRow row = checkboxRow(QStringLiteral("a"));
        show({row});
        auto *cell = qobject_cast<CT_CheckboxTableViewCell *>(cellOf(0));
        QVERIFY(cell);
        QCOMPARE(cell->checkbox(), row->checkbox());
        QVERIFY(row->canEdit());
        QVERIFY(!row->checkbox()->isVisible());
        table->setEditing(true);
        QCOMPARE(row->checkbox()->parentWidget(), cell->contentView());
        QVERIFY(row->checkbox()->isVisible());
        QCOMPARE(row->checkbox()->geometry(),
                 QRect(int(TableView::editingGutterWidth) - 25, (cell->height() - 20) / 2, 20, 20));
        // Leaving editing, the box goes out past the content's left edge with the content.
        table->setEditing(false);
        QVERIFY(row->checkbox()->x() + row->checkbox()->width() <= 0);

        // A row that shows no box keeps it hidden.
        row->setShowCheckbox(false);
        table->reloadData();
        table->setEditing(true);
        QVERIFY(!row->checkbox()->isVisible());
    }

    void selectingWhileEditingFlipsTheBox()
    {
        QList<bool> changes;
        int taps = 0;
        CheckboxRow row = checkboxRow(QStringLiteral("a"), &changes);
        row->setTapBlock([&taps] { ++taps; });
        show({row});
        table->setEditing(true);
        QTest::mouseClick(cellOf(0), Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(changes, QList<bool>{true});
        QVERIFY(row->selected());
        QVERIFY(row->checkbox()->isSelected());
        QCOMPARE(taps, 0);
        QVERIFY(!table->indexPathForSelectedRow().isValid());

        // Outside editing the tap closure runs instead.
        table->setEditing(false);
        QTest::mouseClick(cellOf(0), Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(taps, 1);
        QCOMPARE(changes.size(), 1);
        QVERIFY(row->selected());
    }

    void tappingTheBox()
    {
        QList<bool> changes;
        CheckboxRow row = checkboxRow(QStringLiteral("a"), &changes);
        show({row});
        table->setEditing(true);
        std::shared_ptr<CheckBox> box = row->checkbox();
        QTest::mouseClick(box.get(), Qt::LeftButton, {}, box->rect().center());
        QCOMPARE(changes, QList<bool>{true});
        QTest::mouseClick(box.get(), Qt::LeftButton, {}, box->rect().center());
        QCOMPARE(changes, (QList<bool>{true, false}));
        QVERIFY(!row->selected());

        // After the row is gone its box still flips, and nothing else happens.
        window.reset();
        table = nullptr;
        std::weak_ptr<CT_CheckboxCellController> weak = row;
        row.reset();
        QVERIFY(weak.expired());
        QWidget holder;
        box->setParent(&holder);
        holder.show();
        QTest::mouseClick(box.get(), Qt::LeftButton, {}, box->rect().center());
        QVERIFY(box->isSelected());
        QCOMPARE(changes.size(), 2);
        box->setParent(nullptr);
    }

    void twoTapsRestoreTheBox()
    {
        QWidget holder;
        std::shared_ptr<CheckBox> box = CheckBox::checkBoxWithFrame(QRect(0, 0, 20, 20));
        box->setParent(&holder);
        holder.show();
        QList<bool> seen;
        UIControlQSBlockButton::setTapBlock(box.get(), [&] { seen.append(box->isSelected()); });
        QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(box->isSelected());
        QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!box->isSelected());
        QCOMPARE(seen, (QList<bool>{true, false}));
        box->setParent(nullptr);
        // Sized by its background image, when there is one.
        const Image background = box->backgroundImage(Button::Normal);
        QCOMPARE(box->intrinsicContentSize(), background.isNull() ? QSize(-1, -1) : background.size().toSize());
    }

    void checkedRowsStayCheckedWhenScrolled()
    {
        QList<CheckboxRow> rows;
        for (int i = 0; i < 60; ++i)
            rows.append(checkboxRow(QString::number(i)));
        show(rows);
        table->setEditing(true);
        QTest::mouseClick(cellOf(1), Qt::LeftButton, {}, QPoint(200, 20));
        QVERIFY(rows[1]->selected());
        table->setContentOffset(table->verticalScrollBar()->maximum());
        for (const IndexPath &path : table->indexPathsForVisibleRows()) {
            auto *cell = static_cast<CT_CheckboxTableViewCell *>(cellOf(path.row()));
            QCOMPARE(cell->checkbox(), rows[path.row()]->checkbox());
            QVERIFY(!cell->checkbox()->isSelected());
            QCOMPARE(cell->checkbox()->parentWidget(), cell->contentView());
        }
        table->setContentOffset(0);
        auto *cell = static_cast<CT_CheckboxTableViewCell *>(cellOf(1));
        QVERIFY(cell->checkbox()->isSelected());
        QVERIFY(cell->checkbox()->isVisible());
        QCOMPARE(cell->checkbox()->parentWidget(), cell->contentView());
    }

    // A box that moved on to another cell is not taken from it by the cell it left.
    void boxesMoveBetweenCells()
    {
        auto first = std::make_unique<CT_CheckboxTableViewCell>(TableViewCell::Style::Default, QStringLiteral("c"));
        auto second = std::make_unique<CT_CheckboxTableViewCell>(TableViewCell::Style::Default, QStringLiteral("c"));
        std::shared_ptr<CheckBox> box = CheckBox::checkBoxWithFrame(QRect(0, 0, 20, 20));
        std::shared_ptr<CheckBox> other = CheckBox::checkBoxWithFrame(QRect(0, 0, 20, 20));
        first->setEditing(true, false);
        second->setEditing(true, false);
        first->setCheckbox(box);
        QCOMPARE(box->parentWidget(), first->contentView());
        second->setCheckbox(box);
        QCOMPARE(box->parentWidget(), second->contentView());
        first->setCheckbox(other);
        QCOMPARE(box->parentWidget(), second->contentView());
        QCOMPARE(other->parentWidget(), first->contentView());
        // Cells going do not take the boxes with them.
        second.reset();
        first.reset();
        QVERIFY(!box->parentWidget());
        QVERIFY(!other->parentWidget());
    }
};

QTEST_MAIN(CT_CheckboxCellControllerTest)
#include "tst_CT_CheckboxCellController.moc"
