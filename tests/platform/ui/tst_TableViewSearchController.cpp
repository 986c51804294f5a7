/*
 * Tests a search controller that drives a list's search bar. Focus on the bar's field begins a
 * search, and each text change asks the delegate whether to reload the results list. Escape or
 * Cancel ends the search. The Search fixture wires a table with the bar as its header, a Results
 * source whose filter the Recorder sets, and a controller over the contents widget, while the
 * Recorder logs each delegate callback in order. A separate test checks that the bar picks text
 * colours that contrast with its field's picture.
 */
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewSearchBar.h"
#include "platform/ui/TableViewSearchController.h"
#include "platform/ui/TableViewSearchDelegate.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

namespace {

class Results final : public TableViewDataSource
{
public:
    QStringList all{"alpha", "beta", "gamma"};
    QString filter;
    int reloads = 0;

    // QStringList::filter keeps the items that contain the text: "a" keeps all three, "mm" keeps
    // only gamma, "ta" keeps only beta, and an empty filter keeps all.
    QStringList shown() const { return all.filter(filter); }
    int numberOfRowsInSection(TableView *, int) override
    {
        // Every row-count query is counted, so a test can tell whether the results table asked
        // again after a text change.
        ++reloads;
        return int(shown().size());
    }
    TableViewCell *cellForRowAtIndexPath(TableView *table, const IndexPath &path) override
    {
        // Cells are reused under the identifier "r", and a new one is made only when none is
        // queued.
        TableViewCell *cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("r"));
        if (!cell)
            cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("r"));
        cell->textLabel()->setText(shown().at(path.row()));
        return cell;
    }
};

class Recorder final : public TableViewSearchDelegate
{
public:
    // This must be set before any callback, since shouldReloadForSearchString writes the filter
    // through it; Search sets it in its constructor.
    Results *results = nullptr;
    QStringList calls;
    bool reload = true;

    void searchWillBegin(TableViewSearchController *) override { calls << QStringLiteral("willBegin"); }
    void searchDidBegin(TableViewSearchController *) override { calls << QStringLiteral("didBegin"); }
    bool shouldReloadForSearchString(TableViewSearchController *, const QString &text) override
    {
        calls << QStringLiteral("reload:") + text;
        // The filter changes even when reload is false, so only the table's refetch is skipped.
        results->filter = text;
        return reload;
    }
    void searchWillEnd(TableViewSearchController *) override { calls << QStringLiteral("willEnd"); }
    void searchDidEnd(TableViewSearchController *) override { calls << QStringLiteral("didEnd"); }
};

// A list with a search bar over a view, searched with a controller whose results come from
// Results, every call recorded.
struct Search
{
    // Member order matters here: contents must exist before list and controller use it as parent,
    // and bar before the controller takes it.
    QWidget contents;
    TableView *list = new TableView(TableView::Style::Plain, &contents);
    TableViewSearchBar *bar = new TableViewSearchBar;
    Results results;
    Recorder recorder;
    TableViewSearchController controller{bar, &contents};

    Search()
    {
        contents.resize(320, 480);
        list->setGeometry(contents.rect());
        // The bar has no parent when made, and is handed to the list as its header.
        list->setTableHeaderView(bar);
        recorder.results = &results;
        controller.setDelegate(&recorder);
        controller.setSearchResultsDataSource(&results);
        contents.show();
    }
    bool shown() { return QTest::qWaitForWindowExposed(&contents); }
};

} // namespace

class TableViewSearchControllerTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test, so visibility changes in the checks below happen without
    // transitions.
    void initTestCase() { Animations::setEnabled(false); }

    // The typed text and the placeholder read on the field's picture, dark or light.
    void fieldTextReadsOnItsPicture_data()
    {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<bool>("lightText");
        QTest::newRow("dark picture") << QColor(30, 30, 30) << true;
        QTest::newRow("light picture") << QColor(235, 235, 235) << false;
    }
    void fieldTextReadsOnItsPicture()
    {
        QFETCH(QColor, fill);
        QFETCH(bool, lightText);
        TableViewSearchBar bar;
        QImage pixels(40, 20, QImage::Format_ARGB32_Premultiplied);
        pixels.fill(fill);
        bar.setSearchFieldBackgroundImage(Image(pixels));
        const QPalette palette = bar.textField()->palette();
        // Contrast is the difference in qGray. On gray 30, text must be above 180 to pass 150, so
        // it is light; on gray 235 it must be below 85, so it is dark.
        const auto contrast = [&fill](const QColor &text) { return std::abs(qGray(text.rgb()) - qGray(fill.rgb())); };
        QVERIFY2(contrast(palette.color(QPalette::Text)) > 150, "text");
        QVERIFY2(contrast(palette.color(QPalette::PlaceholderText)) > 60, "placeholder");
        QCOMPARE(qGray(palette.color(QPalette::Text).rgb()) > 128, lightText);
    }

    void searchRunsFromBeginToEnd()
    {
        Search search;
        QVERIFY(search.shown());
        TableViewSearchBar *bar = search.bar;
        TableViewSearchController &controller = search.controller;
        Recorder &recorder = search.recorder;
        Results &results = search.results;

        // A FocusIn sent straight to the field begins the search, with a reload for the empty text
        // between willBegin and didBegin.
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(bar->textField(), &focus);
        QVERIFY(controller.isActive());
        QCOMPARE(recorder.calls, (QStringList{"willBegin", "reload:", "didBegin"}));
        QVERIFY(bar->showsCancelButton());
        // The results table stays hidden while the text is empty.
        QVERIFY(!controller.searchResultsTableView()->isVisible());

        bar->setText(QStringLiteral("a"));
        TableView *shown = controller.searchResultsTableView();
        QVERIFY(shown->isVisible());
        // The results sit under the bar: y is defaultHeight, and the height is 480 minus it across
        // the full 320 width.
        QCOMPARE(shown->geometry(), QRect(0, TableViewSearchBar::defaultHeight, 320, 480 - TableViewSearchBar::defaultHeight));
        QCOMPARE(shown->numberOfRowsInSection(0), 3);
        bar->setText(QStringLiteral("mm"));
        QCOMPARE(shown->numberOfRowsInSection(0), 1);
        QCOMPARE(shown->cellForRowAtIndexPath(IndexPath(0, 0))->textLabel()->text(), QStringLiteral("gamma"));

        // A delegate that declines keeps the results as they are.
        recorder.reload = false;
        const int reloads = results.reloads;
        // Were the delegate obeyed, this would reload; the unchanged count and the single row show
        // it was not.
        bar->setText(QStringLiteral("b"));
        QCOMPARE(results.reloads, reloads);
        QCOMPARE(shown->numberOfRowsInSection(0), 1);

        recorder.calls.clear();
        // Escape ends the search, clears the text and hides Cancel.
        QTest::keyClick(bar->textField(), Qt::Key_Escape);
        QVERIFY(!controller.isActive());
        QCOMPARE(recorder.calls, (QStringList{"willEnd", "didEnd"}));
        QVERIFY(!shown->isVisible());
        QVERIFY(bar->text().isEmpty());
        QVERIFY(!bar->showsCancelButton());

        // The Cancel button ends a search too.
        controller.setActive(true);
        recorder.calls.clear();
        QTest::mouseClick(bar->cancelButton(), Qt::LeftButton, {}, bar->cancelButton()->rect().center());
        QCOMPARE(recorder.calls, (QStringList{"willEnd", "didEnd"}));
    }

    // The keyboard's row in the results stays on its row as the text narrows them; a new search
    // starts with none.
    void resultsKeepTheKeyboardsRowUntilTheSearchEnds()
    {
        Search search;
        QVERIFY(search.shown());
        TableViewSearchBar *bar = search.bar;
        TableViewSearchController &controller = search.controller;
        TableView *shown = controller.searchResultsTableView();
        // Gives the selected row's text, or an empty string when nothing is selected.
        const auto keyboardsRow = [shown] {
            const TableViewCell *cell = shown->cellForRowAtIndexPath(shown->indexPathForSelectedRow());
            return cell ? cell->textLabel()->text() : QString();
        };

        controller.setActive(true);
        bar->setText(QStringLiteral("a"));
        shown->setFocus();
        // With alpha, beta and gamma shown, the first Down selects row 0 and the second row 1,
        // which is beta.
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Down);
        QCOMPARE(keyboardsRow(), QStringLiteral("beta"));
        // "ta" leaves beta alone at row 0, and the selection follows it there.
        bar->setText(QStringLiteral("ta"));
        QCOMPARE(shown->numberOfRowsInSection(0), 1);
        QCOMPARE(keyboardsRow(), QStringLiteral("beta"));

        // Ending and restarting the search drops the selection, so the same "a" results come back
        // with none.
        controller.setActive(false);
        controller.setActive(true);
        bar->setText(QStringLiteral("a"));
        QVERIFY(!shown->indexPathForSelectedRow().isValid());
    }
};

QTEST_MAIN(TableViewSearchControllerTest)
#include "tst_TableViewSearchController.moc"
