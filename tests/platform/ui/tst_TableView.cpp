/*
 * Exercises the recycling table view through Source, one object that serves as both its data
 * source and its delegate. Source serves rows from one list of strings per section and logs each
 * callback the table makes into lists that the tests read back. init makes a fresh Source and
 * turns animations off, so changes land at once; tests that check motion turn them back on under a
 * FakeScheduler and step its clock by hand. makeTable creates, wires, shows and loads the table.
 * cleanup destroys the table before the Source, because the table was handed raw pointers to it,
 * and then turns animations back on.
 */
#include "platform/ui/Animations.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewCellEditingControl.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "support/FakeScheduler.h"
#include "support/LogCapture.h"
#include "support/PictureCheck.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

namespace {

// A table of texts, recording what the table tells it.
class Source final : public TableViewDataSource, public TableViewDelegate
{
public:
    // Row texts by section; a row's place in these lists is its index path, so tests edit them
    // first and then tell the table, keeping both in step.
    QList<QStringList> rows;
    QStringList titles;
    QStringList indexTitles;
    // Custom heights by index path; paths absent here get the table's own default, 44 points in
    // these tests.
    QHash<IndexPath, qreal> heights;
    bool answersTitles = false; // answers titleForRowAtIndexPath with the row's text
    // Rows read "title#identity": the cell shows the title, identityForRowAtIndexPath answers the rest.
    bool answersIdentities = false;
    bool editable = false;
    bool movable = false;
    bool headerViews = false;
    bool applyDeletions = true;
    TableView::EditingStyle editingStyle = TableView::EditingStyle::Delete;
    TableViewCell::AccessoryType accessory = TableViewCell::AccessoryType::None;
    QString identifierOddRows; // when set, odd rows use this identifier
    // Counts only cells built because the reuse queue had none, so with working reuse it stays
    // near a screenful.
    int cellsMade = 0;
    // Counts every cellForRowAtIndexPath call, reused or not, so a test can tell whether the table
    // asked again.
    int cellRequests = 0;
    QList<IndexPath> selected;
    QList<IndexPath> accessoryTaps;
    QList<IndexPath> committed;
    QList<QPair<IndexPath, IndexPath>> moves;
    QList<IndexPath> displayed;
    // Weak pointers to every header label made, so a test can tell which ones the table has since
    // destroyed.
    QList<QPointer<QWidget>> headersMade;

    int numberOfSections(TableView *) override { return int(rows.size()); }
    // An out-of-range section yields an empty list through value(), hence zero rows.
    int numberOfRowsInSection(TableView *, int section) override { return int(rows.value(section).size()); }
    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &path) override
    {
        ++cellRequests;
        // With identifierOddRows set to "odd", row 3 asks for an "odd" cell and row 4 for a "row"
        // cell.
        const QString identifier =
            !identifierOddRows.isEmpty() && path.row() % 2 ? identifierOddRows : QStringLiteral("row");
        // A cell is built only when the queue for that identifier is empty; a reused cell keeps
        // its old text until it is overwritten just below.
        TableViewCell *cell = table->dequeueReusableCellWithIdentifier(identifier);
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, identifier);
            ++cellsMade;
        }
        // Shows the text before the first '#': "Charlie#3" shows "Charlie", and a row without a
        // '#' shows in full.
        cell->textLabel()->setText(rows[path.section()][path.row()].section(QLatin1Char('#'), 0, 0));
        cell->setAccessoryType(accessory);
        return cell;
    }
    QString titleForHeaderInSection(TableView *, int section) override { return titles.value(section); }
    QString titleForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        // Answers the whole row text, identity part included. It answers an empty string when the
        // flag is off or the path is out of range.
        return answersTitles ? rows.value(path.section()).value(path.row()) : QString();
    }
    QString identityForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        const QString row = rows.value(path.section()).value(path.row());
        // Answers the text after the first '#', so "Zulu#3" answers "3"; a row without a '#', or a
        // flag left off, answers an empty string.
        return answersIdentities && row.contains(QLatin1Char('#')) ? row.section(QLatin1Char('#'), 1) : QString();
    }
    bool canEditRowAtIndexPath(TableView *, const IndexPath &) override { return editable; }
    bool canMoveRowAtIndexPath(TableView *, const IndexPath &) override { return movable; }
    void commitEditingStyle(TableView *table, TableView::EditingStyle, const IndexPath &path) override
    {
        committed.append(path);
        // With applyDeletions false, only the request is recorded, and the rows and the table stay
        // as they were.
        if (!applyDeletions)
            return;
        // The model loses the row before the table is told, so the table's recount matches;
        // mismatchedCountsReload shows what happens otherwise.
        rows[path.section()].removeAt(path.row());
        table->deleteRowsAtIndexPaths({path}, TableView::RowAnimation::Fade);
    }
    void moveRowAtIndexPath(TableView *, const IndexPath &from, const IndexPath &to) override
    {
        moves.append({from, to});
        // Take, then insert, so the destination index counts rows after the removal. Moving (0, 0)
        // to (0, 2) in row 0 to row 4 gives row 1, row 2, row 0, row 3, row 4.
        const QString text = rows[from.section()].takeAt(from.row());
        rows[to.section()].insert(to.row(), text);
    }
    QStringList sectionIndexTitles(TableView *) override { return indexTitles; }

    std::optional<qreal> heightForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        // nullopt leaves the row's height to the table.
        return heights.contains(path) ? std::optional<qreal>(heights.value(path)) : std::nullopt;
    }
    QWidget *viewForHeaderInSection(TableView *, int section) override
    {
        // Off by default, so the table gets no header view.
        if (!headerViews)
            return nullptr;
        // A fresh label for each request, filled in dark green from its own palette so a picture
        // can tell it apart from the scrolling area. The test later finds it parented to the
        // viewport.
        auto *label = new Label(QStringLiteral("header %1").arg(section));
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::darkGreen);
        label->setPalette(palette);
        label->setAutoFillBackground(true);
        headersMade.append(label);
        return label;
    }
    void willDisplayCell(TableView *, TableViewCell *, const IndexPath &path) override { displayed.append(path); }
    void didSelectRowAtIndexPath(TableView *, const IndexPath &path) override { selected.append(path); }
    void accessoryButtonTappedForRowWithIndexPath(TableView *, const IndexPath &path) override
    {
        accessoryTaps.append(path);
    }
    TableView::EditingStyle editingStyleForRowAtIndexPath(TableView *, const IndexPath &) override
    {
        return editingStyle;
    }
};

