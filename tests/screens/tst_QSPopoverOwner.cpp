/*
 * Tests how QSNavigationController hands its next push to a QSPopoverOwner. A call to
 * displayNextControllerAsPopoverFromRect or displayNextControllerAsPopoverFromBarButtonItem only
 * creates the child owner. The following pushViewController then shows the screen in a Popover,
 * either directly or wrapped in its own stack, instead of adding it to the stack. makeWindow
 * builds a fresh stack with a placeholder root for each test. cleanup detaches and deletes it,
 * resets the window, flushes deferred deletes and restores the device profile. Animations stay off
 * for the whole run, and every test but the last runs with the tablet idiom.
 */
#include "foundation/NSNotificationCenterQS.h"
#include "platform/DeviceProfile.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "screens/shell/PlaceholderScreen.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSPopoverOwner.h"
#include "screens/shell/QSWindow.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <memory>

// The next screen of a stack shown in a popover on a tablet, used with the mouse and keys: it
// opens at its anchor, a click outside or Escape closes it, opening another closes the first
// ("QSPopoverDismiss"), and the stack goes back to pushing once it has gone.
class TestQSPopoverOwner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void nextPushGoesIntoAPopoverUntilAClickOutside_data();
    void nextPushGoesIntoAPopoverUntilAClickOutside();
    void escapeClosesThePopover_data();
    void escapeClosesThePopover();
    void anchorRectangle_data();
    void anchorRectangle();
    void flatAnchorOutsideTheKeyWindowIsRaisedToAPoint();
    void openingAnotherPopoverClosesTheFirst();
    void popAndBackCloseThePopoverInsteadOfPopping();
    void barButtonAnchorAndSize();
    void phonesPushAsUsual();

private:
    void makeWindow(const QSize &size);
    Popover *shownPopover() const;
    QSNavigationController *stack_ = nullptr;
    std::unique_ptr<TempDataRoot> root_;
};

void TestQSPopoverOwner::initTestCase()
{
    // One temporary data root serves every test in the run.
    root_ = std::make_unique<TempDataRoot>();
    // With animations off, presenting and closing settle within QTRY's polling instead of waiting
    // on transitions.
    Animations::setEnabled(false);
}

void TestQSPopoverOwner::init()
{
    // Set before each test; phonesPushAsUsual switches it back to phone before building its
    // window.
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Tablet);
}

void TestQSPopoverOwner::cleanup()
{
    // The root is detached from the window before the stack is deleted, so the window is never
    // left pointing at a freed screen.
    QSWindow::sharedInstance().setRootScreen(nullptr);
    delete stack_;
    stack_ = nullptr;
    QSWindow::resetForTesting();
    // Flushes objects queued with deleteLater, such as closed popovers and screens, so none
    // survive into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeviceProfile::resetForTesting();
}

