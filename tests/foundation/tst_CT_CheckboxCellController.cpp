/*
 * Tests how a checkbox row controller and its cell place, show and toggle the row's box, both
 * inside a table and on their own. It checks where the box sits while editing, which closure a tap
 * runs, how boxes behave when cells are reused by scrolling, and how a box moves from one cell to
 * another. Each test gets a fresh TableFixture from init, which cleanup drops. Rows come from
 * checkboxRow, which can log every value passed to the row's checkbox closure into a list the test
 * owns.
 */
#include "foundation/CT_CheckboxCellController.h"
#include "foundation/CT_CheckboxTableViewCell.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/UIControlQSBlockButton.h"
#include "support/TableFixture.h"

#include <QScrollBar>
#include <QTest>
#include <memory>

namespace {

using CheckboxRow = std::shared_ptr<CT_CheckboxCellController>;

// Builds a titled row; when changes is given, every flip of the box appends its new selected state
// to that list.
CheckboxRow checkboxRow(const QString &title, QList<bool> *changes = nullptr)
{
    CheckboxRow row = CT_CheckboxCellController::create();
    row->setTitle(title);
    // The closure keeps only the raw pointer, so the caller's list must outlive any tap on the
    // box.
    if (changes)
        row->setCheckboxBlock([changes](bool selected) { changes->append(selected); });
    return row;
}

} // namespace

