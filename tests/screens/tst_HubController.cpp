/*
 * Tests the shell's drawer root in the shared key window: its main stack, left and right drawers,
 * modal sheets, notifications and screenshots, driven by mouse and key events as a user would.
 * init installs a fresh TestHubScreens so that the root's computers list and settings screen are
 * objects the tests can compare against. Each test must call makeWindow first; it sizes the shared
 * window, makes a ModalPresenter current and puts the drawer controller in as the window's root.
 * cleanup then tears down the presenter, the hub and window singletons and the screens, and
 * flushes deferred deletes so the next test starts from nothing. Animations stay off for the whole
 * case except inside a scope guard where a test needs a real slide.
 */
#include "foundation/UIApplicationQSOpenUriManager.h"
#include "helperlink/CentralAccessFactory.h"
#include "platform/DeviceProfile.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/Label.h"
#include "platform/ui/ModalPresenter.h"
#include "platform/ui/NavigationBar.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubScreens.h"
#include "screens/shell/PlaceholderScreen.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "screens/shell/UIViewControllerNavbarVisibility.h"
#include "support/LogCapture.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

using UIViewControllerNavbarVisibility::qsNavBarVisibility;

namespace {
// Screens the drawer root asks for, made here so that they can be recognised.
class TestHubScreens final : public HubScreens
{
public:
    // Returns the same object on every call, so a test can compare stack contents with
    // screens_->list.
    Screen *computersList() override { return list; }
    // Unlike the other two, this makes a new screen on every call.
    Screen *makeNavigatorMenu() override
    {
        return new PlaceholderScreen(QStringLiteral("Navigator"), QStringLiteral("Computers\nMovies\nSettings"));
    }
    Screen *settings() override { return settingsScreen; }
    // Held through QPointer: if the screen has already been deleted elsewhere, data() yields null
    // and the delete in cleanup does nothing.
    QPointer<Screen> list = new PlaceholderScreen(QStringLiteral("Computers"), QStringLiteral("The computers list"));
    QPointer<Screen> settingsScreen = new PlaceholderScreen(QStringLiteral("Settings"), QStringLiteral("Settings"));
};
} // namespace

// The drawer root in the key window, driven by mouse and keys as a user would.
class TestHubController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void showingAScreenOnTheStackPopsBackToIt();
    // Each _data function adds rows that QFETCH reads in the test of the same name, which then
    // runs once per row.
    void barVisibilityRecordsApplyOnPushAndPop_data();
    void barVisibilityRecordsApplyOnPushAndPop();
    void rightDrawerContentIsSwappedInPlaceWhileOpen();
    void rightDrawerClosedWhileSlidingOpen_data();
    void rightDrawerClosedWhileSlidingOpen();
    void drawersChangedOnlyWhenTheOpenSideChanges();
    void presentingAPresentedScreenLogsAndChangesNothing();
    void rightDrawerWidth_data();
    void rightDrawerWidth();
    void dragOnTheBarOpensAndOverlayClickCloses();
    void escapeClosesTheDrawerThenPops();
    void swipeOffClosesAnOpenLeftDrawer();
    void menuButtonTogglesTheLeftDrawer();
    void urlGuardRefusesBeforeTheFirstClick();
    void screenshots_data();
    void screenshots();

private:
    // Must run at the start of each test, because cleanup resets the window, the hub and the
    // presenter.
    void makeWindow(const QSize &size);
    void save(const QString &name);
    // Looked up on each call rather than cached, so these follow whichever hub instance exists
    // after the last reset.
    QSNavigationController *main() const { return HubController::sharedInstance().mainNavController(); }
    QSDrawerController *drawer() const { return HubController::sharedInstance().drawerController(); }

    // Made once for the whole case, not per test, so every test shares the same temporary data
    // root.
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<TestHubScreens> screens_;
    std::unique_ptr<ModalPresenter> presenter_;
    QString folder_;
};

void TestHubController::initTestCase()
{
    root_ = std::make_unique<TempDataRoot>();
    // With animations off, pushes, pops and drawer moves finish without a wait; only
    // rightDrawerClosedWhileSlidingOpen turns them back on.
    Animations::setEnabled(false);
    folder_ = QCoreApplication::applicationDirPath() + "/screenshots";
    // mkpath also succeeds when the folder already exists from an earlier run.
    QVERIFY(QDir().mkpath(folder_));
}

