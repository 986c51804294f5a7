/*
 * Tests the shared table cell through plain row controllers. It covers dimming of the text, detail
 * text and image while the whole table edits, no dimming for a single-cell context-menu edit,
 * resetting state on reuse, passing highlight changes to the row, letting the styler replace some
 * accessory types, and whether an accessory button follows the cell's highlight. ListeningRow logs
 * the optional calls a cell makes to its row. IndicatorStyler returns labels whose text shows
 * which indicator a cell used.
 */
#include "foundation/CT_CellController.h"
#include "foundation/CT_CellStyler.h"
#include "foundation/CT_TableViewCell.h"
#include "foundation/ClassyTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/TableFixture.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <memory>

namespace {

using Row = std::shared_ptr<CT_CellController>;

// A row that answers the cell's optional calls.
class ListeningRow final : public CT_CellController
{
public:
    // Every override appends one entry here, and the tests match against these strings.
    QStringList calls;
    void setCell(TableViewCell *, bool highlighted, bool) override
    {
        // The flag is formatted as a number, giving "highlighted 1" or "highlighted 0".
        calls << QStringLiteral("highlighted %1").arg(highlighted);
    }
    void prepareToReuseCell(TableViewCell *) override { calls << QStringLiteral("reuse"); }
};

class IndicatorStyler final : public CT_CellStyler
{
public:
    // Each indicator gets different text, so stylerIndicators can tell which one the cell
    // received.
    std::shared_ptr<QWidget> disclosureIndicator() override { return std::make_shared<Label>(QStringLiteral(">")); }
    std::shared_ptr<QWidget> checkIndicator() override { return std::make_shared<Label>(QStringLiteral("v")); }
};

// Returns the alphas in this order: text label, detail label, image view.
QList<qreal> alphas(TableViewCell *cell)
{
    return {cell->textLabel()->alpha(), cell->detailTextLabel()->alpha(), cell->imageView()->alpha()};
}

} // namespace