class CT_CheckboxCellControllerTest : public QObject
{
    Q_OBJECT

private:
    // Recreated for each test so no table, window or editing state leaks from one test into the
    // next.
    std::unique_ptr<TableFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<TableFixture>(); }

    void cleanup() { fixture.reset(); }

    void boxSitsInTheGutterWhileEditing()
    {
        CheckboxRow row = checkboxRow(QStringLiteral("a"));
        fixture->show({row});
        auto *cell = qobject_cast<CT_CheckboxTableViewCell *>(fixture->cellOf(0));
        QVERIFY(cell);
        QCOMPARE(cell->checkbox(), row->checkbox());
        QVERIFY(row->canEdit());
        QVERIFY(!row->checkbox()->isVisible());
        fixture->table->setEditing(true);
        QCOMPARE(row->checkbox()->parentWidget(), cell->contentView());
        QVERIFY(row->checkbox()->isVisible());
        // The 20x20 box ends 5 points short of the gutter's right edge and is centred vertically;
        // for a 44-high cell y is (44 - 20) / 2 = 12.
        QCOMPARE(row->checkbox()->geometry(),
                 QRect(int(TableView::editingGutterWidth) - 25, (cell->height() - 20) / 2, 20, 20));
        // Leaving editing, the box goes out past the content's left edge with the content.
        fixture->table->setEditing(false);
        // The box's right edge must be at or left of x = 0, so the box is fully out of view.
        QVERIFY(row->checkbox()->x() + row->checkbox()->width() <= 0);

        // A row that shows no box keeps it hidden.
        row->setShowCheckbox(false);
        // Reloading makes the cell read showCheckbox again before editing starts.
        fixture->table->reloadData();
        fixture->table->setEditing(true);
        QVERIFY(!row->checkbox()->isVisible());
    }

    void selectingWhileEditingFlipsTheBox()
    {
        QList<bool> changes;
        int taps = 0;
        CheckboxRow row = checkboxRow(QStringLiteral("a"), &changes);
        row->setTapBlock([&taps] { ++taps; });
        fixture->show({row});
        fixture->table->setEditing(true);
        // A click at (200, 20) lands in the row body, away from the box; while editing it must
        // flip the box and log true, but not run the tap closure or leave a selected row in the
        // table.
        QTest::mouseClick(fixture->cellOf(0), Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(changes, QList<bool>{true});
        QVERIFY(row->selected());
        QVERIFY(row->checkbox()->isSelected());
        QCOMPARE(taps, 0);
        QVERIFY(!fixture->table->indexPathForSelectedRow().isValid());

        // Outside editing the tap closure runs instead.
        fixture->table->setEditing(false);
        // Out of editing the same click runs the tap closure once, logs no new change, and the row
        // stays selected.
        QTest::mouseClick(fixture->cellOf(0), Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(taps, 1);
        QCOMPARE(changes.size(), 1);
        QVERIFY(row->selected());
    }

    void tappingTheBox()
    {
        QList<bool> changes;
        CheckboxRow row = checkboxRow(QStringLiteral("a"), &changes);
        fixture->show({row});
        fixture->table->setEditing(true);
        // Keeps its own owner of the box, so the box outlives the row and the table torn down
        // below.
        std::shared_ptr<CheckBox> box = row->checkbox();
        QTest::mouseClick(box.get(), Qt::LeftButton, {}, box->rect().center());
        QCOMPARE(changes, QList<bool>{true});
        QTest::mouseClick(box.get(), Qt::LeftButton, {}, box->rect().center());
        QCOMPARE(changes, (QList<bool>{true, false}));
        QVERIFY(!row->selected());

        // After the row is gone its box still flips, and nothing else happens.
        fixture->window.reset();
        fixture->table = nullptr;
        // The expired weak pointer proves that the local shared_ptr was the last owner of the row.
        std::weak_ptr<CT_CheckboxCellController> weak = row;
        row.reset();
        QVERIFY(weak.expired());
        QWidget holder;
        // The box needs a shown parent to receive the click.
        box->setParent(&holder);
        holder.show();
        QTest::mouseClick(box.get(), Qt::LeftButton, {}, box->rect().center());
        QVERIFY(box->isSelected());
        // The box still flips, but the log stays at two entries: the row's closure does not run
        // once the row is gone.
        QCOMPARE(changes.size(), 2);
        // Detached before holder is destroyed, because a QWidget deletes its children while the
        // shared_ptr still owns the box.
        box->setParent(nullptr);
    }

    void twoTapsRestoreTheBox()
    {
        QWidget holder;
        std::shared_ptr<CheckBox> box = CheckBox::checkBoxWithFrame(QRect(0, 0, 20, 20));
        box->setParent(&holder);
        holder.show();
        QList<bool> seen;
        // The closure reads the box's state when it runs; seen becoming true then false shows the
        // flip happens before the closure is called.
        UIControlQSBlockButton::setTapBlock(box.get(), [&] { seen.append(box->isSelected()); });
        QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(box->isSelected());
        QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!box->isSelected());
        QCOMPARE(seen, (QList<bool>{true, false}));
        box->setParent(nullptr);
        // Sized by its background image, when there is one.
        const Image background = box->backgroundImage(Button::Normal);
        // With no background image the intrinsic size is the invalid QSize(-1, -1).
        QCOMPARE(box->intrinsicContentSize(), background.isNull() ? QSize(-1, -1) : background.size().toSize());
    }

    void checkedRowsStayCheckedWhenScrolled()
    {
        QList<CheckboxRow> rows;
        // Sixty rows, so that scrolling to the bottom moves row 1 off screen and its cell can be
        // reused for other rows.
        for (int i = 0; i < 60; ++i)
            rows.append(checkboxRow(QString::number(i)));
        fixture->show(QList<ClassyTable::Row>(rows.cbegin(), rows.cend()));
        fixture->table->setEditing(true);
        QTest::mouseClick(fixture->cellOf(1), Qt::LeftButton, {}, QPoint(200, 20));
        QVERIFY(rows[1]->selected());
        fixture->table->setContentOffset(fixture->table->verticalScrollBar()->maximum());
        for (const IndexPath &path : fixture->table->indexPathsForVisibleRows()) {
            // static_cast is used because every row here is a checkbox row, so every visible cell
            // is a checkbox cell.
            auto *cell = static_cast<CT_CheckboxTableViewCell *>(fixture->cellOf(path.row()));
            // Each reused cell must hold its own row's unchecked box, not row 1's checked box, and
            // have it inside its content view.
            QCOMPARE(cell->checkbox(), rows[path.row()]->checkbox());
            QVERIFY(!cell->checkbox()->isSelected());
            QCOMPARE(cell->checkbox()->parentWidget(), cell->contentView());
        }
        // Back at the top, row 1's cell must show the checked box again, visible and inside its
        // content view.
        fixture->table->setContentOffset(0);
        auto *cell = static_cast<CT_CheckboxTableViewCell *>(fixture->cellOf(1));
        QVERIFY(cell->checkbox()->isSelected());
        QVERIFY(cell->checkbox()->isVisible());
        QCOMPARE(cell->checkbox()->parentWidget(), cell->contentView());
    }

    // A box that moved on to another cell is not taken from it by the cell it left.
    void boxesMoveBetweenCells()
    {
        // Cells are built directly, with no table, and both use the reuse identifier "c".
        auto first = std::make_unique<CT_CheckboxTableViewCell>(TableViewCell::Style::Default, QStringLiteral("c"));
        auto second = std::make_unique<CT_CheckboxTableViewCell>(TableViewCell::Style::Default, QStringLiteral("c"));
        std::shared_ptr<CheckBox> box = CheckBox::checkBoxWithFrame(QRect(0, 0, 20, 20));
        std::shared_ptr<CheckBox> other = CheckBox::checkBoxWithFrame(QRect(0, 0, 20, 20));
        // Both cells are set to editing first, so setCheckbox puts the box inside the content
        // view.
        first->setEditing(true, false);
        second->setEditing(true, false);
        first->setCheckbox(box);
        QCOMPARE(box->parentWidget(), first->contentView());
        second->setCheckbox(box);
        QCOMPARE(box->parentWidget(), second->contentView());
        // Giving first a new box must leave box under second, the cell that took it last.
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

// QTEST_MAIN builds main, which runs each private slot in turn with init before it and cleanup
// after it.
QTEST_MAIN(CT_CheckboxCellControllerTest)
#include "tst_CT_CheckboxCellController.moc"
