/*
 * Qt Test suite that drives a ClassyTable through hidden rows and sections, search, deletion and
 * insertion, the section index, font zoom, styler hooks, row heights and cell reuse. Before each
 * test, init gives it a fresh store fixture and a 320×480 window holding a RecordingTable, with
 * animations off; cleanup destroys the window, and so the table, before the stores. Most tests
 * describe their table as text for build, which adds the sections and rows and reloads. They then
 * read back what the current view is told through shownStructure, in the same text form.
 * RecordingTable logs its own row deletions and insertions into a list the test owns, so that
 * their order against a row's closures can be checked.
 */
#include "foundation/CT_CellController.h"
#include "foundation/CT_CellStyler.h"
#include "foundation/CT_Section.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/UIViewMostlyScroller.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewSearchBar.h"
#include "platform/ui/TableViewSearchController.h"
#include "support/LogCapture.h"
#include "support/SyncedStoresFixture.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

namespace {

using Row = std::shared_ptr<CT_CellController>;

// Makes a standalone row controller with the given title, hidden only when asked; it belongs to no
// table until added.
Row titled(const QString &title, bool hidden = false)
{
    Row row = CT_CellController::create();
    row->setTitle(title);
    row->setHidden(hidden);
    return row;
}

// Records the row changes the table makes on itself, in order with the rows' closures.
class RecordingTable final : public ClassyTable
{
public:
    using ClassyTable::ClassyTable;
    // Null by default, so only tests that point it at a local list record anything. Each entry
    // names just the first path of the call, plus the animation as its integer.
    QStringList *events = nullptr;

    void deleteRowsAtIndexPaths(const QList<IndexPath> &paths, RowAnimation animation) override
    {
        if (events)
            events->append(QStringLiteral("delete %1 animation %2").arg(paths.value(0).description()).arg(int(animation)));
        // Recording comes before forwarding to the base, so the entry precedes anything the base
        // then runs, such as a row's delete closure in deletionOrder.
        ClassyTable::deleteRowsAtIndexPaths(paths, animation);
    }
    void insertRowsAtIndexPaths(const QList<IndexPath> &paths, RowAnimation animation) override
    {
        if (events)
            events->append(QStringLiteral("insert %1 animation %2").arg(paths.value(0).description()).arg(int(animation)));
        ClassyTable::insertRowsAtIndexPaths(paths, animation);
    }
};

// Styler that lists which hooks the table calls and in what order. Its header height stays empty
// unless a test sets one.
class HookStyler final : public CT_CellStyler
{
public:
    QStringList calls;
    std::optional<qreal> headerHeight;
    void styleTable(ClassyTable *) override { calls << QStringLiteral("styleTable"); }
    void tableDidReloadData(ClassyTable *) override { calls << QStringLiteral("reloaded"); }
    // Empty leaves the table's own choice, 21 for a titled header and 0 for an untitled one. A
    // value replaces that choice even for an untitled section, as stylerHooks checks with 30.
    std::optional<qreal> heightForHeaderInSection(CT_Section *) override { return headerHeight; }
    QWidget *viewForHeaderInSection(CT_Section *section) override
    {
        // The index logged is the one the section reports. In stylerHooks, B logs 0 because the
        // hidden A before it is not counted.
        calls << QStringLiteral("header %1 %2").arg(section->title()).arg(section->sectionIndex());
        return new Label(section->title());
    }
};

// "A:a,c|B:" — each visible section's title and its visible rows, as the table view showing the
// rows now (the search results while searching) is told them.
QString shownStructure(ClassyTable *table)
{
    // While searching this is the results view, otherwise the table itself. Asking the table, as
    // data source, for that view's counts therefore gives what is really on screen, with hidden
    // and filtered rows already left out.
    TableView *shown = table->currentTable();
    QStringList sections;
    for (int s = 0; s < table->numberOfSections(shown); ++s) {
        QStringList rows;
        for (int r = 0; r < table->numberOfRowsInSection(shown, s); ++r)
            rows << table->cellControllerAtIndexPath(IndexPath(s, r))->title();
        sections << table->titleForHeaderInSection(shown, s) + QLatin1Char(':') + rows.join(QLatin1Char(','));
    }
    // For example, section A with rows a and c plus an empty section B give "A:a,c|B:", and an
    // untitled section with row a gives ":a".
    return sections.join(QLatin1Char('|'));
}

} // namespace

class ClassyTableTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SyncedStoresFixture> stores;
    std::unique_ptr<QWidget> window;
    RecordingTable *table = nullptr;

    // The table is parented to the window, so resetting the window in cleanup deletes it. Waiting
    // for exposure gives real geometry before any test asks for rects or visible cells.
    void makeTable()
    {
        window = std::make_unique<QWidget>();
        window->resize(320, 480);
        table = new RecordingTable(QRect(0, 0, 320, 480), TableView::Style::Plain, window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Sections from "A:a,b*,c|B*:d": * marks hidden ones; "-" before a title marks a section that
    // hides while searching.
    void build(const QString &structure)
    {
        // "A:a,b*,c|B*:d" gives section A with a, hidden b and c, then a hidden section B holding
        // d. A title of "_" gives an untitled section.
        for (const QString &sectionText : structure.split(QLatin1Char('|'))) {
            QString title = sectionText.section(QLatin1Char(':'), 0, 0);
            // Checked before the markers are stripped: "-" counts only as a title's first
            // character and "*" only as its last.
            const bool noSearch = title.startsWith(QLatin1Char('-'));
            const bool hidden = title.endsWith(QLatin1Char('*'));
            // This strips every '-' and '*', so a title built this way cannot contain either
            // character.
            title.remove(QLatin1Char('-')).remove(QLatin1Char('*'));
            auto section = table->addSection(title == QStringLiteral("_") ? QString() : title);
            section->setHidden(hidden);
            section->setShouldShowInSearch(!noSearch);
            // Everything after the first colon. "A:" therefore gives an empty section, since empty
            // parts are skipped below.
            const QString rows = sectionText.section(QLatin1Char(':'), 1);
            for (const QString &rowText : rows.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                QString name = rowText;
                // The hidden flag comes from the untouched text, while the title has its '*'
                // removed. addRow puts the row in the section added last.
                table->addRow(titled(name.remove(QLatin1Char('*')), rowText.endsWith(QLatin1Char('*'))));
            }
        }
        // One reload after every section and row is in place; the counts the checks read come
        // after it.
        table->reloadData();
    }

private slots:
    void init()
    {
        // With animations off, row changes finish at once. deletionOrder switches them back on for
        // its own run.
        Animations::setEnabled(false);
        // A fresh store for each test. Cases such as "unstored reads 17" and ctrlWheelZooms depend
        // on no font size being left over from an earlier test.
        stores = std::make_unique<SyncedStoresFixture>();
        makeTable();
    }

    void cleanup()
    {
        // Resetting the window deletes the table, so the raw pointer is cleared next. The stores
        // go last, after everything that might read them.
        window.reset();
        table = nullptr;
        stores.reset();
        Animations::setEnabled(true);
    }

    void creationState()
    {
        // The table serves as its own data source and delegate, and shows itself as the current
        // view until a search starts.
        QCOMPARE(table->dataSource(), static_cast<TableViewDataSource *>(table));
        QCOMPARE(table->delegate(), static_cast<TableViewDelegate *>(table));
        // The section index appears only from eight rows up; sectionIndex and jumpFromTheIndex
        // depend on this.
        QCOMPARE(table->sectionIndexMinimumDisplayRowCount(), 8);
        QCOMPARE(table->defaultHeaderHeight(), 21.0);
        QVERIFY(!table->searching());
        QCOMPARE(table->currentTable(), static_cast<TableView *>(table));
    }

    void hiddenRowsAndSections_data()
    {
        QTest::addColumn<QString>("structure");
        QTest::addColumn<QString>("search"); // null: not searching
        QTest::addColumn<QString>("shown");
        // One expected header height per section of the current view: 21 for a titled section, 0
        // for an untitled one.
        QTest::addColumn<QList<int>>("headerHeights");
        QTest::newRow("hidden row") << "A:a,b*,c" << QString() << "A:a,c" << QList<int>{21};
        QTest::newRow("only row hidden: header stays") << "A:a*" << QString() << "A:" << QList<int>{21};
        QTest::newRow("untitled section: no header") << "_:a" << QString() << ":a" << QList<int>{0};
        QTest::newRow("hidden section") << "A*:a|B:b" << QString() << "B:b" << QList<int>{21};
        QTest::newRow("search filters rows") << "A:apple,banana,cherry" << "an" << "A:banana" << QList<int>{21};
        // B has no "pp" match, so it drops out. C's "-" keeps it out of search, even though the
        // other rule would drop it as well.
        QTest::newRow("search: sections without a match go") << "A:apple|B:berry|-C:cherry" << "pp" << "A:apple"
                                                             << QList<int>{21};
        // A has no match and B never shows in search, so the results have no section at all and no
        // heights are expected.
        QTest::newRow("search for nothing") << "A:apple|-B:berry" << "zzz" << "" << QList<int>{};
        // "anna" matches "ann", but a hidden row stays hidden in the results.
        QTest::newRow("hidden rows stay hidden") << "A:anna*,hannah" << "ann" << "A:hannah" << QList<int>{21};
    }

    void hiddenRowsAndSections()
    {
        QFETCH(QString, structure);
        QFETCH(QString, search);
        QFETCH(QString, shown);
        QFETCH(QList<int>, headerHeights);
        build(structure);
        // The search must be made possible and then active before the text is set; setting the
        // text is what filters.
        if (!search.isNull()) {
            table->setSearchableWithController(window.get());
            table->setSearchActive(true, false);
            table->searchBar()->setText(search);
        }
        QCOMPARE(shownStructure(table), shown);
        TableView *view = table->currentTable();
        QCOMPARE(view->numberOfSections(), int(headerHeights.size()));
        for (int s = 0; s < headerHeights.size(); ++s)
            QCOMPARE(view->rectForHeaderInSection(s).height(), headerHeights[s]);
        // Counts every built section, hidden and filtered ones too. That comes to one more than
        // the number of '|' separators.
        QCOMPARE(table->numberOfSectionsIncludingHidden(true), int(structure.count(QLatin1Char('|')) + 1));
    }

    void searching()
    {
        // "e" matches all three titles, including "Éclair" through its É. "ECL" later finds only
        // Éclair, so matching ignores both case and accents.
        build(QStringLiteral("A:Éclair,apple,Pear"));
        QStringList posts;
        // The observer captures a local list by reference, so it is removed before the function
        // returns.
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("QS_NotifCTSearchChanged"),
                                                        [&posts](const Notification &n) { posts << n.name; });
        table->setSearchableWithController(window.get());
        QCOMPARE(table->tableHeaderView(), static_cast<QWidget *>(table->searchBar()));
        QCOMPARE(table->searchBar()->barStyle(), TableViewSearchBar::BarStyle::Black);
        table->setSearchActive(true, false);
        QVERIFY(table->searching());
        // One post when the search starts; deactivating it later makes the second.
        QCOMPARE(posts.size(), 1);
        TableView *results = table->currentTable();
        QCOMPARE(results, table->searchController()->searchResultsTableView());
        QCOMPARE(results->backgroundColor(), QColor(Qt::gray));
        table->searchBar()->setText(QStringLiteral("e"));
        QCOMPARE(shownStructure(table), QStringLiteral("A:Éclair,apple,Pear"));
        table->searchBar()->setText(QStringLiteral("ECL"));
        QCOMPARE(results->numberOfRowsInSection(0), 1);
        QCOMPARE(results->cellForRowAtIndexPath(IndexPath(0, 0))->textLabel()->text(), QStringLiteral("Éclair"));
        // The table under the results keeps all its rows: the one the keyboard is on there (its
        // focus back from the search field) is the one chosen.
        QCOMPARE(table->numberOfRowsInSection(table, 0), 3);
        int pears = 0;
        // Index 2 in the full, unfiltered order is "Pear", the row the keyboard then selects on
        // the table underneath.
        table->allCells().at(2)->setTapBlock([&pears] { ++pears; });
        table->setFocus();
        table->selectRowAtIndexPath(IndexPath(0, 2), false, TableView::ScrollPosition::None);
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(pears, 1);

        LogCapture log;
        // Changing content while searching is logged as an error; the section is not refused by
        // any check here.
        table->addSection(QStringLiteral("late"));
        QVERIFY(log.errors().contains(QStringLiteral("shouldn't change table content while searching")));

        table->setSearchActive(false, false);
        QVERIFY(!table->searching());
        QCOMPARE(posts.size(), 2);
        QCOMPARE(table->currentTable(), static_cast<TableView *>(table));
        // Back on the table itself, all three original rows are shown. The late section has none.
        QCOMPARE(table->numberOfRowsInSection(0), 3);
        NotificationCenter::defaultCenter().removeObserver(this);

        // Passing null takes the search bar away, both as header and as a visible bar.
        table->setSearchableWithController(nullptr);
        QVERIFY(!table->tableHeaderView());
        QVERIFY(!table->searchBarVisible());
    }

    // A rebuild while a search runs: the new rows are found as the old ones were and the results
    // show them; an emptied field shows every row, as when the search began.
    void rebuildWhileSearching()
    {
        build(QStringLiteral("A:apple,banana"));
        table->setSearchableWithController(window.get());
        table->setSearchActive(true, false);
        table->searchBar()->setText(QStringLiteral("an"));
        QCOMPARE(shownStructure(table), QStringLiteral("A:banana"));
        // The same results view is kept across the rebuild, so its counts below show the new rows.
        TableView *results = table->currentTable();
        QCOMPARE(results->numberOfRowsInSection(0), 1);
        table->clearContents();
        // "mango" matches "an" and joins the results; B's "cherry" does not, so B drops out.
        build(QStringLiteral("A:apple,banana,mango|B:cherry"));
        QCOMPARE(shownStructure(table), QStringLiteral("A:banana,mango"));
        QCOMPARE(results->numberOfSections(), 1);
        QCOMPARE(results->numberOfRowsInSection(0), 2);
        QCOMPARE(results->cellForRowAtIndexPath(IndexPath(0, 1))->textLabel()->text(), QStringLiteral("mango"));
        // A null text ends the filtering and lists every section again, B included.
        table->searchBar()->setText(QString());
        QCOMPARE(shownStructure(table), QStringLiteral("A:apple,banana,mango|B:cherry"));
    }

    // The row is gone from the structure and the screen, animated, before its closure runs.
    void deletionOrder()
    {
        FakeClock &clock = stores->clock;
        Q_UNUSED(clock);
        // Animations are on here so the deleted cell is still fading when its closure runs;
        // cleanup turns them off again.
        Animations::setEnabled(true);
        QStringList events;
        table->events = &events;
        build(QStringLiteral("A:a,b,c"));
        Row doomed = table->cellControllerAtIndexPath(IndexPath(0, 1));
        doomed->setEditingStyle(TableView::EditingStyle::Delete);
        QPointer<TableViewCell> cell = table->cellForRowAtIndexPath(IndexPath(0, 1));
        // The closure holds a raw pointer because a copy of doomed inside the row's own closure
        // would keep the row alive through itself.
        doomed->setDeleteBlock([&, raw = doomed.get()] {
            events << QStringLiteral("closure owner %1 rows %2 fading %3")
                          .arg(raw->classyTableOwner() ? "set" : "none")
                          .arg(table->numberOfRowsInSection(0))
                          .arg(cell && cell->isVisible() && cell->alpha() == 1.0 ? "yes" : "no");
        });
        table->setFocus();
        table->selectRowAtIndexPath(IndexPath(0, 1), false, TableView::ScrollPosition::None);
        QTest::keyClick(table, Qt::Key_Delete);
        // The delete reaches the table view first, with the animation as integer 6. The closure
        // then finds the row detached, two rows left and the old cell still fully opaque.
        QCOMPARE(events, (QStringList{"delete s:0 r:1 animation 6", "closure owner none rows 2 fading yes"}));
        QCOMPARE(shownStructure(table), QStringLiteral("A:a,c"));
        // Moves the fixture's scheduler on by 400 so the fade can end and the old cell hides.
        stores->scheduler.advance(400);
        QVERIFY(!cell->isVisible());
        // "c" now sits at position 1, in the place of the deleted row.
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 1))->textLabel()->text(), QStringLiteral("c"));
    }

    void deletionWhileSearching()
    {
        QStringList events;
        table->events = &events;
        build(QStringLiteral("A:apple,apricot,banana"));
        int deleted = 0;
        for (const Row &row : table->allCells()) {
            row->setEditingStyle(TableView::EditingStyle::Delete);
            row->setDeleteBlock([&deleted] { ++deleted; });
        }
        table->setSearchableWithController(window.get());
        table->setSearchActive(true, false);
        // "ap" matches apple and apricot, so position 1 in the results is apricot.
        table->searchBar()->setText(QStringLiteral("ap"));
        TableView *results = table->currentTable();
        QCOMPARE(results->numberOfRowsInSection(0), 2);
        // Committed on the results view. The closure runs and the row leaves the table, but the
        // results simply reload, so no animated delete is recorded.
        results->commitDeletion(IndexPath(0, 1));
        QCOMPARE(deleted, 1);
        QVERIFY(events.isEmpty()); // the results reload instead
        QCOMPARE(results->numberOfRowsInSection(0), 1);
        QCOMPARE(table->allCells().size(), 2);
    }

    void insertionStyles()
    {
        LogCapture log;
        build(QStringLiteral("A:a"));
        // An Insert commit on an existing row only logs "add item"; the row count stays at one.
        table->commitEditingStyle(table, TableView::EditingStyle::Insert, IndexPath(0, 0));
        QVERIFY(log.texts(LogFlagInfo).contains(QStringLiteral("add item")));
        QCOMPARE(table->allCells().size(), 1);
    }

    void sectionIndex()
    {
        build(QStringLiteral("Fruit:banana,Apple,Blueberry,avocado"));
        table->indexOnSection(0);
        // Sorting ignores case: Apple, avocado, banana, Blueberry. The index letters are the
        // upper-cased first letters, each taken once.
        QCOMPARE(shownStructure(table), QStringLiteral("Fruit:Apple,avocado,banana,Blueberry"));
        QCOMPARE(table->storedSectionIndexTitles(), (QStringList{"A", "B"}));
        QVERIFY(!table->isSectionIndexShown()); // fewer than 8 rows

        table->clearContents();
        // Every title starts with A, so no index titles are stored at all.
        build(QStringLiteral("Same:apple,avocado,Almond"));
        table->indexOnSection(0);
        QVERIFY(table->storedSectionIndexTitles().isEmpty());

        // Rows without a title add no letter.
        table->clearContents();
        build(QStringLiteral("X:,b,a"));
        table->indexOnSection(0);
        QCOMPARE(table->storedSectionIndexTitles(), (QStringList{"A", "B"}));
    }

    void jumpFromTheIndex_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("row");
        QTest::newRow("first") << "A" << 0;
        QTest::newRow("exact") << "C" << 20;
        QTest::newRow("between") << "B" << 20;
        QTest::newRow("past the end: last row") << "Z" << 39;
    }

    void jumpFromTheIndex()
    {
        QFETCH(QString, letter);
        QFETCH(int, row);
        // Forty visible rows: sorted, a00–a19 fill rows 0–19 and c00–c19 fill rows 20–39. The
        // hidden "a99" shows on no row, so the last visible row is 39.
        table->addSection(QStringLiteral("Words"));
        for (int i = 0; i < 20; ++i) {
            table->addRow(titled(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'))));
            table->addRow(titled(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0'))));
        }
        table->addRow(titled(QStringLiteral("a99"), true));
        table->indexOnSection(0);
        table->reloadData();
        QVERIFY(table->isSectionIndexShown());
        QCOMPARE(table->shownSectionIndexTitles(), (QStringList{"A", "C"}));
        // Answering -1 means the table scrolls itself. It goes to the first row whose letter is at
        // or after the one asked: B lands on row 20, the first C, and Z runs past the end to row
        // 39.
        QCOMPARE(table->sectionForSectionIndexTitle(table, letter, 0), -1);
        // The offset cannot pass the scroll bar's maximum, so near the bottom the expected top is
        // clamped.
        const int expected = std::min(table->rectForRowAtIndexPath(IndexPath(0, row)).top(), table->verticalScrollBar()->maximum());
        QCOMPARE(table->contentOffset(), expected);
        QVERIFY(!table->indexPathForSelectedRow().isValid());
    }

    void pinchClamps_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("size");
        // 0 stores nothing, so the default of 17 is read. The new size is stored × scale,
        // truncated and then clamped to 8–40. For example, 17 × 1.1 = 18.7 gives 18, 17 × 0.45 =
        // 7.65 gives 7 and so 8, and 17 × 2.42 = 41.14 gives 41 and so 40.
        QTest::newRow("unstored reads 17") << 0 << 1.0 << 17;
        QTest::newRow("grows") << 20 << 1.5 << 30;
        QTest::newRow("truncates") << 17 << 1.1 << 18;
        QTest::newRow("7 gives 8") << 17 << 0.45 << 8;
        QTest::newRow("exactly 8") << 16 << 0.5 << 8;
        QTest::newRow("41 gives 40") << 17 << 2.42 << 40;
        QTest::newRow("exactly 40") << 20 << 2.0 << 40;
    }

    void pinchClamps()
    {
        QFETCH(int, stored);
        QFETCH(qreal, scale);
        QFETCH(int, size);
        const QString key = QStringLiteral("CT_DefaultFontSizePref");
        if (stored)
            NSUserDefaultsQS::setInteger(stored, key);
        build(QStringLiteral("A:a,b*"));
        Row withFont = table->allCells().constFirst();
        withFont->setTitleFont(QFont(QStringLiteral("DejaVu Serif"), 10));
        // A full gesture, started and then finished, at the same scale; the checks read the store
        // and the table afterwards.
        table->pinch(Qt::GestureStarted, scale);
        table->pinch(Qt::GestureFinished, scale);
        QCOMPARE(NSUserDefaultsQS::integerForKey(key), qint64(size));
        QCOMPARE(table->fontSize(), size);
        // Fonts are only checked when the size changed; the "unstored reads 17" case leaves them
        // as they were.
        if (size != (stored ? stored : 17)) {
            // Every row, hidden ones too, at the new size; a row's own face is kept.
            QCOMPARE(withFont->titleFont()->family(), QStringLiteral("DejaVu Serif"));
            QCOMPARE(Fonts::pointSize(*withFont->titleFont()), double(size));
            // The last row is the hidden b, which gets the bold system font at the new size.
            const QFont other = *table->allCells().constLast()->titleFont();
            QCOMPARE(other, Fonts::boldSystemFont(size));
        }
    }

    void ctrlWheelZooms()
    {
        build(QStringLiteral("A:a,b"));
        table->enableTextZoom();
        const QPoint at(40, 20);
        // One wheel notch (120) up, with Control held, over a point in the viewport.
        QWheelEvent zoom(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(table->viewport(), &zoom);
        // With nothing stored, one notch up takes the default of 17 to 18. Both the store and the
        // shown cell's font follow.
        QCOMPARE(NSUserDefaultsQS::integerForKey(QStringLiteral("CT_DefaultFontSizePref")), qint64(18));
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 0))->textLabel()->font(), Fonts::boldSystemFont(18));
    }

    // A row added before any section stays out and does not point at the table.
    void addRowWithoutSection()
    {
        LogCapture log;
        Row row = titled(QStringLiteral("lost"));
        table->addRow(row);
        QVERIFY(log.texts(LogFlagWarning).contains(QStringLiteral("adding row without a section")));
        QVERIFY(!row->classyTableOwner());
        QVERIFY(table->allCells().isEmpty());
        // With no section ever added, a reload reports no sections at all.
        table->reloadData();
        QCOMPARE(table->numberOfSections(), 0);
    }

    // The visible position counts visible rows: hidden rows before it are passed over.
    void insertRowAtVisiblePosition_data()
    {
        QTest::addColumn<QString>("structure");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("fullIndex");
        // "h1*,h2*,a,b" at 1 places x after a, at full index 3. "a,b,h*" at 2 places it before the
        // hidden h, at index 2. "h*" at 0 places it after h, at index 1.
        QTest::newRow("hidden rows first") << "A:h1*,h2*,a,b" << 1 << "A:a,x,b" << 3;
        QTest::newRow("at the start") << "A:h1*,a,b" << 0 << "A:x,a,b" << 1;
        QTest::newRow("at the end") << "A:a,b,h*" << 2 << "A:a,b,x" << 2;
        QTest::newRow("empty section") << "A:h*" << 0 << "A:x" << 1;
    }

    void insertRowAtVisiblePosition()
    {
        QFETCH(QString, structure);
        QFETCH(int, row);
        QFETCH(QString, shown);
        QFETCH(int, fullIndex);
        QStringList events;
        table->events = &events;
        build(structure);
        Row inserted = titled(QStringLiteral("x"));
        table->insertRow(inserted, IndexPath(0, row), TableView::RowAnimation::Fade);
        QCOMPARE(shownStructure(table), shown);
        QCOMPARE(table->ct_sections().constFirst()->rows().indexOf(inserted), fullIndex);
        QCOMPARE(inserted->classyTableOwner(), table);
        // One insert call at the visible position, with Fade recorded as integer 0.
        QCOMPARE(events, QStringList{QStringLiteral("insert s:0 r:%1 animation 0").arg(row)});
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, row))->textLabel()->text(), QStringLiteral("x"));
    }

    void cellEditingNotification()
    {
        int posts = 0;
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("CT_TableCellEditingChanged"),
                                                        [&posts](const Notification &) { ++posts; });
        table->setCellEditing(true);
        // A second true changes nothing and posts nothing, so the three calls give two posts.
        table->setCellEditing(true);
        table->setCellEditing(false);
        QCOMPARE(posts, 2);
        NotificationCenter::defaultCenter().removeObserver(this);
    }

    void stylerHooks()
    {
        auto styler = std::make_shared<HookStyler>();
        table->setStyler(styler);
        // Setting a styler styles the table at once, before any rows exist.
        QCOMPARE(styler->calls, QStringList{"styleTable"});
        build(QStringLiteral("A*:a|B:b|_:c"));
        QVERIFY(styler->calls.contains(QStringLiteral("reloaded")));
        QVERIFY(styler->calls.contains(QStringLiteral("header B 0")));
        // A is hidden, so B is view section 0 with the default 21, and the untitled one is section
        // 1 with 0. Once the styler returns 30, the untitled header takes it too.
        QCOMPARE(table->rectForHeaderInSection(0).height(), 21);
        QCOMPARE(table->rectForHeaderInSection(1).height(), 0);
        styler->headerHeight = 30;
        table->reloadData();
        QCOMPARE(table->rectForHeaderInSection(1).height(), 30);
    }

    void customRowHeights()
    {
        build(QStringLiteral("A:a,b"));
        table->allCells().constFirst()->setHeight(70);
        // The stored 70 is ignored until custom heights are turned on: row 1 starts at header 21
        // plus the default 44, which is 65.
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(0, 1)).top(), 21 + 44);
        table->setUseCustomRowHeights(true);
        table->reloadData();
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(0, 0)).height(), 70);
        // After turning custom heights on and reloading, row 0 is 70 tall and row 1 starts at 21 +
        // 70 = 91.
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(0, 1)).top(), 21 + 70);
    }

    void badPositionsAreLogged()
    {
        LogCapture log;
        build(QStringLiteral("A:a"));
        QVERIFY(!table->cellControllerAtIndexPath(IndexPath(3, 0)));
        QVERIFY(!table->cellForRowAtIndexPath(table, IndexPath(0, 4)));
        const QStringList errors = log.errors();
        // Each bad lookup logs; the first and third errors are the ones whose text is checked.
        QVERIFY(errors.size() >= 3);
        QVERIFY(errors[0].startsWith(QStringLiteral("bad cell at s:3 r:0 , <ClassyTable: 0x")));
        QVERIFY(errors[2].startsWith(QStringLiteral("==========No cell for s:0 r:4,<ClassyTable")));
        QCOMPARE(table->numberOfRowsInSection(table, 7), 0);
        // Out-of-range section indexes give null whether hidden sections are counted or not.
        QVERIFY(!table->sectionAtIndex(7, true));
        QVERIFY(!table->sectionAtIndex(-1, false));
    }

    void logStructure()
    {
        build(QStringLiteral("A:a,b*|B*:c"));
        LogCapture log;
        table->logStructure();
        const QStringList info = log.texts(LogFlagInfo);
        // The count line reads 1 because B is hidden, yet both sections are described.
        QCOMPARE(info.mid(0, 3), (QStringList{"sections", "1", "cells"}));
        QCOMPARE(info.filter(QStringLiteral("section: <CT_Section")).size(), 2);
    }

    // A touch starting in a subview that keeps a direction for itself detaches the table's gestures.
    void subviewsThatScrollTheOtherWay()
    {
        build(QStringLiteral("A:a,b"));
        table->enableTextZoom();
        auto *slider = new Label(QStringLiteral("slider"));
        // The slider keeps direction bit 2 for itself, and the table watches bits 2 and 4.
        UIViewMostlyScroller::setNonScrollDirection(slider, 2);
        table->allCells().constFirst()->setAccessoryView(slider);
        table->reloadData();
        table->setRelevantNonScrollDirection(2 | 4);
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(2, 2));
        // A press starting in the slider takes the pinch recognizer off the table.
        QVERIFY(!table->gestureRecognizers().contains(Qt::PinchGesture));
        TableViewCell *other = table->cellForRowAtIndexPath(IndexPath(0, 1));
        // A later press on another cell, with delays of 500 and 10, puts the pinch recognizer
        // back.
        QTest::mousePress(other, Qt::LeftButton, {}, QPoint(40, 20), 500);
        QTest::mouseRelease(other, Qt::LeftButton, {}, QPoint(40, 20), 10);
        QVERIFY(table->gestureRecognizers().contains(Qt::PinchGesture));
        // A bit the table does not watch for changes nothing.
        UIViewMostlyScroller::setNonScrollDirection(slider, 1);
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(2, 2), 500);
        QVERIFY(table->gestureRecognizers().contains(Qt::PinchGesture));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(2, 2));
        // Once the press is over, the lookup for direction 2 from the table finds no view.
        QVERIFY(!UIViewMostlyScroller::mostlyScrollViewForView(table, nullptr, 2));
    }

    void flexibleTableFollowsItsParent()
    {
        QWidget parent;
        parent.resize(300, 400);
        ClassyTable *flexible = ClassyTable::flexibleClassyTable(QRect(10, 20, 280, 370), TableView::Style::Grouped, &parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        parent.resize(500, 600);
        // Delivers the posted resize so the table's geometry follows before it is read.
        QCoreApplication::sendPostedEvents();
        // The table keeps its 10-pixel margins on every side: 500 − 20 = 480 wide and 600 − 30 =
        // 570 high.
        QCOMPARE(flexible->geometry(), QRect(10, 20, 480, 570));
        QCOMPARE(flexible->style(), TableView::Style::Grouped);
    }

    // Ten thousand rows scroll by reusing a screenful of cells.
    void longTableReusesCells()
    {
        table->addSection(QStringLiteral("Many"));
        Row templ = CT_CellController::create();
        templ->setSubtitle(QStringLiteral("detail"));
        for (int i = 0; i < 10000; ++i) {
            // Every row is a copy of the template and keeps its "detail" subtitle; only the title
            // is set afresh.
            Row row = templ->copy();
            row->setTitle(QStringLiteral("row %1").arg(i));
            table->addRow(row);
        }
        table->reloadData();
        const int onScreen = int(table->visibleCells().size());
        // 480 pixels of 44-pixel rows show about eleven, so 10 to 12 counts as a screenful.
        QVERIFY(onScreen >= 10 && onScreen <= 12);
        int most = 0;
        // Steps of 173 are not a multiple of the row height, so offsets stop partway through rows.
        // The first visible cell must show its own row's title, not a stale title from a reused
        // cell.
        for (int y = 0; y <= table->verticalScrollBar()->maximum(); y += 173) {
            table->setContentOffset(y);
            most = std::max(most, table->liveCellCount());
            const IndexPath first = table->indexPathsForVisibleRows().constFirst();
            QCOMPARE(table->cellForRowAtIndexPath(first)->textLabel()->text(), QStringLiteral("row %1").arg(first.row()));
        }
        // At most two cells more than a screenful may be alive at any offset.
        QVERIFY2(most <= onScreen + 2, qPrintable(QStringLiteral("%1 cells for %2 on screen").arg(most).arg(onScreen)));
    }
};

QTEST_MAIN(ClassyTableTest)
#include "tst_ClassyTable.moc"