void TestHubController::init()
{
    screens_ = std::make_unique<TestHubScreens>();
    // Installed before any test touches the hub, so the drawer root is built with these screens.
    HubScreens::install(screens_.get());
}

void TestHubController::cleanup()
{
    presenter_.reset();
    ScreenPresenter::setCurrent(nullptr);
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    HubScreens::install(nullptr);
    // TestHubScreens does not delete its two screens, so they are deleted here before the holder
    // goes.
    delete screens_->list.data();
    delete screens_->settingsScreen.data();
    screens_.reset();
    // Runs pending deleteLater calls now, so objects from this test are gone before the next init.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeviceProfile::resetForTesting();
}

void TestHubController::makeWindow(const QSize &size)
{
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(size);
    presenter_ = std::make_unique<ModalPresenter>(&window);
    // Made current so that modal presentation goes through this presenter;
    // presentingAPresentedScreenLogsAndChangesNothing reads its layers.
    ScreenPresenter::setCurrent(presenter_.get());
    HubController &hub = HubController::sharedInstance();
    window.setRootScreen(hub.drawerController());
    window.makeKeyAndVisible();
    // Mouse events and grabs need a window that is actually on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Other code reaches the hub's main stack through the shared factory, so the two must be the
    // same object.
    QCOMPARE(CentralAccessFactory::sharedFactory().navController(), hub.mainNavController());
}

void TestHubController::save(const QString &name)
{
    // Lets pending layout and paint finish before the grab. For example, the name
    // "HubPushed-phone" is written to folder_/HubPushed-phone.png.
    QCoreApplication::processEvents();
    const QImage image = QSWindow::sharedInstance().grab().toImage();
    QVERIFY(!image.isNull());
    const QString path = folder_ + "/" + name + ".png";
    QVERIFY(image.save(path));
    qInfo("wrote %s", qPrintable(path));
}

void TestHubController::showingAScreenOnTheStackPopsBackToIt()
{
    makeWindow(QSize(375, 667));
    HubController &hub = HubController::sharedInstance();
    auto *a = new PlaceholderScreen("A", "a", this);
    auto *b = new PlaceholderScreen("B", "b", this);
    hub.showCentralViewController(a);
    hub.showCentralViewController(b);
    // The computers list is always the stack's root, so after two pushes the stack is [list, a,
    // b].
    QTRY_COMPARE(main()->viewControllers(), (QList<Screen *>{screens_->list, a, b}));
    QTRY_VERIFY(b->isAppeared());
    // a is already on the stack, so it is popped back to rather than pushed again: [list, a, b]
    // becomes [list, a].
    hub.showCentralViewController(a);
    QTRY_COMPARE(main()->viewControllers(), (QList<Screen *>{screens_->list, a}));
    QTRY_VERIFY(a->isAppeared());
    QVERIFY(!b->isAppeared());
    QCOMPARE(hub.topCentralView(), a->view());
    // The computers list is the root: showing it pops to the root.
    hub.showRemotesList();
    QTRY_COMPARE(main()->viewControllers(), (QList<Screen *>{screens_->list}));
    // The root carries the record 1, meaning "bar shown".
    QCOMPARE(qsNavBarVisibility(screens_->list), 1);
}

void TestHubController::barVisibilityRecordsApplyOnPushAndPop_data()
{
    // below is the record given to the middle screen on push: 1 for shown, -1 for hidden, 0 for no
    // record.
    QTest::addColumn<int>("below");
    QTest::addColumn<bool>("hiddenAfterPop");
    // The bar is hidden by the screen on top (-1); popping back applies the record below.
    QTest::newRow("shown again") << 1 << false;
    QTest::newRow("hidden again") << -1 << true;
    // With no record on middle, the bar stays as top left it, hidden, so hiddenAfterPop is true
    // just as with -1.
    QTest::newRow("left as it was") << 0 << true;
}