// Texts "<prefix> 0" up to "<prefix> count-1", so numbered(3) gives row 0, row 1, row 2.
QStringList numbered(int count, const QString &prefix = QStringLiteral("row"))
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(QStringLiteral("%1 %2").arg(prefix).arg(i));
    return texts;
}

QString textOf(TableViewCell *cell)
{
    // A missing cell reads as an empty string, so a comparison fails instead of dereferencing
    // null.
    return cell ? cell->textLabel()->text() : QString();
}

} // namespace

class TableViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Source> source;
    std::unique_ptr<TableView> table;

    // Loads the data only after the window is exposed at the requested size.
    void makeTable(TableView::Style style = TableView::Style::Plain, QSize size = QSize(320, 440))
    {
        table = std::make_unique<TableView>(style);
        table->setDataSource(source.get());
        table->setDelegate(source.get());
        table->resize(size);
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
        table->reloadData();
    }

    QPoint centreOf(const IndexPath &path) const
    {
        // Row rects are in content coordinates, and subtracting the content offset gives viewport
        // coordinates: row 12's centre at 550 shows at 110 when scrolled to 440.
        return table->rectForRowAtIndexPath(path).center() - QPoint(0, table->contentOffset());
    }

private slots:
    void init()
    {
        Animations::setEnabled(false);
        source = std::make_unique<Source>();
    }

    void cleanup()
    {
        table.reset();
        source.reset();
        Animations::setEnabled(true);
    }

    // Only about a screenful of cells exists, however long the table and wherever it is scrolled.
    void onlyVisibleRowsHaveCells()
    {
        source->rows = {numbered(10000)};
        makeTable();
        const int onScreen = int(table->visibleCells().size());
        QCOMPARE(onScreen, 10); // 440 / 44
        // Steps of 97 are not a multiple of 44, so most offsets land mid-row and leave a partly
        // shown row at each edge; hence the allowance of two cells over a screenful.
        for (int y = 0; y <= table->verticalScrollBar()->maximum(); y += 97) {
            table->setContentOffset(y);
            const QList<IndexPath> paths = table->indexPathsForVisibleRows();
            QVERIFY(!paths.isEmpty());
            for (const IndexPath &path : paths)
                QCOMPARE(textOf(table->cellForRowAtIndexPath(path)), QStringLiteral("row %1").arg(path.row()));
            QVERIFY2(table->liveCellCount() <= onScreen + 2, qPrintable(QString::number(table->liveCellCount())));
        }
        // The same bound holds for cells ever built, not just live ones, so scrolling through
        // 10,000 rows must recycle cells instead of building new ones.
        QVERIFY(source->cellsMade <= onScreen + 2);
        table->setContentOffset(table->verticalScrollBar()->maximum());
        // At the largest offset, the last of the 10,000 rows is the last one visible.
        QCOMPARE(table->indexPathsForVisibleRows().constLast(), IndexPath(0, 9999));
    }

    void reuseKeepsIdentifiersApart()
    {
        source->rows = {numbered(200)};
        source->identifierOddRows = QStringLiteral("odd");
        makeTable();
        // Offsets up to 3900, in steps of 130, cover rows 0 to about 98, cycling cells through
        // both reuse queues.
        for (int y = 0; y < 4000; y += 130) {
            table->setContentOffset(y);
            for (const IndexPath &path : table->indexPathsForVisibleRows()) {
                const QString expected = path.row() % 2 ? QStringLiteral("odd") : QStringLiteral("row");
                QCOMPARE(table->cellForRowAtIndexPath(path)->reuseIdentifier(), expected);
            }
        }
    }

    void geometry_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("customHeight"); // of row (1, 0); 0 = none
        QTest::addColumn<QRect>("header1");
        QTest::addColumn<QRect>("row10");
        QTest::addColumn<QRect>("row11");
        // Sections of two rows each; a title gives a 22-point header.
        QTest::newRow("plain, untitled") << 0 << QStringList() << 0 << QRect(0, 88, 320, 0) << QRect(0, 88, 320, 44)
                                         << QRect(0, 132, 320, 44);
        // Titled: header 0 fills 0 to 22, its rows 22 to 110, and header 1 110 to 132, so its rows
        // start at 132 and 176. Untitled, header 1 has no height and its rows start at 88.
        QTest::newRow("plain, titled") << 0 << QStringList{"A", "B"} << 0 << QRect(0, 110, 320, 22)
                                       << QRect(0, 132, 320, 44) << QRect(0, 176, 320, 44);
        // A 60-point row (1, 0) pushes (1, 1) down to 132 + 60 = 192.
        QTest::newRow("custom height") << 0 << QStringList{"A", "B"} << 60 << QRect(0, 110, 320, 22)
                                       << QRect(0, 132, 320, 60) << QRect(0, 192, 320, 44);
        // Grouped places header 1 twenty points lower than plain and insets rows by ten points on
        // each side, 300 of 320. The style travels as an int and is cast back in geometry().
        QTest::newRow("grouped") << 1 << QStringList{"A", "B"} << 0 << QRect(0, 130, 320, 22)
                                 << QRect(10, 152, 300, 44) << QRect(10, 196, 300, 44);
    }

    void geometry()
    {
        QFETCH(int, style);
        QFETCH(QStringList, titles);
        QFETCH(int, customHeight);
        QFETCH(QRect, header1);
        QFETCH(QRect, row10);
        QFETCH(QRect, row11);
        source->rows = {numbered(2), numbered(2)};
        source->titles = titles;
        if (customHeight)
            source->heights.insert(IndexPath(1, 0), customHeight);
        makeTable(TableView::Style(style));
        QCOMPARE(table->rectForHeaderInSection(1), header1);
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(1, 0)), row10);
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(1, 1)), row11);
        // The cell on screen sits exactly at the computed rect.
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(1, 0))->geometry(), row10);
        // Section 2 does not exist, so its rect is empty.
        QVERIFY(table->rectForRowAtIndexPath(IndexPath(2, 0)).isEmpty());
    }

    // Header views made by the delegate live while their header is on screen.
    void headerViewsFollowTheScreen()
    {
        source->rows = {numbered(20), numbered(20)};
        source->titles = {"A", "B"};
        source->headerViews = true;
        // Section 0 alone, a 22-point header and 880 points of rows, fills the 440-point screen,
        // so only one header is live.
        makeTable();
        const auto alive = [this] {
            // Labels the table released through deleteLater are destroyed here, so only headers
            // still alive are counted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QList<QWidget *> headers;
            for (const QPointer<QWidget> &header : std::as_const(source->headersMade)) {
                if (header)
                    headers.append(header);
            }
            return headers;
        };
        QCOMPARE(alive().size(), 1);
        QCOMPARE(alive()[0]->parentWidget(), table->viewport());
        QCOMPARE(static_cast<Label *>(alive()[0])->text(), QStringLiteral("header 0"));
        // It fills with its own window colour, not the scrolling area's base colour.
        QCOMPARE(alive()[0]->grab().toImage().pixelColor(alive()[0]->width() - 2, 2), QColor(Qt::darkGreen));
        // Scrolled to header 1's top, header 0 leaves the screen and header 1 sits at the
        // viewport's top.
        table->setContentOffset(int(table->rectForHeaderInSection(1).top()));
        QCOMPARE(alive().size(), 1);
        QCOMPARE(static_cast<Label *>(alive()[0])->text(), QStringLiteral("header 1"));
        QCOMPARE(alive()[0]->geometry().top(), 0);
        // A reload replaces the header: the old one is hidden at once, before its deletion.
        const QPointer<QWidget> old = alive()[0];
        table->reloadData();
        // Checked before alive() flushes deferred deletions, while the old label still exists.
        QVERIFY(old);
        QVERIFY(old->isHidden());
        QCOMPARE(alive().size(), 1);
        QVERIFY(alive()[0] != old);
    }

    void clickSelects()
    {
        source->rows = {numbered(5)};
        makeTable();
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 2));
        // A press only highlights, and the delegate hears nothing until the release.
        QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(cell->isHighlighted());
        QVERIFY(source->selected.isEmpty());
        QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!cell->isHighlighted());
        QVERIFY(cell->isSelected());
        QCOMPARE(source->selected, QList<IndexPath>{IndexPath(0, 2)});
        QCOMPARE(table->indexPathForSelectedRow(), IndexPath(0, 2));
        // With animations off, the deselection shows at once.
        table->deselectRowAtIndexPath(IndexPath(0, 2), true);
        QVERIFY(!cell->isSelected());

        // Released outside the row: no selection.
        QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(20, 20));
        // y 60 lies below the 44-point row, so the release falls outside it.
        QTest::mouseMove(cell, QPoint(20, 60));
        QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(20, 60));
        QCOMPARE(source->selected.size(), 1);
    }

    void keyboard()
    {
        source->rows = {numbered(2), numbered(2)};
        source->editable = true;
        makeTable();
        table->setFocus();
        // From no row, the first Down lands on (0, 0), and the third crosses into section 1.
        QTest::keyClick(table.get(), Qt::Key_Down);
        QTest::keyClick(table.get(), Qt::Key_Down);
        QTest::keyClick(table.get(), Qt::Key_Down);
        QCOMPARE(table->indexPathForSelectedRow(), IndexPath(1, 0));
        // Arrow moves select without telling the delegate; only Return tells it.
        QVERIFY(source->selected.isEmpty());
        QTest::keyClick(table.get(), Qt::Key_Return);
        QCOMPARE(source->selected, QList<IndexPath>{IndexPath(1, 0)});
        // Delete goes through commitEditingStyle, which drops the row from Source and from the
        // table, so row 1 moves up to (1, 0).
        QTest::keyClick(table.get(), Qt::Key_Delete);
        QCOMPARE(source->committed, QList<IndexPath>{IndexPath(1, 0)});
        QCOMPARE(table->numberOfRowsInSection(1), 1);
        QCOMPARE(textOf(table->cellForRowAtIndexPath(IndexPath(1, 0))), QStringLiteral("row 1"));

        // Rows that are not deletable ignore the key.
        source->editingStyle = TableView::EditingStyle::None;
        // Programmatic selection, without scrolling and without a delegate call.
        table->selectRowAtIndexPath(IndexPath(0, 0), false, TableView::ScrollPosition::None);
        QTest::keyClick(table.get(), Qt::Key_Delete);
        QCOMPARE(source->committed.size(), 1);
    }

    // A reload keeps the row the keyboard is on: the same row where it went, found by its title
    // (the nearest of two with that title), else the row nearest its place; highlighted on screen.
    void reloadKeepsTheKeyboardsRow_data()
    {
        QTest::addColumn<QList<QStringList>>("before");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QList<QStringList>>("after");
        QTest::addColumn<bool>("answersTitles");
        QTest::addColumn<IndexPath>("kept");
        const QList<QStringList> abcd{{"a", "b", "c", "d"}};
        for (const bool answers : {false, true}) {
            const QString how = answers ? QStringLiteral(", titles answered") : QStringLiteral(", titles from cells");
            // Each tag carries its title mode, so the two passes give unique data-row names.
            const auto row = [&how](const char *name) { return (QLatin1String(name) + how).toUtf8(); };
            // Three Downs land on c at (0, 2). Adding x and y above pushes it to 4, and removing a
            // and b brings it to 0.
            QTest::newRow(row("unchanged").constData()) << abcd << 3 << abcd << answers << IndexPath(0, 2);
            QTest::newRow(row("rows added above").constData()) << abcd << 3 << QList<QStringList>{{"x", "y", "a", "b", "c", "d"}}
                                                   << answers << IndexPath(0, 4);
            QTest::newRow(row("rows gone above").constData()) << abcd << 3 << QList<QStringList>{{"c", "d"}} << answers << IndexPath(0, 0);
            // Two Downs land on b, which now sits second in section 1.
            QTest::newRow(row("moved to another section").constData())
                << abcd << 2 << QList<QStringList>{{"a", "c"}, {"d", "b"}} << answers << IndexPath(1, 1);
            // b appears at 0 and at 4, and 0 is nearer to its old row 1.
            QTest::newRow(row("two with its title").constData()) << abcd << 2 << QList<QStringList>{{"b", "a", "c", "d", "b"}} << answers
                                                     << IndexPath(0, 0);
            // b is gone, so the keyboard takes c, which now sits at b's old place (0, 1).
            QTest::newRow(row("gone: the row at its place").constData()) << abcd << 2 << QList<QStringList>{{"a", "c", "d"}} << answers
                                                             << IndexPath(0, 1);
            // Four Downs land on d at row 3; only two rows remain, so the nearest place is the
            // last one, (0, 1).
            QTest::newRow(row("gone from the end").constData()) << abcd << 4 << QList<QStringList>{{"a", "b"}} << answers << IndexPath(0, 1);
            // Three Downs land on c at (1, 0). Section 1 is now empty, so the next row, e at (2,
            // 0), takes the keyboard.
            QTest::newRow(row("its section emptied").constData()) << QList<QStringList>{{"a", "b"}, {"c", "d"}} << 3
                                                      << QList<QStringList>{{"a", "b"}, {}, {"e"}} << answers << IndexPath(2, 0);
            // With no rows left, the selection becomes an invalid path.
            QTest::newRow(row("no rows left").constData()) << abcd << 1 << QList<QStringList>{{}} << answers << IndexPath();
        }
    }

    void reloadKeepsTheKeyboardsRow()
    {
        QFETCH(QList<QStringList>, before);
        QFETCH(int, downs);
        QFETCH(QList<QStringList>, after);
        QFETCH(bool, answersTitles);
        QFETCH(IndexPath, kept);
        source->rows = before;
        source->answersTitles = answersTitles;
        makeTable();
        table->setFocus();
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(table.get(), Qt::Key_Down);
        // The title the table has to look for, read from the visible cell before the data changes.
        const QString title = textOf(table->cellForRowAtIndexPath(table->indexPathForSelectedRow()));
        source->rows = after;
        table->reloadData();
        QCOMPARE(table->indexPathForSelectedRow(), kept);
        // Where the kept row is a fallback by place, its text differs from the title, so only its
        // path is checked.
        if (kept.isValid() && after.value(kept.section()).value(kept.row()) == title)
            QCOMPARE(textOf(table->cellForRowAtIndexPath(kept)), title);
        // The one row highlighted on screen is the kept one.
        QList<IndexPath> highlighted;
        for (TableViewCell *cell : table->visibleCells())
            if (cell->isSelected())
                highlighted.append(table->indexPathForCell(cell));
        QCOMPARE(highlighted, kept.isValid() ? QList<IndexPath>{kept} : QList<IndexPath>{});
        // The keys go on from there; nothing was chosen on the way.
        QTest::keyClick(table.get(), Qt::Key_Up);
        QVERIFY(source->selected.isEmpty());
    }

    // A row the keyboard left off screen (the wheel scrolled away) is found by its title too, when
    // the data source answers it; rows that only a cell shows fall back to the place.
    void reloadFindsARowOffScreen_data()
    {
        QTest::addColumn<bool>("answersTitles");
        QTest::addColumn<IndexPath>("kept");
        QTest::newRow("titles answered") << true << IndexPath(0, 3);
        QTest::newRow("titles from cells") << false << IndexPath(0, 1);
    }

    void reloadFindsARowOffScreen()
    {
        QFETCH(bool, answersTitles);
        QFETCH(IndexPath, kept);
        source->rows = {numbered(200)};
        source->answersTitles = answersTitles;
        makeTable();
        table->setFocus();
        QTest::keyClick(table.get(), Qt::Key_Down);
        QTest::keyClick(table.get(), Qt::Key_Down);
        QCOMPARE(table->indexPathForSelectedRow(), IndexPath(0, 1));
        // Offset 4400 is row 100's top, far enough for row 1's cell to be recycled, as the next
        // check confirms.
        table->setContentOffset(44 * 100);
        QVERIFY(!table->cellForRowAtIndexPath(IndexPath(0, 1)));
        // The two rows inserted above move "row 1" to (0, 3). With titles answered, the table
        // finds it there without a cell; otherwise it keeps the place (0, 1).
        source->rows[0].insert(0, QStringLiteral("new 1"));
        source->rows[0].insert(0, QStringLiteral("new 0"));
        table->reloadData();
        QCOMPARE(table->indexPathForSelectedRow(), kept);
        // This reload leaves the scroll position where it was.
        QCOMPARE(table->contentOffset(), 44 * 100);
    }

    // The row the keyboard is on stays where it shows when rows come or go above it.
    void reloadLeavesTheKeyboardsRowWhereItShows_data()
    {
        QTest::addColumn<QStringList>("above");
        QTest::addColumn<int>("removed");
        QTest::newRow("rows added above") << QStringList{QStringLiteral("new 0"), QStringLiteral("new 1")} << 0;
        QTest::newRow("rows gone above") << QStringList{} << 3;
    }

    void reloadLeavesTheKeyboardsRowWhereItShows()
    {
        QFETCH(QStringList, above);
        QFETCH(int, removed);
        source->rows = {numbered(200)};
        makeTable();
        // Offset 2210 puts row 54's top, at 2376, 166 points down the viewport once Down moves the
        // keyboard there.
        table->setContentOffset(44 * 50 + 10);
        table->setFocus();
        table->selectRowAtIndexPath(IndexPath(0, 53), false, TableView::ScrollPosition::None);
        QTest::keyClick(table.get(), Qt::Key_Down);
        TableViewCell *before = table->cellForRowAtIndexPath(IndexPath(0, 54));
        QVERIFY(before && before->isSelected());
        const int shownAt = before->y();
        source->rows[0].remove(0, removed);
        for (const QString &text : above)
            source->rows[0].prepend(text);
        // Two rows added above move row 54 to index 56, 88 points lower in the content; three
        // removed move it to index 51, 132 points higher. The offset has to shift by the same
        // amount for the row to stay at 166.
        table->reloadData();
        TableViewCell *after = table->cellForRowAtIndexPath(table->indexPathForSelectedRow());
        QVERIFY(after && after->isSelected());
        QCOMPARE(textOf(after), QStringLiteral("row 54"));
        QCOMPARE(after->y(), shownAt);
    }

    // Home and End put the keyboard on the first and the last row, Page Down and Page Up on the
    // farthest row at most a screenful away, over headers and empty sections; the row shows whole
    // and is highlighted, and nothing is chosen on the way.
    void homeEndAndPagesMoveTheKeyboardsRow_data()
    {
        QTest::addColumn<IndexPath>("start"); // invalid: the keyboard is on no row yet
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<IndexPath>("reached");
        const QList<int> home{Qt::Key_Home}, end{Qt::Key_End}, down{Qt::Key_PageDown}, up{Qt::Key_PageUp};
        // Rows are 44 high under 22-point headers; the screen is 440 high: a's rows start at 22,
        // b's at 198, c's at 1540.
        QTest::newRow("Home from the middle") << IndexPath(2, 10) << home << IndexPath(0, 0);
        // With no row yet, Home, End and Page Down each start from the table's ends; Page Down
        // then lands on the first row.
        QTest::newRow("Home on no row") << IndexPath() << home << IndexPath(0, 0);
        QTest::newRow("End from the start") << IndexPath(0, 0) << end << IndexPath(3, 4);
        QTest::newRow("End on no row") << IndexPath() << end << IndexPath(3, 4);
        QTest::newRow("End, then Home") << IndexPath(2, 3) << (end + home) << IndexPath(0, 0);
        // From (0, 0), whose top is 22, a screenful reaches 462, exactly the top of (2, 6) at 198
        // + 6 × 44. The empty section B adds only its header.
        QTest::newRow("Page Down over an empty section") << IndexPath(0, 0) << down << IndexPath(2, 6);
        // The second press goes 440 points further, from 462 to 902, the top of (2, 16).
        QTest::newRow("Page Down twice") << IndexPath(0, 0) << (down + down) << IndexPath(2, 16);
        // (2, 25) starts at 1298, and 1298 + 440 = 1738 lies past the last row's top at 1716, so
        // the move stops at (3, 4).
        QTest::newRow("Page Down into the last section") << IndexPath(2, 25) << down << IndexPath(3, 4);
        QTest::newRow("Page Down on the last row") << IndexPath(3, 4) << down << IndexPath(3, 4);
        QTest::newRow("Page Down on no row") << IndexPath() << down << IndexPath(0, 0);
        QTest::newRow("Page Up") << IndexPath(2, 16) << up << IndexPath(2, 6);
        // (2, 6) at 462 reaches up to 22, the top of (0, 0).
        QTest::newRow("Page Up to the first row") << IndexPath(2, 6) << up << IndexPath(0, 0);
        QTest::newRow("Page Up on the first row") << IndexPath(0, 0) << up << IndexPath(0, 0);
        // From (3, 4) at 1716 the limit is 1276. The first row at or below it is (2, 25) at 1298,
        // since (2, 24) starts at 1254.
        QTest::newRow("End, then Page Up") << IndexPath(0, 1) << (end + up) << IndexPath(2, 25);
    }

    void homeEndAndPagesMoveTheKeyboardsRow()
    {
        QFETCH(IndexPath, start);
        QFETCH(QList<int>, keys);
        QFETCH(IndexPath, reached);
        // Section B has no rows but still keeps its header, so b's rows start at 198 rather than
        // 176.
        source->rows = {numbered(3, QStringLiteral("a")), {}, numbered(30, QStringLiteral("b")), numbered(5, QStringLiteral("c"))};
        source->titles = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        makeTable();
        table->setFocus();
        if (start.isValid())
            table->selectRowAtIndexPath(start, false, TableView::ScrollPosition::Middle);
        for (const int key : keys)
            QTest::keyClick(table.get(), Qt::Key(key));
        QCOMPARE(table->indexPathForSelectedRow(), reached);
        TableViewCell *cell = table->cellForRowAtIndexPath(reached);
        QVERIFY2(cell && cell->isVisible(), "the row is not on screen");
        // The whole row has to lie inside the viewport, not just part of it.
        QVERIFY2(table->viewport()->rect().contains(cell->geometry()),
                 qPrintable(QStringLiteral("the row lies at %1..%2 of a screen 0..%3")
                                .arg(cell->y())
                                .arg(cell->geometry().bottom())
                                .arg(table->viewport()->height())));
        QVERIFY(cell->isSelected());
        QVERIFY(source->selected.isEmpty());
    }

    // A reload finds the row the keyboard is on by what it stands for before its title: a row
    // renamed (moved elsewhere by its new title) keeps the keyboard, also when a reload without
    // it came between; a row that went hands it to the row nearest its place, which keeps it
    // when it is renamed in turn.
    void reloadFindsTheRowByWhatItStandsFor_data()
    {
        QTest::addColumn<QList<QList<QStringList>>>("reloads");
        QTest::addColumn<QString>("kept");
        const QStringList gone{"Alpha#1", "Bravo#2", "Delta#4", "Echo#5"};
        const QList<QStringList> atTheEnd{{"Alpha#1", "Bravo#2", "Delta#4", "Echo#5", "Zulu#3"}};
        // Identity 3 now carries the title Zulu at the end, and the keyboard follows it there.
        QTest::newRow("renamed to the end") << QList<QList<QStringList>>{atTheEnd} << QStringLiteral("Zulu");
        QTest::newRow("renamed to the start")
            << QList<QList<QStringList>>{{{"Aardvark#3", "Alpha#1", "Bravo#2", "Delta#4", "Echo#5"}}} << QStringLiteral("Aardvark");
        QTest::newRow("renamed into another section")
            << QList<QList<QStringList>>{{{"Alpha#1", "Bravo#2", "Delta#4", "Echo#5"}, {"Zulu#3"}}} << QStringLiteral("Zulu");
        // The first reload lacks identity 3, so the keyboard falls back to Delta at Charlie's old
        // place. The second reload lists 3 again as Zulu, and the keyboard returns to it.
        QTest::newRow("renamed, listed again after a reload without it")
            << QList<QList<QStringList>>{{gone}, atTheEnd} << QStringLiteral("Zulu");
        // Identity 3 never comes back, so the keyboard stays on Delta, the row at Charlie's place.
        QTest::newRow("deleted") << QList<QList<QStringList>>{{gone}, {gone}} << QStringLiteral("Delta");
        // Having fallen back to Delta, identity 4, the keyboard follows that identity when Delta
        // is renamed Yankee.
        QTest::newRow("deleted, then its neighbour renamed")
            << QList<QList<QStringList>>{{gone}, {{"Alpha#1", "Bravo#2", "Echo#5", "Yankee#4"}}} << QStringLiteral("Yankee");
        // Charlie now stands for identity 4 while Delta stands for 3, and the keyboard goes with
        // identity 3.
        QTest::newRow("a row that another one's title now names")
            << QList<QList<QStringList>>{{{"Alpha#1", "Bravo#2", "Charlie#4", "Delta#3", "Echo#5"}}} << QStringLiteral("Delta");
    }

    void reloadFindsTheRowByWhatItStandsFor()
    {
        QFETCH(QList<QList<QStringList>>, reloads);
        QFETCH(QString, kept);
        source->rows = {{"Alpha#1", "Bravo#2", "Charlie#3", "Delta#4", "Echo#5"}};
        source->answersIdentities = true;
        // Answered titles are whole rows such as "Charlie#3", so a row whose title or identity
        // changed no longer matches by title.
        source->answersTitles = true;
        makeTable();
        table->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(table.get(), Qt::Key_Down);
        QCOMPARE(textOf(table->cellForRowAtIndexPath(table->indexPathForSelectedRow())), QStringLiteral("Charlie"));
        for (const QList<QStringList> &rows : reloads) {
            source->rows = rows;
            table->reloadData();
        }
        TableViewCell *cell = table->cellForRowAtIndexPath(table->indexPathForSelectedRow());
        QCOMPARE(textOf(cell), kept);
        QVERIFY(cell->isSelected());
        QVERIFY(source->selected.isEmpty());
    }

    // A picture of the window (a grab, a render) first hands hidden widgets their pending resizes
    // with their updates off for a moment: the rows and headers a hidden table lays out then are
    // drawn once it shows, as the window system shows them.
    void rowsLaidOutWhileTheWindowIsPicturedAreDrawn_data()
    {
        QTest::addColumn<bool>("headerViews");
        QTest::newRow("rows") << false;
        QTest::newRow("rows and header views") << true;
    }

    void rowsLaidOutWhileTheWindowIsPicturedAreDrawn()
    {
        QFETCH(bool, headerViews);
        source->rows = {numbered(4, QStringLiteral("first")), numbered(20, QStringLiteral("second"))};
        source->titles = {QStringLiteral("One"), QStringLiteral("Two")};
        source->headerViews = headerViews;
        QWidget window;
        window.resize(320, 480);
        auto *list = new TableView(TableView::Style::Plain, &window);
        list->setDataSource(source.get());
        list->setDelegate(source.get());
        // At first only 60 points high, so only the rows in that strip are laid out.
        list->setGeometry(0, 0, 320, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        list->reloadData();
        // Put away, as a screen under a pushed one is, and given the whole window meanwhile.
        list->hide();
        list->setGeometry(0, 0, 320, 480);
        // The grab is what hands the hidden list its new size; the picture itself is only checked
        // for existence.
        QVERIFY(!window.grab().isNull());
        list->show();
        // 480 points hold about ten 44-point rows, so eight live cells show that the larger layout
        // took effect.
        QTRY_VERIFY(list->visibleCells().size() >= 8);
        const auto notDrawn = [list] {
            QStringList blank;
            for (TableViewCell *cell : list->visibleCells()) {
                const QRect shown = cell->geometry().intersected(list->viewport()->rect());
                // Rows cut to under 20 visible points, and hidden cells, are skipped.
                if (shown.height() < 20 || !cell->isVisible())
                    continue;
                QImage picture = PictureCheck::shown(list->viewport()).copy(shown);
                bool ink = false;
                for (int y = 0; y < picture.height() && !ink; ++y)
                    for (int x = 0; x < picture.width() && !ink; ++x)
                        ink = qGray(picture.pixel(x, y)) < 100;
                if (!ink)
                    blank << textOf(cell);
            }
            for (Label *header : list->viewport()->findChildren<Label *>(Qt::FindDirectChildrenOnly)) {
                if (!header->isVisible())
                    continue;
                const QImage picture = PictureCheck::shown(header);
                // Right of its text, away from the focus ring along the table's edge.
                if (picture.isNull() || picture.pixelColor(header->width() * 3 / 4, header->height() / 2) != QColor(Qt::darkGreen))
                    blank << header->text();
            }
            return blank.join(QStringLiteral(", "));
        };
        // QTRY_COMPARE retries until every row and header checked shows drawn, or it times out
        // listing the blank ones.
        QTRY_COMPARE(notDrawn(), QString());
    }

    // The context menu deletes, showing the one row as edited while it is up.
    void contextMenuDeletes()
    {
        source->rows = {numbered(3)};
        source->editable = true;
        makeTable();
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 1));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 10), cell->mapToGlobal(QPoint(30, 10)));
        QCoreApplication::sendEvent(cell, &event);
        // The menu is looked up as a child of the table, not of the cell.
        auto *menu = table->findChild<QMenu *>();
        QVERIFY(menu);
        QVERIFY(cell->isEditing());
        // While the menu is up, the row is indented by the full editing gutter.
        QCOMPARE(cell->contentIndent(), TableView::editingGutterWidth);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().constFirst()->text(), QStringLiteral("Delete"));
        // Chosen: the menu hides, then its action runs.
        menu->hide();
        QVERIFY(!cell->isEditing());
        // Triggered after the hide, in the order a real choice takes.
        menu->actions().constFirst()->trigger();
        QCOMPARE(source->committed, QList<IndexPath>{IndexPath(0, 1)});
        QCOMPARE(source->rows[0], (QStringList{"row 0", "row 2"}));
        // The menu is released through deleteLater; flushing deferred deletions shows it gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!table->findChild<QMenu *>());

        // No menu on rows that cannot be deleted.
        source->editable = false;
        // With editing refused no menu opens, so an empty global position does no harm.
        QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(30, 10), QPoint());
        QCoreApplication::sendEvent(table->cellForRowAtIndexPath(IndexPath(0, 0)), &again);
        QVERIFY(!table->findChild<QMenu *>());
    }

    // Deleting and inserting move the cells on screen to their new rows without asking for them again.
    void deleteAndInsertWithoutAnimation()
    {
        source->rows = {numbered(6)};
        makeTable();
        // Row 3's cell sits at y 132, and once row 1 goes it becomes row 2 at 88 without a new
        // request.
        TableViewCell *fourth = table->cellForRowAtIndexPath(IndexPath(0, 3));
        const int requests = source->cellRequests;
        source->rows[0].removeAt(1);
        table->deleteRowsAtIndexPaths({IndexPath(0, 1)}, TableView::RowAnimation::Middle);
        QCOMPARE(source->cellRequests, requests);
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 2)), fourth);
        QCOMPARE(fourth->y(), 88);
        // Five rows of 44 points fit on screen, so five cells remain.
        QCOMPARE(table->visibleCells().size(), 5);

        source->rows[0].insert(0, QStringLiteral("new"));
        table->insertRowsAtIndexPaths({IndexPath(0, 0)}, TableView::RowAnimation::Fade);
        // Only the inserted row costs a request, and fourth moves back to row 3 at 132.
        QCOMPARE(source->cellRequests, requests + 1);
        QCOMPARE(textOf(table->cellForRowAtIndexPath(IndexPath(0, 0))), QStringLiteral("new"));
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 3)), fourth);
        QCOMPARE(fourth->y(), 132);
    }

    void animatedDeletion()
    {
        FakeClock clock;
        FakeScheduler scheduler(clock);
        // The fake clock drives the animations, so the test steps time with advance().
        Animations::setEnabled(true);
        source->rows = {numbered(6)};
        makeTable();
        TableViewCell *second = table->cellForRowAtIndexPath(IndexPath(0, 1));
        TableViewCell *third = table->cellForRowAtIndexPath(IndexPath(0, 2));
        source->rows[0].removeAt(1);
        table->deleteRowsAtIndexPaths({IndexPath(0, 1)}, TableView::RowAnimation::Fade);
        // The deleted row fades where it was while the rows below move up.
        QVERIFY(second->isVisible());
        QCOMPARE(second->y(), 44);
        QCOMPARE(third->y(), 88);
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 1)), third);
        // At 150 ms both animations are midway: the deleted cell is partly transparent, and the
        // next row is between 88 and 44.
        scheduler.advance(150);
        QVERIFY(second->alpha() > 0 && second->alpha() < 1);
        QVERIFY(third->y() < 88 && third->y() > 44);
        // By 450 ms all motion is done. The faded cell is hidden with its alpha back at 1, so a
        // reuse starts opaque.
        scheduler.advance(300);
        QVERIFY(!second->isVisible());
        QCOMPARE(second->alpha(), 1.0);
        QCOMPARE(third->y(), 44);
        // The faded cell waits for reuse.
        QCOMPARE(table->dequeueReusableCellWithIdentifier(QStringLiteral("row")), second);
    }

    void mismatchedCountsReload()
    {
        LogCapture log;
        source->rows = {numbered(4)};
        makeTable();
        table->deleteRowsAtIndexPaths({IndexPath(0, 1)}, TableView::RowAnimation::Fade); // the source still has 4
        // The table logs the mismatch and reloads from the source instead of applying the
        // deletion.
        QVERIFY(log.contains(QStringLiteral("do not match the data source")));
        QCOMPARE(table->numberOfRowsInSection(0), 4);
        // All four rows, 176 points, fit on screen.
        QCOMPARE(table->visibleCells().size(), 4);
    }

    void reloadRows()
    {
        source->rows = {numbered(4)};
        makeTable();
        source->rows[0][2] = QStringLiteral("changed");
        // Only row 2 is asked for again. The live count stays at four, so no extra cell is left
        // alive beside the new one.
        table->reloadRowsAtIndexPaths({IndexPath(0, 2)}, TableView::RowAnimation::Automatic);
        QCOMPARE(textOf(table->cellForRowAtIndexPath(IndexPath(0, 2))), QStringLiteral("changed"));
        QCOMPARE(table->liveCellCount(), 4);
    }

    void editingGutter()
    {
        FakeClock clock;
        FakeScheduler scheduler(clock);
        Animations::setEnabled(true);
        source->rows = {numbered(3)};
        source->editable = true;
        makeTable();
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 0));
        table->setEditing(true, true);
        QVERIFY(cell->isEditing());
        QVERIFY(cell->showsDeleteControl());
        // At 150 ms the indent is between 0 and the gutter width, and by 350 ms it has settled.
        scheduler.advance(150);
        QVERIFY(cell->contentIndent() > 0 && cell->contentIndent() < TableView::editingGutterWidth);
        scheduler.advance(200);
        QCOMPARE(cell->contentIndent(), TableView::editingGutterWidth);
        // The label moves right with the indent, past the gutter.
        QVERIFY(cell->textLabel()->x() >= int(TableView::editingGutterWidth));
        // Without animation, leaving editing drops the indent at once.
        table->setEditing(false, false);
        QCOMPARE(cell->contentIndent(), 0.0);

        // Rows that cannot be edited keep their place; rows without the delete style show no button.
        source->editable = false;
        table->reloadData();
        table->setEditing(true, false);
        // A row that cannot be edited gets no indent.
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 0))->contentIndent(), 0.0);
        table->setEditing(false, false);
        source->editable = true;
        source->editingStyle = TableView::EditingStyle::None;
        table->reloadData();
        table->setEditing(true, false);
        // An editable row with no editing style is still indented but shows no delete control.
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 0))->contentIndent(), TableView::editingGutterWidth);
        QVERIFY(!table->cellForRowAtIndexPath(IndexPath(0, 0))->showsDeleteControl());
    }

    // The gutter's red button only asks: the row shows its "Delete" button and nothing is
    // deleted; the button again, or the end of editing, takes the question back; "Delete" deletes.
    void gutterButtonAsksBeforeDeleting()
    {
        source->rows = {numbered(3)};
        source->editable = true;
        makeTable();
        table->setEditing(true, false);
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 1));
        auto *minus = cell->findChild<TableViewCellEditingControl *>();
        QVERIFY(minus && minus->isVisible());
        QVERIFY(!cell->deleteConfirmationButton()->isVisible());

        // The first click only asks: the control shows selected, and the Delete button appears
        // flush with the cell's right edge.
        QTest::mouseClick(minus, Qt::LeftButton);
        QVERIFY(cell->isConfirmingDeletion());
        QVERIFY(minus->isSelected());
        QVERIFY(cell->deleteConfirmationButton()->isVisible());
        QCOMPARE(cell->deleteConfirmationButton()->currentTitle(), QStringLiteral("Delete"));
        QCOMPARE(cell->deleteConfirmationButton()->geometry().right(), cell->width() - 1);
        QVERIFY(source->committed.isEmpty());
        // A second click on the control withdraws the question.
        QTest::mouseClick(minus, Qt::LeftButton);
        QVERIFY(!cell->isConfirmingDeletion());
        QVERIFY(!cell->deleteConfirmationButton()->isVisible());

        QTest::mouseClick(minus, Qt::LeftButton);
        // Ending editing withdraws it as well, and still nothing is committed.
        table->setEditing(false, false);
        QVERIFY(!cell->isConfirmingDeletion());
        QVERIFY(!cell->deleteConfirmationButton()->isVisible());
        QVERIFY(source->committed.isEmpty());

        table->setEditing(true, false);
        // Only the Delete button commits, after which Source removes the row, leaving two.
        QTest::mouseClick(minus, Qt::LeftButton);
        QTest::mouseClick(cell->deleteConfirmationButton(), Qt::LeftButton);
        QCOMPARE(source->committed, QList<IndexPath>{IndexPath(0, 1)});
        QCOMPARE(source->rows.first().size(), 2);
    }

    void reorderByGrip()
    {
        source->rows = {numbered(5)};
        source->editable = true;
        source->movable = true;
        makeTable();
        table->setEditing(true, false);
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 0));
        // Ten points in from the right edge at mid-row, on the reorder grip.
        const QPoint grip(cell->width() - 10, 22);
        QVERIFY(cell->isOnReorderControl(grip));
        QTest::mousePress(cell, Qt::LeftButton, {}, grip);
        // Dragging 100 points down from y 22 ends at y 122, inside row 2 (88 to 132), so row 0
        // moves to (0, 2).
        QTest::mouseMove(cell, grip + QPoint(0, 100));
        QTest::mouseRelease(cell, Qt::LeftButton, {}, grip + QPoint(0, 100));
        QCOMPARE(source->moves.size(), 1);
        QCOMPARE(source->moves[0].first, IndexPath(0, 0));
        QCOMPARE(source->moves[0].second, IndexPath(0, 2));
        QCOMPARE(textOf(table->cellForRowAtIndexPath(IndexPath(0, 2))), QStringLiteral("row 0"));
    }

    void sectionIndex()
    {
        source->rows = {numbered(5), numbered(5), numbered(5)};
        source->indexTitles = {"A", "B", "C"};
        makeTable();
        // There are 15 rows in all: a minimum of 20 hides the index, and 15 shows it.
        table->setSectionIndexMinimumDisplayRowCount(20);
        QVERIFY(!table->isSectionIndexShown());
        const int fullWidth = table->viewport()->width();
        QCOMPARE(table->visibleCells().constFirst()->width(), fullWidth);
        table->setSectionIndexMinimumDisplayRowCount(15);
        QVERIFY(table->isSectionIndexShown());
        QCOMPARE(table->shownSectionIndexTitles(), (QStringList{"A", "B", "C"}));
        // Cells narrow by the index strip's width.
        QCOMPARE(table->visibleCells().constFirst()->width(), fullWidth - int(TableView::sectionIndexWidth));
        table->sectionIndexTitleTapped(1);
        // Section 1 starts after section 0's five rows, 5 × 44 = 220, with no header in between
        // since no titles are set.
        QCOMPARE(table->contentOffset(), 220);
        QCOMPARE(table->indexPathsForVisibleRows().constFirst(), IndexPath(1, 0));
    }

    void textZoomGestures()
    {
        source->rows = {numbered(50)};
        makeTable();
        QList<QPair<Qt::GestureState, qreal>> calls;
        table->setPinchHandler([&](Qt::GestureState state, qreal scale) { calls.append({state, scale}); });
        QVERIFY(table->gestureRecognizers().contains(Qt::PinchGesture));
        const QPoint at(50, 50);
        // One Ctrl+wheel notch of 120 makes a complete pinch, started and then finished, with a
        // first scale of 1.1 and no scrolling.
        QWheelEvent zoom(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(table->viewport(), &zoom);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].first, Qt::GestureStarted);
        QCOMPARE(calls[1].first, Qt::GestureFinished);
        QCOMPARE(calls[0].second, 1.1);
        QCOMPARE(table->contentOffset(), 0);

        // Without Ctrl the wheel scrolls.
        QWheelEvent scroll(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        // A negative vertical delta scrolls down and raises the offset, and the pinch handler sees
        // nothing.
        QCoreApplication::sendEvent(table->viewport(), &scroll);
        QCOMPARE(calls.size(), 2);
        QVERIFY(table->contentOffset() > 0);

        // Without the pinch recognizer, Ctrl+wheel no longer reaches the handler; adding it back
        // restores the recognizer list.
        table->removeGestureRecognizer(Qt::PinchGesture);
        QVERIFY(!table->gestureRecognizers().contains(Qt::PinchGesture));
        QCoreApplication::sendEvent(table->viewport(), &zoom);
        QCOMPARE(calls.size(), 2);
        table->addGestureRecognizer(Qt::PinchGesture);
        QVERIFY(table->gestureRecognizers().contains(Qt::PinchGesture));
    }

    void accessoryButton()
    {
        source->rows = {numbered(3)};
        source->accessory = TableViewCell::AccessoryType::DetailDisclosureButton;
        makeTable();
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 1));
        // The widget 20 points from the right edge at mid-row is the detail disclosure button.
        QWidget *button = cell->childAt(cell->width() - 20, 22);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(source->accessoryTaps, QList<IndexPath>{IndexPath(0, 1)});
        // The tap is reported on its own, and the row is not selected.
        QVERIFY(source->selected.isEmpty());
    }

    // A shared accessory moves between cells; the cell it left does not take it away again,
    // and it outlives the cells while someone holds it.
    void sharedAccessoryView()
    {
        // A shared_ptr holds the label, so its life does not depend on which cell parents it;
        // watch turns null once it is destroyed.
        auto accessory = std::make_shared<Label>(QStringLiteral("acc"));
        QPointer<QWidget> watch = accessory.get();
        auto first = std::make_unique<TableViewCell>(TableViewCell::Style::Default, QStringLiteral("a"));
        auto second = std::make_unique<TableViewCell>(TableViewCell::Style::Default, QStringLiteral("a"));
        first->setAccessoryView(accessory);
        QCOMPARE(accessory->parentWidget(), first.get());
        second->setAccessoryView(accessory);
        QCOMPARE(accessory->parentWidget(), second.get());
        // first no longer holds the view, so clearing its accessory leaves the label with second.
        first->setAccessoryView(nullptr);
        QCOMPARE(accessory->parentWidget(), second.get());
        second.reset();
        QVERIFY(watch);
        // Destroying second unparents the label instead of deleting it, because the shared_ptr
        // still holds it.
        QVERIFY(!accessory->parentWidget());
        first.reset();
        accessory.reset();
        // Once the last shared owner lets go, the label is destroyed.
        QVERIFY(!watch);
    }
};

QTEST_MAIN(TableViewTest)
#include "tst_TableView.moc"
