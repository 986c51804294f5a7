/*
 * Tests the action sheet's button layout, tap handling and lifetime against a recording presenter,
 * which stores each show request and can simulate taps by title or index. Buttons added with
 * closures come first, in order. The cancel and destructive titles follow them only when
 * non-empty, and appear once even across repeated shows. A tap runs a closure only for the added
 * buttons, records the tapped index and hides the sheet; a shown sheet stays alive after its
 * caller drops it and is freed once tapped.
 */
#include "foundation/QSBlockActionSheet.h"
#include "platform/UserInitiatedScope.h"
#include "support/RecordingAlertPresenter.h"

#include <QTest>
#include <QWidget>

class TestQSBlockActionSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cancelAndDestructiveComeLastOnce_data();
    void cancelAndDestructiveComeLastOnce();
    void tapRunsOnlyClosureButtons_data();
    void tapRunsOnlyClosureButtons();
    void showFromRectKeepsAnchor();
    void keptAliveWhileShown();
    void closureRunsInUserInitiatedScope();
};

void TestQSBlockActionSheet::cancelAndDestructiveComeLastOnce_data()
{
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("destructive");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("cancelIndex");
    QTest::addColumn<int>("destructiveIndex");
    // With two added buttons, cancel lands at 2, and destructive lands at 3 after it or at 2 when
    // alone; -1 means the button is absent.
    QTest::newRow("both") << "Cancel" << "Delete" << QStringList{"A", "B", "Cancel", "Delete"} << 2 << 3;
    QTest::newRow("cancel only") << "Cancel" << "" << QStringList{"A", "B", "Cancel"} << 2 << -1;
    QTest::newRow("destructive only") << "" << "Delete" << QStringList{"A", "B", "Delete"} << -1 << 2;
    QTest::newRow("neither") << "" << "" << QStringList{"A", "B"} << -1 << -1;
}

void TestQSBlockActionSheet::cancelAndDestructiveComeLastOnce()
{
    QFETCH(QString, cancel);
    QFETCH(QString, destructive);
    QFETCH(QStringList, titles);
    QFETCH(int, cancelIndex);
    QFETCH(int, destructiveIndex);
    RecordingAlertPresenter presenter;
    auto sheet = QSBlockActionSheet::sheetWithTitle("Sheet", cancel, destructive);
    QCOMPARE(sheet->cancelString(), cancel);
    QCOMPARE(sheet->destructString(), destructive);
    // Cancel and destructive are not counted as buttons before the sheet is shown.
    QCOMPARE(sheet->numberOfButtons(), 0);
    QCOMPARE(sheet->addButtonWithTitle("A", [] {}), 0);
    QCOMPARE(sheet->addButtonWithTitle("B", [] {}), 1);
    QWidget view;
    sheet->showInView(&view);
    QVERIFY(presenter.tapSheetButton("A"));
    // Showing again after a tap must not append cancel or destructive a second time.
    sheet->showInView(&view);
    QCOMPARE(presenter.sheetShows.size(), 2);
    for (const auto &shown : std::as_const(presenter.sheetShows)) {
        QCOMPARE(shown.title, QString("Sheet"));
        QCOMPARE(shown.buttonTitles, titles);
        QCOMPARE(shown.cancelButtonIndex, cancelIndex);
        QCOMPARE(shown.destructiveButtonIndex, destructiveIndex);
        QCOMPARE(shown.anchor.view.data(), &view);
        // showInView gives no rect, so the anchor is the view alone.
        QVERIFY(shown.anchor.rect.isNull());
    }
    // After showing, the sheet's own title list includes the appended buttons.
    QCOMPARE(sheet->buttonTitles(), titles);
}

void TestQSBlockActionSheet::tapRunsOnlyClosureButtons_data()
{
    QTest::addColumn<int>("tap");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("first") << 0 << QStringList{"A"};
    QTest::newRow("second") << 1 << QStringList{"B"};
    // Cancel and destructive carry no closure, so tapping them runs nothing but still records the
    // index.
    QTest::newRow("cancel") << 2 << QStringList{};
    QTest::newRow("destructive") << 3 << QStringList{};
}

void TestQSBlockActionSheet::tapRunsOnlyClosureButtons()
{
    QFETCH(int, tap);
    QFETCH(QStringList, expected);
    RecordingAlertPresenter presenter;
    QStringList ran;
    auto sheet = QSBlockActionSheet::sheetWithTitle("Sheet", "Cancel", "Delete");
    sheet->addButtonWithTitle("A", [&] { ran << "A"; });
    sheet->addButtonWithTitle("B", [&] { ran << "B"; });
    // Stays -1 until a button is tapped.
    QCOMPARE(sheet->buttonIndex(), -1);
    // A null view is accepted for showing.
    sheet->showInView(nullptr);
    QVERIFY(presenter.tapSheetButton(tap));
    QCOMPARE(ran, expected);
    QCOMPARE(sheet->buttonIndex(), tap);
    QVERIFY(!sheet->isVisible());
}

void TestQSBlockActionSheet::showFromRectKeepsAnchor()
{
    RecordingAlertPresenter presenter;
    auto sheet = QSBlockActionSheet::sheetWithTitle("Sheet", "Cancel");
    QWidget view;
    // The rect and the animated flag are passed into the anchor unchanged.
    sheet->showFromRect(QRect(10, 20, 30, 40), &view, false);
    QCOMPARE(presenter.sheetShows.size(), 1);
    QCOMPARE(presenter.sheetShows[0].anchor.view.data(), &view);
    QCOMPARE(presenter.sheetShows[0].anchor.rect, QRect(10, 20, 30, 40));
    QVERIFY(!presenter.sheetShows[0].anchor.animated);
    // With no destructive title and no added buttons, only Cancel appears.
    QCOMPARE(presenter.sheetShows[0].buttonTitles, QStringList{"Cancel"});
}

void TestQSBlockActionSheet::keptAliveWhileShown()
{
    RecordingAlertPresenter presenter;
    int runs = 0;
    std::weak_ptr<QSBlockActionSheet> weak;
    {
        auto sheet = QSBlockActionSheet::sheetWithTitle("Sheet", "Cancel");
        sheet->addButtonWithTitle("Go", [&] { ++runs; });
        sheet->showInView(nullptr);
        // Only a weak reference leaves the block; the sheet must survive through being shown.
        weak = sheet;
    }
    QVERIFY(!weak.expired());
    QVERIFY(presenter.tapSheetButton("Go"));
    QCOMPARE(runs, 1);
    // Once its tap is handled the sheet is freed, and the presenter has no sheet left to tap.
    QVERIFY(weak.expired());
    QVERIFY(!presenter.tapSheetButton(0));
}

void TestQSBlockActionSheet::closureRunsInUserInitiatedScope()
{
    RecordingAlertPresenter presenter;
    bool insideScope = false;
    auto sheet = QSBlockActionSheet::sheetWithTitle("Sheet", "Cancel");
    // The closure samples the scope flag while it runs.
    sheet->addButtonWithTitle("Open", [&] { insideScope = UserInitiatedScope::isActive(); });
    sheet->showInView(nullptr);
    QVERIFY(presenter.tapSheetButton(0));
    QVERIFY(insideScope);
    // The scope ends when the closure returns.
    QVERIFY(!UserInitiatedScope::isActive());
}

QTEST_MAIN(TestQSBlockActionSheet)
#include "tst_QSBlockActionSheet.moc"