void TestHubController::barVisibilityRecordsApplyOnPushAndPop()
{
    QFETCH(int, below);
    QFETCH(bool, hiddenAfterPop);
    makeWindow(QSize(375, 667));
    auto *middle = new PlaceholderScreen("Middle", "m", this);
    auto *top = new PlaceholderScreen("Top", "t", this);
    // The third argument is the bar visibility record stored on the pushed screen.
    main()->pushViewController(middle, false, below);
    QCOMPARE(qsNavBarVisibility(middle), below);
    QTRY_VERIFY(middle->isAppeared());
    main()->pushViewController(top, false, -1);
    QTRY_VERIFY(top->isAppeared());
    QVERIFY(main()->isNavigationBarHidden());
    QCOMPARE(qsNavBarVisibility(top), -1);
    // Hiding on push records nothing on the screen below.
    QCOMPARE(qsNavBarVisibility(middle), below);
    // popViewController hands back the screen it removed.
    QCOMPARE(main()->popViewController(false), top);
    QTRY_VERIFY(middle->isAppeared());
    QCOMPARE(main()->isNavigationBarHidden(), hiddenAfterPop);
    QCOMPARE(main()->navigationBar()->isVisible(), !hiddenAfterPop);
    // The stack's own hide records on the top screen.
    main()->setNavigationBarHidden(false, false);
    // Whatever the row, the record becomes 1 here; in the "hidden again" row, for example, it goes
    // from -1 to 1.
    QCOMPARE(qsNavBarVisibility(middle), 1);
}

void TestHubController::rightDrawerContentIsSwappedInPlaceWhileOpen()
{
    makeWindow(QSize(375, 667));
    HubController &hub = HubController::sharedInstance();
    auto *first = new PlaceholderScreen("First", "1", this);
    auto *second = new PlaceholderScreen("Second", "2", this);
    // No right stack exists until a screen is first shown in the right drawer.
    QVERIFY(!hub.rightNavController());
    hub.showRightViewController(first);
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Right);
    QSNavigationController *right = hub.rightNavController();
    QVERIFY(right);
    QCOMPARE(drawer()->rightDrawerViewController(), right);
    QTRY_VERIFY(first->isAppeared());
    hub.showRightViewController(second);
    QCOMPARE(drawer()->openSide(), DrawerController::Side::Right);
    // The same right stack is reused; showing a second screen does not make a new one.
    QCOMPARE(hub.rightNavController(), right);
    // The new screen replaces the old one instead of being pushed on top, so the stack holds only
    // second.
    QTRY_COMPARE(right->viewControllers(), QList<Screen *>{second});
    QTRY_VERIFY(second->isAppeared());
    QCOMPARE(drawer()->openSide(), DrawerController::Side::Right);

    // Hiding takes the screen out of the drawer; the stack is kept for the next time.
    hub.hideDrawersAndPopovers();
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::None);
    // Once the drawer is closed it holds no controller, yet rightNavController() still returns the
    // earlier stack.
    QTRY_VERIFY(!drawer()->rightDrawerViewController());
    hub.showRightViewController(first);
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Right);
    QCOMPARE(hub.rightNavController(), right);
    QCOMPARE(right->viewControllers(), QList<Screen *>{first});
}

void TestHubController::rightDrawerClosedWhileSlidingOpen_data()
{
    // Each row closes the drawer a different way: a click on the overlay, an Escape key, or a call
    // to hideDrawersAndPopovers.
    QTest::addColumn<QString>("how");
    QTest::newRow("click beside it") << QStringLiteral("click");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("hidden") << QStringLiteral("hide");
}

