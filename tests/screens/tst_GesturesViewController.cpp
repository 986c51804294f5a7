/*
 * Tests the gesture list and its action picker, driven by real clicks and key presses on shared
 * screen singletons. initTestCase puts the list at the root of one navigation stack on the shared
 * window, and init resets the gesture map before each test. The helpers cell, click and pick
 * scroll rows into place and click them, and alert and tapAlertButton answer whichever alert the
 * last pick raised. main serves two roles: it runs the test suite, or it runs as the child reader
 * when secondProcessSeesTheChange relaunches this same executable with ChildArgument and a
 * separate data folder.
 */
#include "fixtures/ChildProcess.h"
#include "foundation/ClassyTable.h"
#include "foundation/CustomColouredDisclosure.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/WidgetAlertPresenter.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/SettingsStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/player/GestureActionsVC.h"
#include "screens/player/GesturesViewController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// The gesture list and its action picker, in a navigation stack on the key window, driven by
// clicks: picking stores into the synced map "QSGestureActions", with the tap rule and the pair
// offers; a second process sharing the cloud folder sees the change.
namespace {
// main compares the command line against this argument to run the child reader instead of the
// suite, and secondProcessSeesTheChange passes it when it relaunches this executable.
const char *ChildArgument = "--read-gestures-in-second-process";

// Resets the three store singletons. The child calls this before it returns, and cleanupTestCase
// calls it last among the screen and store teardown.
void resetStores()
{
    QSCloudDefaults::resetForTesting();
    CloudKeyValueStore::resetDefaultForTesting();
    SettingsStore::resetSharedForTesting();
}

// The second process: waits for swipe right to hold the +30 s skip in the synced map.
int readGesturesInSecondProcess()
{
    // Syncing starts and the store pulls from the shared cloud folder before the poll begins,
    // because this process's own data folder starts empty. Events are processed in steps of up to
    // 50 ms until the value arrives or 20 s pass.
    QSCloudDefaults::startSyncing();
    CloudKeyValueStore::defaultStore().synchronize();
    const QDeadlineTimer deadline(20s);
    while (GesturesViewController::actionForGesture(GestureMap::SwipeRight) != 109 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Both gestures are checked. The swipe-left value 108 appears only if the parent answered "Yes
    // please" to the pair offer, as in the "pair offered, accepted" row of picking_data. A result
    // of 2 makes the parent's exit-code compare fail.
    const bool seen = GesturesViewController::actionForGesture(GestureMap::SwipeRight) == 109
                      && GesturesViewController::actionForGesture(GestureMap::SwipeLeft) == 108;
    resetStores();
    return seen ? 0 : 2;
}
} // namespace

class TestGesturesViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void listsGesturesWithTheirActions();
    void pickerListsActionsBySection();
    void picking_data();
    void picking();
    void backWithoutChoiceChangesNothing();
    void resetRestoresDefaults();
    void secondProcessSeesTheChange();
    void screenshots();

private:
    // Both screens are shared instances that live across all tests, so init and cleanupTestCase
    // must reset what one test leaves behind.
    GesturesViewController *list() { return GesturesViewController::sharedInstance(); }
    GestureActionsVC *picker() { return GestureActionsVC::sharedInstance(); }
    TableViewCell *cell(ClassyTable *table, int section, int row);
    void click(ClassyTable *table, int section, int row);
    // Taps the gesture's row, then the action's row of the picker.
    void pick(int gestureRow, int actionSection, int actionRow);
    // Returns the most recently listed visible alert, or nullptr when none shows.
    AlertView *alert();
    void tapAlertButton(const QString &title);

    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<WidgetAlertPresenter> alerts_;
    QSNavigationController *nav_ = nullptr;
};