void TestQSPopoverOwner::makeWindow(const QSize &size)
{
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(size);
    // The root screen is created without a parent and then parented to the stack, so deleting
    // stack_ in cleanup deletes it too.
    stack_ = new QSNavigationController(new PlaceholderScreen(QStringLiteral("Movies"), QStringLiteral("The list")));
    stack_->viewControllers().constFirst()->setParent(stack_);
    window.setRootScreen(stack_);
    window.makeKeyAndVisible();
    // Waiting for exposure makes widget geometry and mapTo results meaningful for the anchor
    // checks.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

Popover *TestQSPopoverOwner::shownPopover() const
{
    // Returns the first presented Popover found among the window's children, or nullptr when none
    // is shown.
    for (Popover *popover : QSWindow::sharedInstance().findChildren<Popover *>()) {
        if (popover->isPresented())
            return popover;
    }
    return nullptr;
}

void TestQSPopoverOwner::nextPushGoesIntoAPopoverUntilAClickOutside_data()
{
    // Whether the popover content is wrapped in its own navigation controller.
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("plain") << false;
    QTest::newRow("in its own stack") << true;
}

void TestQSPopoverOwner::nextPushGoesIntoAPopoverUntilAClickOutside()
{
    QFETCH(bool, wrapped);
    makeWindow(ScreenshotWriter::Tablet);
    QWidget *listView = stack_->topViewController()->view();
    const QRect anchor(100, 120, 40, 30);
    // This only arms the stack: an owner is created but nothing is shown until the next push.
    stack_->displayNextControllerAsPopoverFromRect(anchor, listView, wrapped);
    QVERIFY(stack_->childPopoverOwner());

    auto *options = new PlaceholderScreen(QStringLiteral("Options"), QStringLiteral("Play options"), stack_);
    stack_->pushViewController(options, true, 1);
    // The count stays at 1 because the pushed screen went into the popover, not onto the stack.
    QCOMPARE(stack_->count(), 1);
    Popover *popover = shownPopover();
    QVERIFY(popover);
    QTRY_VERIFY(options->isAppeared());
    QVERIFY(options->view()->isVisible());
    QSPopoverOwner *owner = stack_->childPopoverOwner().get();
    QCOMPARE(owner->presentingNavController(), stack_);
    // Wrapped, the popover holds a wrapper stack that points back to the owner, uses bar style 1
    // and has the options screen on top; plain, the popover holds the options screen itself.
    if (wrapped) {
        QSNavigationController *wrapper = owner->navigationController();
        QVERIFY(wrapper);
        QCOMPARE(popover->content(), static_cast<Screen *>(wrapper));
        QCOMPARE(wrapper->containingPopoverOwner(), owner);
        QCOMPARE(wrapper->navigationBar()->barStyle(), 1);
        QCOMPARE(wrapper->topViewController(), static_cast<Screen *>(options));
    } else {
        QCOMPARE(popover->content(), static_cast<Screen *>(options));
    }
    // The panel opens below its anchor, and the anchor is forgotten.
    const QRect anchorInWindow(listView->mapTo(&QSWindow::sharedInstance(), anchor.topLeft()), anchor.size());
    const QRect panel(popover->panel()->mapTo(&QSWindow::sharedInstance(), QPoint()), popover->panel()->size());
    QVERIFY(panel.top() > anchorInWindow.bottom());
    // Once presented, the owner no longer keeps the anchor rectangle or the anchor view.
    QVERIFY(owner->popoverRect().isEmpty());
    QVERIFY(!owner->popoverView());
    QString path = QDir(ScreenshotWriter::folder()).filePath(QStringLiteral("Popover-tablet.png"));
    QVERIFY(QSWindow::sharedInstance().grab().save(path));

    // A click outside the panel closes it; the stack pushes again.
    QPoint outside(panel.right() + 40, panel.bottom() - 10);
    QTest::mouseClick(popover, Qt::LeftButton, {}, popover->mapFrom(&QSWindow::sharedInstance(), outside));
    QTRY_VERIFY(!options->isAppeared());
    QVERIFY(!popover->isPresented());
    // With the owner released, the next push goes onto the stack again, so the count becomes 2.
    QVERIFY(!stack_->childPopoverOwner());
    auto *next = new PlaceholderScreen(QStringLiteral("Next"), QStringLiteral("pushed"), stack_);
    stack_->pushViewController(next, false, 0);
    QCOMPARE(stack_->count(), 2);
    QCOMPARE(stack_->topViewController(), static_cast<Screen *>(next));
}

void TestQSPopoverOwner::escapeClosesThePopover_data()
{
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("plain") << false;
    QTest::newRow("in its own stack") << true;
}

void TestQSPopoverOwner::escapeClosesThePopover()
{
    QFETCH(bool, wrapped);
    makeWindow(ScreenshotWriter::Tablet);
    stack_->displayNextControllerAsPopoverFromRect(QRect(200, 200, 10, 10), stack_->topViewController()->view(), wrapped);
    auto *options = new PlaceholderScreen(QStringLiteral("Options"), QStringLiteral("Play options"), stack_);
    stack_->pushViewController(options, true, 0);
    QTRY_VERIFY(options->isAppeared());
    // Escape is sent to the content's own view, not to the stack underneath it.
    QTest::keyClick(options->view(), Qt::Key_Escape);
    QTRY_VERIFY(!options->isAppeared());
    QVERIFY(!shownPopover());
    QVERIFY(!stack_->childPopoverOwner());
    QCOMPARE(stack_->count(), 1);
}

void TestQSPopoverOwner::anchorRectangle_data()
{
    QTest::addColumn<QRect>("given");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QRect>("used");
    QTest::newRow("given") << QRect(10, 20, 30, 40) << QPoint(300, 200) << QRect(10, 20, 30, 40);
    // An empty given rectangle with a click at (300,200) becomes the 4x4 square (298,198,4,4),
    // centred on the click.
    QTest::newRow("empty: around the last click") << QRect() << QPoint(300, 200) << QRect(298, 198, 4, 4);
    // A zero-size rectangle with no click becomes the square around (0,0), which is (-2,-2,4,4).
    QTest::newRow("never clicked: around the window's corner") << QRect(10, 20, 0, 0) << QPoint() << QRect(-2, -2, 4, 4);
    // A 5x0 rectangle after a click at (50,60) is also replaced, by (48,58,4,4).
    QTest::newRow("thin and clicked: around the click") << QRect(10, 20, 5, 0) << QPoint(50, 60) << QRect(48, 58, 4, 4);
}

void TestQSPopoverOwner::anchorRectangle()
{
    QFETCH(QRect, given);
    QFETCH(QPoint, click);
    QFETCH(QRect, used);
    makeWindow(ScreenshotWriter::Tablet);
    QWidget *view = stack_->topViewController()->view();
    // Only rows with a non-null point click first; the QPoint() row sends no click at all.
    if (!click.isNull())
        QTest::mouseClick(view, Qt::LeftButton, {}, click);
    stack_->displayNextControllerAsPopoverFromRect(given, view, false);
    QVERIFY(stack_->childPopoverOwner());
    QCOMPARE(stack_->childPopoverOwner()->popoverRect(), used);
    // Before anything is presented, the owner keeps the view it was given as the anchor view.
    QCOMPARE(stack_->childPopoverOwner()->popoverView(), view);
}

void TestQSPopoverOwner::flatAnchorOutsideTheKeyWindowIsRaisedToAPoint()
{
    makeWindow(ScreenshotWriter::Tablet);
    QWidget elsewhere;
    // The anchor view is a loose widget outside the key window. There the 0x1 rectangle keeps its
    // origin and is widened to 1x1, instead of becoming the 4x4 square around a click.
    stack_->displayNextControllerAsPopoverFromRect(QRect(10, 20, 0, 1), &elsewhere, false);
    QCOMPARE(stack_->childPopoverOwner()->popoverRect(), QRect(10, 20, 1, 1));
    // Clears the owner while the local widget it refers to still exists.
    stack_->setChildPopoverOwner(nullptr);
}

void TestQSPopoverOwner::openingAnotherPopoverClosesTheFirst()
{
    makeWindow(ScreenshotWriter::Tablet);
    QWidget *view = stack_->topViewController()->view();
    // A second stack parented to stack_, so cleanup deletes it along with stack_; its root is
    // parented to it in the same way.
    auto *other = new QSNavigationController(new PlaceholderScreen(QStringLiteral("Other"), QStringLiteral("o")), stack_);
    other->viewControllers().constFirst()->setParent(other);

    stack_->displayNextControllerAsPopoverFromRect(QRect(20, 20, 10, 10), view, false);
    auto *first = new PlaceholderScreen(QStringLiteral("First"), QStringLiteral("first"), stack_);
    stack_->pushViewController(first, false, 0);
    QTRY_VERIFY(first->isAppeared());
    // A weak_ptr lets the test observe that the first owner is destroyed without keeping it alive.
    std::weak_ptr<QSPopoverOwner> firstOwner = stack_->childPopoverOwner();

    // The owner's own notice does not close its own popover.
    NSNotificationCenterQS::postNotificationName(QSNavigationController::PopoverDismissNotification,
                                                 firstOwner.lock().get());
    QVERIFY(first->isAppeared());

    // Arming and pushing on the other stack must close the first popover and destroy its owner,
    // while the new owner keeps its own popover.
    other->displayNextControllerAsPopoverFromRect(QRect(400, 300, 10, 10), view, false);
    auto *second = new PlaceholderScreen(QStringLiteral("Second"), QStringLiteral("second"), stack_);
    other->pushViewController(second, false, 0);
    QTRY_VERIFY(second->isAppeared());
    QTRY_VERIFY(!first->isAppeared());
    QVERIFY(!stack_->childPopoverOwner());
    QVERIFY(firstOwner.expired());
    QVERIFY(other->childPopoverOwner());
    QCOMPARE(shownPopover()->content(), static_cast<Screen *>(second));

    // Hiding everything (as the drawer root does) closes the second too.
    QSNavigationController::dismissPopovers(nullptr);
    QTRY_VERIFY(!second->isAppeared());
    QVERIFY(!other->childPopoverOwner());
    QVERIFY(!shownPopover());
}

void TestQSPopoverOwner::popAndBackCloseThePopoverInsteadOfPopping()
{
    makeWindow(ScreenshotWriter::Tablet);
    auto *pushed = new PlaceholderScreen(QStringLiteral("Pushed"), QStringLiteral("p"), stack_);
    stack_->pushViewController(pushed, false, 0);
    QCOMPARE(stack_->count(), 2);
    // The popover is armed from the pushed screen, with wrapping, while the stack holds two
    // screens.
    stack_->displayNextControllerAsPopoverFromRect(QRect(20, 20, 10, 10), pushed->view(), true);
    auto *inPopover = new PlaceholderScreen(QStringLiteral("Shown"), QStringLiteral("s"), stack_);
    stack_->pushViewController(inPopover, false, 0);
    QTRY_VERIFY(inPopover->isAppeared());
    // Escape on the stack (its back key) closes the popover; the stack keeps its screens.
    QTest::keyClick(pushed->view(), Qt::Key_Escape);
    QTRY_VERIFY(!inPopover->isAppeared());
    QCOMPARE(stack_->count(), 2);
    QVERIFY(!stack_->childPopoverOwner());
    // The next Escape pops as usual.
    QTest::keyClick(pushed->view(), Qt::Key_Escape);
    QTRY_COMPARE(stack_->count(), 1);
}

void TestQSPopoverOwner::barButtonAnchorAndSize()
{
    makeWindow(ScreenshotWriter::Tablet);
    Screen *top = stack_->topViewController();
    // A plain bar item with no target, parented to the top screen's navigation item.
    auto *item = new BarButtonItem(QStringLiteral("Sort"), BarButtonItem::Style::Plain, nullptr, {}, top->navigationItem());
    top->navigationItem()->setRightBarButtonItem(item);
    // The bar button widget is not expected until events are processed, so the test waits for it
    // before mapping its geometry.
    QTRY_VERIFY(qobject_cast<BarItemButton *>(stack_->navigationBar()->rightWidget()));
    auto *button = qobject_cast<BarItemButton *>(stack_->navigationBar()->rightWidget());
    stack_->displayNextControllerAsPopoverFromBarButtonItem(item, true);
    // The owner keeps the bar item until the popover is presented and then clears it, as the check
    // after presenting shows.
    QCOMPARE(stack_->childPopoverOwner()->popoverButtonItem(), item);
    auto *sort = new PlaceholderScreen(QStringLiteral("Sort by"), QStringLiteral("names"), stack_);
    stack_->pushViewController(sort, false, 0);
    QTRY_VERIFY(sort->isAppeared());
    Popover *popover = shownPopover();
    QVERIFY(popover);
    const QRect buttonInWindow(button->mapTo(&QSWindow::sharedInstance(), QPoint()), button->size());
    const QRect panel(popover->panel()->mapTo(&QSWindow::sharedInstance(), QPoint()), popover->panel()->size());
    QVERIFY(panel.top() > buttonInWindow.bottom());
    QVERIFY(!stack_->childPopoverOwner()->popoverButtonItem());
    // The wrapped content asks for a size: 37 points are added to its height.
    stack_->childPopoverOwner()->navigationController()->setCurrentPopoverSize(QSize(300, 200), false);
    // The width of 300 passes through unchanged; only the height becomes 200 + 37 = 237.
    QCOMPARE(popover->contentSize(), QSize(300, 237));
    QTRY_COMPARE(popover->panel()->size(), QSize(300, 237));
    QTest::keyClick(sort->view(), Qt::Key_Escape);
    QTRY_VERIFY(!sort->isAppeared());
}

void TestQSPopoverOwner::phonesPushAsUsual()
{
    // The phone idiom is set before the window is built. The display call then creates no owner
    // and the push lands on the stack as usual.
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Phone);
    makeWindow(ScreenshotWriter::Phone);
    stack_->displayNextControllerAsPopoverFromRect(QRect(20, 20, 10, 10), stack_->topViewController()->view(), true);
    QVERIFY(!stack_->childPopoverOwner());
    auto *pushed = new PlaceholderScreen(QStringLiteral("Pushed"), QStringLiteral("p"), stack_);
    stack_->pushViewController(pushed, false, 0);
    QCOMPARE(stack_->count(), 2);
    QVERIFY(!shownPopover());
}

QTEST_MAIN(TestQSPopoverOwner)
#include "tst_QSPopoverOwner.moc"