// A person who closes the right drawer while it is still sliding open sees it close, and the next
// movie's screen then opens in it, not the one that was sliding in.
void TestHubController::rightDrawerClosedWhileSlidingOpen()
{
    QFETCH(QString, how);
    makeWindow(QSize(1024, 768));
    Animations::setEnabled(true);
    // The guard turns animations off again even when a failed check returns early from the test.
    const auto restore = qScopeGuard([] { Animations::setEnabled(false); });
    HubController &hub = HubController::sharedInstance();
    auto *first = new PlaceholderScreen("First", "1", this);
    auto *second = new PlaceholderScreen("Second", "2", this);
    QWidget *centre = main()->view();
    // The main stack view's x in window coordinates: 0 when centred, negative while the right
    // drawer pushes it to the left.
    const auto centreX = [centre] { return centre->mapTo(&QSWindow::sharedInstance(), QPoint(0, 0)).x(); };

    hub.showRightViewController(first);
    // Together with the next check, this stops mid-slide: on a 1024 by 768 window, whose drawer is
    // 350 wide, x lies between -350 and 0.
    QTRY_VERIFY(centreX() < 0);
    QVERIFY(centreX() > -drawer()->visibleDrawerWidth(DrawerController::Side::Right));
    QWidget *overlay = drawer()->centerOverlay();
    if (how == QLatin1String("click")) {
        QVERIFY(overlay->isVisible());
        QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->rect().center());
    } else if (how == QLatin1String("escape")) {
        // Escape goes to the widget holding focus, or to the drawer's view when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : drawer()->view(), Qt::Key_Escape);
    } else {
        hub.hideDrawersAndPopovers();
    }
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::None);
    QTRY_COMPARE(centreX(), 0);
    QTest::qWait(400); // longer than a slide: it stays closed
    QCOMPARE(drawer()->openSide(), DrawerController::Side::None);
    QCOMPARE(centreX(), 0);
    QVERIFY(!overlay->isVisible());
    // The screen that was sliding in never counted as appeared.
    QVERIFY(!first->isAppeared());

    hub.showRightViewController(second);
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Right);
    QTRY_VERIFY(second->isAppeared());
    // second is alone in the right stack; first was not kept under it.
    QCOMPARE(hub.rightNavController()->viewControllers(), QList<Screen *>{second});
    QVERIFY(!first->isAppeared());
    // This time the slide completes, leaving the centre shifted by the full drawer width.
    QTRY_COMPARE(centreX(), -drawer()->visibleDrawerWidth(DrawerController::Side::Right));
}

void TestHubController::drawersChangedOnlyWhenTheOpenSideChanges()
{
    makeWindow(QSize(375, 667));
    HubController &hub = HubController::sharedInstance();
    QList<QVariantMap> changes;
    QObject observer;
    // The observer is a local QObject, so both registrations last only for this test.
    NotificationCenter::defaultCenter().addObserver(&observer, HubController::DrawersChangedNotification,
                                                    [&changes](const Notification &n) { changes << n.userInfo; });
    int hides = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, HubController::HideDrawersNotification,
                                                    [&hides](const Notification &) { ++hides; });
    hub.leftButtonClicked();
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Left);
    QCOMPARE(changes.size(), 1);
    // userInfo holds the side before and after as ints: 0 while closed, 1 once the left drawer is
    // open.
    QCOMPARE(changes.at(0).value("old").toInt(), 0);
    QCOMPARE(changes.at(0).value("new").toInt(), 1);
    // Opening the open side again is no change.
    bool done = false;
    // The completion still runs even though the left side was already open.
    drawer()->openDrawerSide(DrawerController::Side::Left, true, [&done](bool) { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(changes.size(), 1);
    hub.hideDrawersAndPopovers();
    QCOMPARE(hides, 1); // at once, not after the animation
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::None);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).value("old").toInt(), 1);
    QCOMPARE(changes.at(1).value("new").toInt(), 0);
    // Closing a closed drawer is no change either.
    done = false;
    // The completion runs even though the drawer is already closed, and no notification is posted.
    hub.hideDrawersAndPopoversWithCompletion([&done](bool) { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(changes.size(), 2);
}

void TestHubController::presentingAPresentedScreenLogsAndChangesNothing()
{
    makeWindow(QSize(1024, 768));
    auto *sheet = new PlaceholderScreen("Sheet", "s", this);
    // The sheet is wrapped in a navigation controller that the computers list presents.
    main()->pushModalViewController(sheet, true, false);
    QTRY_VERIFY(sheet->isAppeared());
    Screen *wrapper = sheet->parentScreen();
    QVERIFY(qobject_cast<QSNavigationController *>(wrapper));
    // The presenting screen is the main stack's root, the computers list.
    QCOMPARE(wrapper->presentingScreen(), screens_->list.data());
    // The wrapper has the presenting stack's bar style.
    QCOMPARE(static_cast<QSNavigationController *>(wrapper)->navigationBar()->barStyle(), 1);
    // A tablet-sized window shows a centred sheet.
    QWidget *layer = presenter_->layerFor(wrapper);
    QVERIFY(layer);
    // On a 1024 by 768 window the sheet has the fixed size sheetWidth by sheetHeight and is
    // centred in its layer.
    QCOMPARE(wrapper->view()->size(), QSize(ModalPresenter::sheetWidth, ModalPresenter::sheetHeight));
    QCOMPARE(wrapper->view()->geometry().center(), layer->rect().center());
    save("ModalSheet-tablet");

    // Collects the errors logged while it lives, so the refusal message below can be checked.
    LogCapture log;
    // A second presentation of the same screen is refused: the wrapper and the list's presented
    // screen stay as they were.
    main()->pushModalViewController(sheet, true, false);
    QVERIFY(log.errors().contains("trying to present PlaceholderScreen but it is already presented"));
    QCOMPARE(sheet->parentScreen(), wrapper);
    QCOMPARE(screens_->list->presentedScreen(), wrapper);

    bool dismissed = false;
    // Dismissing the wrapper takes the sheet down; the completion reports when that has finished.
    wrapper->dismissScreen(false, [&dismissed] { dismissed = true; });
    QTRY_VERIFY(dismissed);
    QVERIFY(!sheet->isAppeared());
    QVERIFY(!screens_->list->presentedScreen());
}

void TestHubController::rightDrawerWidth_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("width");
    // The right drawer is 350 wide on a 1024 by 768 window and 250 on a 375 by 667 one.
    QTest::newRow("tablet") << QSize(1024, 768) << 350;
    QTest::newRow("phone") << QSize(375, 667) << 250;
}