class CT_TableViewCellTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TableFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<TableFixture>(); }

    void cleanup() { fixture.reset(); }

    // additions is the row's editing style additions, startAlpha is set on the views before
    // editing, and whileEditing is the alpha expected during editing. The 0.7 row shows that
    // leaving editing restores the value it found, not 1.0, and with 0 additions the alphas are
    // never changed.
    void editingDims_data()
    {
        QTest::addColumn<int>("additions");
        QTest::addColumn<qreal>("startAlpha");
        QTest::addColumn<qreal>("whileEditing");
        QTest::newRow("dims") << 1 << 1.0 << 0.4;
        QTest::newRow("restores what it found") << 1 << 0.7 << 0.4;
        QTest::newRow("never dims") << 0 << 1.0 << 1.0;
    }

    void editingDims()
    {
        QFETCH(int, additions);
        QFETCH(qreal, startAlpha);
        QFETCH(qreal, whileEditing);
        Row row = CT_CellController::create();
        row->setTitle(QStringLiteral("row"));
        row->setEditingStyleAdditions(additions);
        fixture->show({row});
        TableViewCell *cell = fixture->cellOf(0);
        // Alphas are set after show, because the cell exists only once the table has laid it out.
        cell->textLabel()->setAlpha(startAlpha);
        cell->detailTextLabel()->setAlpha(startAlpha);
        cell->imageView()->setAlpha(startAlpha);
        fixture->table->setEditing(true);
        QCOMPARE(alphas(cell), (QList<qreal>{whileEditing, whileEditing, whileEditing}));
        fixture->table->setEditing(false);
        QCOMPARE(alphas(cell), (QList<qreal>{startAlpha, startAlpha, startAlpha}));
    }

    // Editing one cell through its context menu (a swipe) never dims, but is reported.
    void swipeNeverDims()
    {
        Row row = CT_CellController::create();
        row->setTitle(QStringLiteral("row"));
        row->setEditingStyle(TableView::EditingStyle::Delete);
        row->setEditingStyleAdditions(1);
        fixture->show({row});
        TableViewCell *cell = fixture->cellOf(0);
        // A mouse context menu at (30, 10) inside the cell; the global position is mapped from the
        // same point.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 10), cell->mapToGlobal(QPoint(30, 10)));
        QCoreApplication::sendEvent(cell, &event);
        QVERIFY(cell->isEditing());
        // A single-cell edit is reported through cellEditing, even though the table itself is not
        // in editing mode.
        QVERIFY(fixture->table->cellEditing());
        QCOMPARE(alphas(cell), (QList<qreal>{1.0, 1.0, 1.0}));
        // Hiding the menu must end the single-cell edit.
        fixture->table->findChild<QMenu *>()->hide();
        QVERIFY(!fixture->table->cellEditing());
        QCOMPARE(alphas(cell), (QList<qreal>{1.0, 1.0, 1.0}));
    }

    void reusedCellStartsClear()
    {
        auto row = std::make_shared<ListeningRow>();
        row->setEditingStyleAdditions(1);
        fixture->show({row});
        fixture->table->setEditing(true);
        auto *cell = static_cast<CT_TableViewCell *>(fixture->cellOf(0));
        // Confirms the cell is dimmed before reuse, so the next check shows that reuse clears it.
        QCOMPARE(cell->textLabel()->alpha(), 0.4);
        // Reuse must set all three alphas back to 1.0 and call the row's prepareToReuseCell.
        cell->prepareForReuse();
        QCOMPARE(alphas(cell), (QList<qreal>{1.0, 1.0, 1.0}));
        QVERIFY(row->calls.contains(QStringLiteral("reuse")));
    }

    void highlightReachesTheRow()
    {
        auto row = std::make_shared<ListeningRow>();
        fixture->show({row});
        TableViewCell *cell = fixture->cellOf(0);
        // Drops the calls made while showing, so only the click's calls are left.
        row->calls.clear();
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(30, 20));
        // The press highlights and the release removes it, in that order.
        QCOMPARE(row->calls.filter(QStringLiteral("highlighted")), (QStringList{"highlighted 1", "highlighted 0"}));
    }

    void stylerIndicators_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("indicator"); // the styler's view's text, or null
        // Types 1 and 3 are swapped for the styler's view; types 2 and 0 keep no styler view.
        QTest::newRow("chevron") << 1 << ">";
        QTest::newRow("checkmark") << 3 << "v";
        QTest::newRow("detail button is never replaced") << 2 << QString();
        QTest::newRow("none") << 0 << QString();
    }

    void stylerIndicators()
    {
        QFETCH(int, type);
        QFETCH(QString, indicator);
        Row row = CT_CellController::create();
        row->setStyler(std::make_shared<IndicatorStyler>());
        row->setAccessoryType(TableViewCell::AccessoryType(type));
        std::unique_ptr<TableViewCell> cell(row->cell());
        auto *label = qobject_cast<Label *>(cell->accessoryView().get());
        QCOMPARE(label ? label->text() : QString(), indicator);
        // When the styler's view is used, accessoryType reads 0; otherwise it keeps the type that
        // was set.
        QCOMPARE(int(cell->accessoryType()), indicator.isNull() ? type : 0);
    }

    void accessoryButtonWorksNormally_data()
    {
        QTest::addColumn<bool>("normally");
        QTest::newRow("left alone") << true;
        QTest::newRow("follows the row") << false;
    }

    void accessoryButtonWorksNormally()
    {
        QFETCH(bool, normally);
        Row row = CT_CellController::create();
        auto *button = new Button(QStringLiteral("go"));
        button->setShowsTouchWhenHighlighted(true);
        row->setAccessoryView(button);
        std::unique_ptr<TableViewCell> made(row->cell());
        auto *cell = static_cast<CT_TableViewCell *>(made.get());
        // When normally is true, the button ignores the cell's highlight and selection; when
        // false, it shows highlighted with either.
        cell->setLetAccessoryButtonWorkNormally(normally);
        cell->setHighlighted(true, false);
        QCOMPARE(button->isHighlighted(), !normally);
        QVERIFY(button->showsTouchWhenHighlighted());
        cell->setHighlighted(false, false);
        cell->setSelected(true, false);
        QCOMPARE(button->isHighlighted(), !normally);
        // In both cases the button never becomes selected, and its showsTouchWhenHighlighted
        // setting is kept.
        QVERIFY(!button->isSelected());
        QVERIFY(button->showsTouchWhenHighlighted());
    }
};

// Builds main for this test class, with init and cleanup around each test.
QTEST_MAIN(CT_TableViewCellTest)
#include "tst_CT_TableViewCell.moc"