void TestGesturesViewController::initTestCase()
{
    // The data root is created before the stores start syncing. Animations are off so that pushes
    // and pops finish at once. The window size of 375 by 667 is also restored after the
    // screenshots test.
    root_ = std::make_unique<TempDataRoot>();
    Animations::setEnabled(false);
    alerts_ = std::make_unique<WidgetAlertPresenter>();
    QSCloudDefaults::startSyncing();
    nav_ = new QSNavigationController(list(), this);
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(375, 667);
    window.setRootScreen(nav_);
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void TestGesturesViewController::init()
{
    // Each test starts from the default map with the table redrawn. The compare fails early if a
    // previous test left the picker pushed.
    GesturesViewController::resetGestures();
    list()->updateTable();
    QCOMPARE(nav_->topViewController(), list());
}

void TestGesturesViewController::cleanupTestCase()
{
    // The window is reset before nav_, its root screen, is deleted. nav_ is parented to the test
    // object but is deleted here explicitly.
    QSWindow::resetForTesting();
    delete nav_;
    GestureActionsVC::resetForTesting();
    GesturesViewController::resetForTesting();
    alerts_.reset();
    resetStores();
    Animations::setEnabled(true);
    root_.reset();
}

TableViewCell *TestGesturesViewController::cell(ClassyTable *table, int section, int row)
{
    const IndexPath path(section, row);
    // The row is scrolled to the middle without animation, and one event pass lets the table lay
    // it out before the cell is requested. click fails if the cell is still null.
    table->scrollToRowAtIndexPath(path, TableView::ScrollPosition::Middle, false);
    QApplication::processEvents();
    return table->cellForRowAtIndexPath(path);
}

void TestGesturesViewController::click(ClassyTable *table, int section, int row)
{
    TableViewCell *target = cell(table, section, row);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
}

void TestGesturesViewController::pick(int gestureRow, int actionSection, int actionRow)
{
    click(list()->table(), 0, gestureRow);
    QTRY_COMPARE(nav_->topViewController(), picker());
    // While the picker is open, the list remembers which gesture it configures. picking checks
    // that this value is back to 0 afterwards.
    QCOMPARE(list()->gestureToConfigure() != 0, true);
    click(picker()->table(), actionSection, actionRow);
    QTRY_COMPARE(nav_->topViewController(), list());
}

AlertView *TestGesturesViewController::alert()
{
    const QList<AlertView *> shown = AlertView::visibleAlerts();
    return shown.isEmpty() ? nullptr : shown.constLast();
}

void TestGesturesViewController::tapAlertButton(const QString &title)
{
    AlertView *shown = alert();
    QVERIFY(shown);
    // indexOf gives -1 when no button bears the title. The failure message then lists the titles
    // that were offered.
    const int index = int(shown->buttonTitles().indexOf(title));
    QVERIFY2(index >= 0, qPrintable(shown->buttonTitles().join(u',')));
    QTest::mouseClick(shown->button(index), Qt::LeftButton);
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
}

void TestGesturesViewController::listsGesturesWithTheirActions()
{
    QCOMPARE(list()->title(), QStringLiteral("Gestures"));
    QCOMPARE(nav_->navigationBar()->topItem()->rightBarButtonItem()->title(), QStringLiteral("Reset"));
    ClassyTable *table = list()->table();
    QCOMPARE(table->numberOfSections(), 1);
    // There are 16 rows, one for each entry of the expected table below, in the same order.
    QCOMPARE(table->numberOfRowsInSection(0), 16);
    // Title and subtitle of every row for the default map (no action: empty subtitle).
    const QList<QPair<QString, QString>> expected{
        {"Tap", "Show / hide controls"},
        {"Double tap", "Play / Pause"},
        {"2 finger tap", ""},
        {"3 finger tap", ""},
        {"Swipe left", "Smart seek backwards"},
        {"Swipe right", "Smart seek forwards"},
        {"Swipe down", "Volume -10%"},
        {"Swipe up", "Volume +10%"},
        {"2 finger swipe left", "Skip -5 minutes"},
        {"2 finger swipe right", "Skip +5 minutes"},
        {"2 finger swipe down", "Slower"},
        {"2 finger swipe up", "Faster"},
        {"3 finger swipe left", "Go to start"},
        {"3 finger swipe right", ""},
        {"3 finger swipe down", "Decrease screen brightness"},
        {"3 finger swipe up", "Increase screen brightness"},
    };
    for (int row = 0; row < expected.size(); ++row) {
        TableViewCell *shown = cell(table, 0, row);
        QVERIFY(shown);
        QCOMPARE(shown->textLabel()->text(), expected.at(row).first);
        QCOMPARE(shown->detailTextLabel()->text(), expected.at(row).second);
        // The disclosure chevron, drawn in the theme's blue.
        QVERIFY(dynamic_cast<CustomColouredDisclosure *>(shown->accessoryView().get()));
        QVERIFY(!shown->imageView()->image().isNull());
    }
    // "Do nothing" shows no subtitle.
    GesturesViewController::setAction(GestureActionTexts::DoNothing, GestureMap::SwipeUp);
    list()->updateTable();
    QCOMPARE(cell(table, 0, 7)->detailTextLabel()->text(), QString());
}

void TestGesturesViewController::pickerListsActionsBySection()
{
    click(list()->table(), 0, 2);
    QTRY_COMPARE(nav_->topViewController(), picker());
    QCOMPARE(picker()->title(), QStringLiteral("Pick action"));
    // Row 2, "2 finger tap", has no action in the default map, so the picker opens with 0
    // selected.
    QCOMPARE(picker()->selectedAction(), 0);
    ClassyTable *table = picker()->table();
    const QStringList titles{"", "Position", "Volume", "Speed", "Brightness"};
    // These counts give 30 actions in all. Only the first section has an empty header.
    const QList<int> counts{3, 15, 7, 3, 2};
    QCOMPARE(table->numberOfSections(), 5);
    for (int section = 0; section < 5; ++section) {
        QCOMPARE(table->titleForHeaderInSection(table, section), titles.at(section));
        QCOMPARE(table->numberOfRowsInSection(section), counts.at(section));
    }
    // Each tuple is section, row and expected title. The rows are scattered through each section,
    // so cell() has to scroll before reading them.
    const QList<std::tuple<int, int, QString>> rows{
        {0, 0, "Do nothing"},   {0, 2, "Play / Pause"},    {1, 0, "Go to start"},
        {1, 1, "Smart seek backwards"}, {1, 9, "Skip -30 seconds"}, {1, 12, "Skip +60 seconds"},
        {1, 14, "Skip +5 minutes"}, {2, 0, "Mute / unmute"}, {2, 1, "Volume -1%"},
        {2, 6, "Volume +10%"},  {3, 0, "Normal speed"},    {3, 2, "Faster"},
        {4, 0, "Decrease screen brightness"},
    };
    for (const auto &[section, row, text] : rows)
        QCOMPARE(cell(table, section, row)->textLabel()->text(), text);
    // Back without choosing: Escape goes back like the back item.
    QTest::keyClick(picker()->view(), Qt::Key_Escape);
    QTRY_COMPARE(nav_->topViewController(), list());
}

void TestGesturesViewController::picking_data()
{
    // A presetGesture of 0 means nothing is set before the pick. In that case presetAction is
    // ignored, because picking only calls setAction when presetGesture is nonzero.
    QTest::addColumn<int>("presetGesture");
    QTest::addColumn<int>("presetAction");
    QTest::addColumn<int>("gestureRow");
    QTest::addColumn<int>("actionSection");
    QTest::addColumn<int>("actionRow");
    QTest::addColumn<QString>("alertTitle");   // empty: no alert
    QTest::addColumn<QString>("alertMessage");
    QTest::addColumn<QString>("answer");
    // Gesture code → action expected afterwards.
    QTest::addColumn<QVariantMap>("expected");

    // QVariantMap keys are strings, so gesture codes are stored as decimal text and picking
    // converts them back with toInt. For example, {11, 109} becomes the key "11" with the value
    // 109.
    auto map = [](std::initializer_list<std::pair<int, int>> pairs) {
        QVariantMap m;
        for (const auto &[g, a] : pairs)
            m.insert(QString::number(g), a);
        return m;
    };
    // Swipe right gets +30 s: swipe left (smart seek) is offered -30 s.
    QTest::newRow("pair offered, declined")
        << 0 << 0 << 5 << 1 << 10 << "Add paired gesture?" << "Swipe left :\nSkip -30 seconds" << "No thanks"
        << map({{11, 109}, {10, 100}});
    // The only difference from the declined row is swipe left: it becomes 108 instead of keeping
    // its default of 100.
    QTest::newRow("pair offered, accepted")
        << 0 << 0 << 5 << 1 << 10 << "Add paired gesture?" << "Swipe left :\nSkip -30 seconds" << "Yes please"
        << map({{11, 109}, {10, 108}});
    // Swipe left gets -30 s while swipe right already has +30 s: nothing to offer.
    QTest::newRow("pair already there") << 11 << 109 << 4 << 1 << 9 << "" << "" << "" << map({{10, 108}, {11, 109}});
    // "Go to start" has no opposite.
    QTest::newRow("no pair below 100") << 0 << 0 << 6 << 1 << 0 << "" << "" << "" << map({{12, 4}, {13, 305}});
    // Two-finger swipe up gets faster's opposite: two-finger swipe down already slower.
    QTest::newRow("speed pair present") << 0 << 0 << 10 << 3 << 1 << "" << "" << "" << map({{16, 200}, {17, 201}});
    // The tap gets play/pause while the double tap plays/pauses: the double tap must take over.
    QTest::newRow("tap rule, cancelled")
        << 0 << 0 << 0 << 0 << 2 << "This will also set:" << "Double tap :\nShow / hide controls" << "Cancel"
        << map({{1, 2}, {2, 3}});
    // Cancelling leaves the tap and the double tap at their defaults (1 to 2, 2 to 3). Accepting
    // swaps the two values, so the double tap takes over showing the controls.
    QTest::newRow("tap rule, accepted")
        << 0 << 0 << 0 << 0 << 2 << "This will also set:" << "Double tap :\nShow / hide controls" << "Ok"
        << map({{1, 3}, {2, 2}});
    // The double tap may change freely while the tap shows and hides the controls.
    QTest::newRow("double tap while tap shows controls") << 0 << 0 << 1 << 2 << 0 << "" << "" << "" << map({{1, 2}, {2, 6}});
}

void TestGesturesViewController::picking()
{
    QFETCH(int, presetGesture);
    QFETCH(int, presetAction);
    QFETCH(int, gestureRow);
    QFETCH(int, actionSection);
    QFETCH(int, actionRow);
    QFETCH(QString, alertTitle);
    QFETCH(QString, alertMessage);
    QFETCH(QString, answer);
    QFETCH(QVariantMap, expected);
    if (presetGesture)
        GesturesViewController::setAction(presetAction, presetGesture);

    pick(gestureRow, actionSection, actionRow);
    // An empty title means the pick must raise no alert at all. Otherwise the alert's title and
    // message are checked before the answer is clicked.
    if (alertTitle.isEmpty()) {
        QVERIFY(!alert());
    } else {
        QTRY_VERIFY(alert());
        QCOMPARE(alert()->title(), alertTitle);
        QCOMPARE(alert()->message(), alertMessage);
        tapAlertButton(answer);
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(GesturesViewController::actionForGesture(it.key().toInt()), it.value().toInt());
    QCOMPARE(list()->gestureToConfigure(), 0);
    // The list shows what is stored.
    const int swipeRightAction = GesturesViewController::actionForGesture(GestureMap::SwipeRight);
    QCOMPARE(cell(list()->table(), 0, 5)->detailTextLabel()->text(), GestureActionTexts::stringForAction(swipeRightAction));
}

void TestGesturesViewController::backWithoutChoiceChangesNothing()
{
    // The whole synced map is taken before and after, so any stray write by the back action shows
    // up as a difference.
    const QVariant before = QSCloudDefaults::objectForKey(QStringLiteral("QSGestureActions"));
    click(list()->table(), 0, 4);
    QTRY_COMPARE(nav_->topViewController(), picker());
    // leftWidget is the bar's back item. Unlike Escape in pickerListsActionsBySection, this leaves
    // through a click.
    QTest::mouseClick(nav_->navigationBar()->leftWidget(), Qt::LeftButton);
    QTRY_COMPARE(nav_->topViewController(), list());
    QVERIFY(!alert());
    QCOMPARE(QSCloudDefaults::objectForKey(QStringLiteral("QSGestureActions")), before);
}

void TestGesturesViewController::resetRestoresDefaults()
{
    GesturesViewController::setAction(GestureActionTexts::MuteUnmute, GestureMap::Tap);
    GesturesViewController::setAction(GestureActionTexts::Faster, GestureMap::ThreeFingerSwipeRight);
    list()->updateTable();
    QCOMPARE(cell(list()->table(), 0, 13)->detailTextLabel()->text(), QStringLiteral("Faster"));

    // rightWidget is the "Reset" item named in listsGesturesWithTheirActions. The first tap
    // answers Cancel, and the custom tap action must survive it.
    QTest::mouseClick(nav_->navigationBar()->rightWidget(), Qt::LeftButton);
    QTRY_VERIFY(alert());
    QCOMPARE(alert()->title(), QStringLiteral("Reset"));
    QCOMPARE(alert()->message(), QStringLiteral("Reset to default gestures?"));
    tapAlertButton(QStringLiteral("Cancel"));
    QCOMPARE(GesturesViewController::actionForGesture(GestureMap::Tap), int(GestureActionTexts::MuteUnmute));

    QTest::mouseClick(nav_->navigationBar()->rightWidget(), Qt::LeftButton);
    QTRY_VERIFY(alert());
    tapAlertButton(QStringLiteral("Ok"));
    QCOMPARE(QSCloudDefaults::objectForKey(QStringLiteral("QSGestureActions")).toMap(),
             GesturesViewController::defaultGestureMap());
    // Row 13, "3 finger swipe right", has no default action, so "Faster" must be gone after the
    // reset.
    QCOMPARE(cell(list()->table(), 0, 13)->detailTextLabel()->text(), QString());
    QCOMPARE(cell(list()->table(), 0, 0)->detailTextLabel()->text(), QStringLiteral("Show / hide controls"));
}

void TestGesturesViewController::secondProcessSeesTheChange()
{
    pick(5, 1, 10); // swipe right: +30 s
    QTRY_VERIFY(alert());
    tapAlertButton(QStringLiteral("Yes please"));
    // The change is written to the cloud folder before the child starts reading it.
    QVERIFY(CloudKeyValueStore::defaultStore().synchronize());

    // The other process keeps its settings elsewhere; the cloud folder is the same.
    QTemporaryDir otherData;
    // The variable is swapped only around start, so the child inherits the other folder. This
    // process's own value is restored before QVERIFY can return early.
    const QByteArray ownData = qgetenv("REELCAST_DATA_DIR");
    qputenv("REELCAST_DATA_DIR", otherData.path().toUtf8());
    ChildProcess child;
    const bool started = child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildArgument)},
                                     otherData.filePath(QStringLiteral("child.log")));
    qputenv("REELCAST_DATA_DIR", ownData);
    QVERIFY(started);
    // Waiting 60 s outlasts the child's own 20 s deadline, so a child that does not see the change
    // exits with code 2 rather than timing out here.
    QVERIFY(child.waitFor(60s));
    QCOMPARE(child.exitCode(), 0);
}

void TestGesturesViewController::screenshots()
{
    QSWindow &window = QSWindow::sharedInstance();
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&window, QStringLiteral("GesturesViewController")));
    click(list()->table(), 0, 5);
    QTRY_COMPARE(nav_->topViewController(), picker());
    // The bar holds the back item only.
    QVERIFY(!nav_->navigationBar()->rightWidget());
    picker()->table()->scrollToRowAtIndexPath(IndexPath(0, 0), TableView::ScrollPosition::Top, false);
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&window, QStringLiteral("GestureActionsVC")));
    QTest::keyClick(picker()->view(), Qt::Key_Escape);
    QTRY_COMPARE(nav_->topViewController(), list());
    // The window returns to the phone size set in initTestCase.
    window.resize(375, 667);
}

int main(int argc, char *argv[])
{
    // QApplication is created before the branch because the child reader processes events while it
    // polls.
    QApplication app(argc, argv);
    // Only exactly one argument equal to ChildArgument selects the child. Any other command line
    // goes to QTest::qExec.
    if (argc == 2 && qstrcmp(argv[1], ChildArgument) == 0)
        return readGesturesInSecondProcess();
    TestGesturesViewController test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_GesturesViewController.moc"