void TestHubController::rightDrawerWidth()
{
    QFETCH(QSize, window);
    QFETCH(int, width);
    makeWindow(window);
    HubController::sharedInstance().showRightViewController(new PlaceholderScreen("Right", "r", this));
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Right);
    QCOMPARE(drawer()->maximumRightDrawerWidth(), width);
    QCOMPARE(HubController::sharedInstance().rightNavController()->view()->width(), width);
    // The centre moves left by exactly the drawer width, for example to x -250 on the phone row.
    QCOMPARE(main()->view()->mapTo(&QSWindow::sharedInstance(), QPoint(0, 0)).x(), -width);
}

void TestHubController::dragOnTheBarOpensAndOverlayClickCloses()
{
    makeWindow(QSize(375, 667));
    int gestures = 0;
    // Counts finished gestures: the drag that opens, the overlay click that closes and the short
    // drag that springs back, reaching 3.
    drawer()->setGestureCompletionBlock([&gestures](DrawerController *) { ++gestures; });
    QWidget *bar = main()->navigationBar();
    // Drag the bar's empty middle to the right.
    QPoint p(bar->width() / 2, 30);
    // The press goes to the bar's child under the point, if any, which is where a real click would
    // land.
    QWidget *target = bar->childAt(p) ? bar->childAt(p) : bar;
    const QPoint local = target->mapFrom(bar, p);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    // Moves in 20-pixel steps, from 20 to 200 pixels right of the press.
    for (int dx = 20; dx <= 200; dx += 20)
        QTest::mouseMove(target, local + QPoint(dx, 0));
    QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(200, 0));
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Left);
    QTRY_COMPARE(gestures, 1);
    QWidget *overlay = drawer()->centerOverlay();
    QVERIFY(overlay->isVisible());
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->rect().center());
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::None);
    QTRY_COMPARE(gestures, 2);
    QVERIFY(!overlay->isVisible());

    // A short drag springs back.
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    // A 30-pixel drag is too short to open the drawer; the centre returns to x 0.
    QTest::mouseMove(target, local + QPoint(30, 0));
    QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(30, 0));
    QTRY_COMPARE(gestures, 3);
    QCOMPARE(drawer()->openSide(), DrawerController::Side::None);
    QCOMPARE(main()->view()->mapTo(&QSWindow::sharedInstance(), QPoint(0, 0)).x(), 0);
}

void TestHubController::escapeClosesTheDrawerThenPops()
{
    makeWindow(QSize(375, 667));
    HubController &hub = HubController::sharedInstance();
    auto *pushed = new PlaceholderScreen("Pushed", "p", this);
    hub.showCentralViewController(pushed);
    QTRY_VERIFY(pushed->isAppeared());
    hub.leftButtonClicked();
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Left);
    // Escape goes to the focused widget, or to the left drawer's view when nothing has focus.
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : hub.leftNavController()->view();
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::None);
    // The first Escape only closes the drawer; the stack is still [list, pushed].
    QCOMPARE(main()->count(), 2);
    // With no drawer open, Escape pops the pushed screen instead.
    QTest::keyClick(pushed->view(), Qt::Key_Escape);
    QTRY_COMPARE(main()->count(), 1);
}

void TestHubController::swipeOffClosesAnOpenLeftDrawer()
{
    makeWindow(QSize(375, 667));
    HubController &hub = HubController::sharedInstance();
    hub.leftButtonClicked();
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Left);
    // Turning the swipe off also closes the open left drawer and sets the masks to open on no
    // gesture and close on all.
    hub.setLeftDrawerSwipeEnabled(false);
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::None);
    QCOMPARE(drawer()->openDrawerGestureModeMask(), unsigned(DrawerController::OpenNone));
    QCOMPARE(drawer()->closeDrawerGestureModeMask(), unsigned(DrawerController::CloseAll));
    // A drag no longer opens it.
    QWidget *bar = main()->navigationBar();
    const QPoint p(bar->width() / 2, 30);
    // The same 200-pixel drag that opens the drawer in dragOnTheBarOpensAndOverlayClickCloses.
    QTest::mousePress(bar, Qt::LeftButton, {}, p);
    for (int dx = 20; dx <= 200; dx += 20)
        QTest::mouseMove(bar, p + QPoint(dx, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, p + QPoint(200, 0));
    QTest::qWait(50); // proves that the drawer does not open
    QCOMPARE(drawer()->openSide(), DrawerController::Side::None);
}

void TestHubController::menuButtonTogglesTheLeftDrawer()
{
    makeWindow(QSize(375, 667));
    HubController &hub = HubController::sharedInstance();
    // Puts the menu button on the root screen's bar, where the test then finds it as the bar's
    // left widget.
    hub.showLeftButtonOnViewController(screens_->list, false);
    auto *button = qobject_cast<BarItemButton *>(main()->navigationBar()->leftWidget());
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Left);
    QTRY_VERIFY(hub.leftNavController()->topViewController()->isAppeared());
    // A second click on the same button closes the drawer it opened.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::None);
    QTRY_VERIFY(!hub.leftNavController()->topViewController()->isAppeared());
}

void TestHubController::urlGuardRefusesBeforeTheFirstClick()
{
    makeWindow(QSize(375, 667));
    QSWindow &window = QSWindow::sharedInstance();
    // Before any click, the window has recorded no touch and no action counts as user-initiated.
    QVERIFY(!window.hasTouched());
    QVERIFY(!UIApplicationQSOpenUriManager::actionWasUserInitiated());
    QTest::mouseClick(screens_->list->view(), Qt::LeftButton, {}, QPoint(40, 300));
    QVERIFY(window.hasTouched());
    QVERIFY(UIApplicationQSOpenUriManager::actionWasUserInitiated());
    // The click at (40, 300) is recorded as a 4 by 4 rectangle around it: 40 - 2 = 38 and 300 - 2
    // = 298.
    QCOMPARE(window.lastTouchConvertedToView(screens_->list->view()), QRect(38, 298, 4, 4));
}

void TestHubController::screenshots_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("suffix");
    // The suffix ends each file name, giving for example HubPushed-phone.png and
    // HubPushed-tablet.png.
    QTest::newRow("phone") << QSize(375, 667) << "phone";
    QTest::newRow("tablet") << QSize(1024, 768) << "tablet";
}

void TestHubController::screenshots()
{
    QFETCH(QSize, size);
    QFETCH(QString, suffix);
    makeWindow(size);
    HubController &hub = HubController::sharedInstance();
    hub.showLeftButtonOnViewController(screens_->list, false);
    auto *pushed = new PlaceholderScreen("Settings", "A pushed screen with its bar and back button", this);
    hub.showCentralViewController(pushed);
    QTRY_VERIFY(pushed->isAppeared());
    save("HubPushed-" + suffix);
    // Pops back to the computers list so that the drawer shot shows the root under it.
    hub.showRemotesList();
    QTRY_VERIFY(screens_->list->isAppeared());
    hub.leftButtonClicked();
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Left);
    save("HubLeftDrawer-" + suffix);
}

QTEST_MAIN(TestHubController)
#include "tst_HubController.moc"
