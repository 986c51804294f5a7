/*
 * Widget tests for the navigation stack, the modal presenter, the popover and the pull-to-refresh
 * control, driven by simulated mouse clicks and keys on real windows. Animations stay off for the
 * whole run, except in one test that turns them on and steps a slide by hand through a
 * FakeScheduler. Each test builds its window through makeWindow, which also sets the DeviceProfile
 * idiom from the window size. cleanup deletes the window, flushes deferred deletes and resets the
 * profile so nothing carries over into the next test. NotingScreen records appearance callbacks so
 * their order can be checked.
 */
#include "platform/DeviceProfile.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/ModalPresenter.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Window.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {
// A screen that notes its appearance steps in order.
class NotingScreen : public Screen
{
public:
    using Screen::Screen;
    // Each callback appends its step after the base class has run, so the list follows the order
    // in which Screen reached each state.
    QStringList steps;

protected:
    void viewWillAppear(bool animated) override
    {
        Screen::viewWillAppear(animated);
        steps << QStringLiteral("willAppear");
    }
    void viewDidAppear(bool animated) override
    {
        Screen::viewDidAppear(animated);
        steps << QStringLiteral("didAppear");
    }
    void viewWillDisappear(bool animated) override
    {
        Screen::viewWillDisappear(animated);
        steps << QStringLiteral("willDisappear");
    }
    void viewDidDisappear(bool animated) override
    {
        Screen::viewDidDisappear(animated);
        steps << QStringLiteral("didDisappear");
    }
};
} // namespace

// The navigation stack, the modal presenter and the popover, driven by mouse and keys.
class TestContainers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void backButtonAndKeysPop();
    void escapeClosesOneScreen();
    void replacingTheStackRunsTheCompletion();
    void screenPushedBackDuringItsPopSlideStaysShown();
    void phoneModalCoversTheWindow();
    void popoverClosesOnAClickOutsideOnly();
    void pullPastTheTopOrF5Refreshes();
    void pullMayStartOnARow();

private:
    Window *makeWindow(const QSize &size, Screen *root);
    // Holds the current test's window. Assigning a new one in makeWindow, or resetting it in
    // cleanup, deletes the previous one.
    std::unique_ptr<Window> window_;
};

void TestContainers::initTestCase()
{
    // Turned off for the run so transitions do not wait on real time. The one test that needs a
    // real slide turns them back on for its own duration.
    Animations::setEnabled(false);
}

void TestContainers::cleanup()
{
    window_.reset();
    // Objects the deleted window scheduled with deleteLater are destroyed now, before the next
    // test builds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeviceProfile::resetForTesting();
}

Window *TestContainers::makeWindow(const QSize &size, Screen *root)
{
    window_ = std::make_unique<Window>();
    window_->resize(size);
    // The idiom follows the window size. The modal test relies on this when it expects the modal
    // to cover the whole 375x667 window.
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::idiomForSize(size));
    window_->setRootScreen(root);
    window_->makeKeyAndVisible();
    return window_.get();
}

void TestContainers::backButtonAndKeysPop()
{
    auto *root = new Screen(this);
    root->setTitle("Root");
    auto *second = new Screen(this);
    second->setTitle("Second");
    auto *third = new Screen(this);
    third->setTitle("Third");
    NavigationController nav(root);
    makeWindow(QSize(375, 667), &nav);
    bool pushed = false;
    // The completion runs only after the animated push has finished, so QTRY waits on the flag.
    nav.pushViewController(second, true, [&pushed] { pushed = true; });
    QTRY_VERIFY(pushed);
    QVERIFY(second->isAppeared());
    QVERIFY(!root->isAppeared());
    nav.pushViewController(third, false);
    QTRY_VERIFY(third->isAppeared());
    // The back button reads the title of the screen below.
    auto *back = qobject_cast<BarItemButton *>(nav.navigationBar()->leftWidget());
    QVERIFY(back);
    QCOMPARE(nav.navigationBar()->backTitle(), QString("Second"));
    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_COMPARE(nav.topViewController(), second);
    QTRY_VERIFY(second->isAppeared());
    // Alt+Left pops one screen, just as the back button does.
    QTest::keyClick(second->view(), Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(nav.topViewController(), root);
    // Escape on the root leaves the stack as it is.
    QTest::keyClick(root->view(), Qt::Key_Escape);
    QCOMPARE(nav.count(), 1);
    // Popping the root returns nullptr and leaves the one-screen stack as it is.
    QCOMPARE(nav.popViewController(false), nullptr);
}

// A pushed screen whose Done would close more than itself goes back alone on Escape; at the root,
// Escape is the Done of its bar.
void TestContainers::escapeClosesOneScreen()
{
    auto *root = new Screen(this);
    auto *pushed = new Screen(this);
    int rootDone = 0;
    int pushedDone = 0;
    root->navigationItem()->setLeftBarButtonItem(
        new BarButtonItem(BarButtonItem::SystemItem::Done, this, [&rootDone] { ++rootDone; }, root));
    pushed->navigationItem()->setLeftBarButtonItem(
        new BarButtonItem(BarButtonItem::SystemItem::Done, this, [&pushedDone] { ++pushedDone; }, pushed));
    NavigationController nav(root);
    makeWindow(QSize(375, 667), &nav);
    nav.pushViewController(pushed, false);
    QTRY_VERIFY(pushed->isAppeared());
    // Escape pops the pushed screen without running its Done action; both counters stay at zero.
    QTest::keyClick(pushed->view(), Qt::Key_Escape);
    QTRY_COMPARE(nav.topViewController(), root);
    QTRY_VERIFY(root->isAppeared());
    QCOMPARE(pushedDone, 0);
    QCOMPARE(rootDone, 0);
    QTest::keyClick(root->view(), Qt::Key_Escape);
    QCOMPARE(rootDone, 1);
    QCOMPARE(pushedDone, 0);
    QCOMPARE(nav.count(), 1);
}

void TestContainers::replacingTheStackRunsTheCompletion()
{
    auto *root = new Screen(this);
    auto *other = new Screen(this);
    NavigationController nav(root);
    makeWindow(QSize(375, 667), &nav);
    bool done = false;
    // The new list replaces the whole stack. The old root is hidden and loses its parent screen,
    // and the completion runs once the animation has settled.
    nav.setViewControllers({other}, true, [&done] { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(nav.viewControllers(), QList<Screen *>{other});
    QVERIFY(other->isAppeared());
    QVERIFY(!root->isAppeared());
    QVERIFY(!root->parentScreen());
    // Hiding the bar gives its room to the content.
    nav.setNavigationBarHidden(true, false);
    // With the bar hidden, the content starts at y 0. Shown again, the content moves down to
    // barHeight in window coordinates.
    QCOMPARE(other->view()->geometry().top(), 0);
    nav.setNavigationBarHidden(false, false);
    QTRY_COMPARE(other->view()->mapTo(window_.get(), QPoint(0, 0)).y(), NavigationController::barHeight);
}

void TestContainers::screenPushedBackDuringItsPopSlideStaysShown()
{
    FakeClock clock;
    // Animation time now advances only through scheduler.advance, in milliseconds, so the slide
    // can be stopped partway.
    FakeScheduler scheduler(clock);
    Animations::setEnabled(true);
    // The guard turns animations off again even when a failing check returns from the test early.
    const auto animationsOff = qScopeGuard([] { Animations::setEnabled(false); });
    auto *root = new Screen(this);
    auto *player = new NotingScreen(this);
    NavigationController nav(root);
    Window *window = makeWindow(QSize(667, 375), &nav);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    nav.pushViewController(player, false);
    QTRY_VERIFY(player->isAppeared());
    // Cleared so the list holds only the steps of the pop and the push that follows.
    player->steps.clear();

    // Popped with a slide; the window grows and the screen comes back before the slide is over.
    nav.popViewController(true);
    scheduler.advance(100);
    window->resize(1024, 768);
    QTRY_COMPARE(nav.view()->size(), QSize(1024, 768));
    nav.pushViewController(player, true);
    scheduler.advance(1000);
    QTRY_VERIFY(player->isAppeared());
    // The interrupted pop still reports both disappear steps before the new appear steps, with
    // nothing doubled or skipped.
    QCOMPARE(player->steps, QStringList({"willDisappear", "didDisappear", "willAppear", "didAppear"}));
    QVERIFY(player->view()->isVisible());
    // The screen takes the new window size less the bar: 1024 by 768 - barHeight.
    QCOMPARE(player->view()->size(), QSize(1024, 768 - NavigationController::barHeight));
    QCOMPARE(player->view()->mapTo(window, QPoint(0, 0)), QPoint(0, NavigationController::barHeight));
    QVERIFY(!root->isAppeared());
    QVERIFY(!nav.isTransitioning());
}

void TestContainers::phoneModalCoversTheWindow()
{
    auto *root = new Screen(this);
    Window *window = makeWindow(QSize(375, 667), root);
    ModalPresenter presenter(window);
    // presentScreen goes through the current presenter, so this presenter is installed for the
    // test and cleared at its end.
    ScreenPresenter::setCurrent(&presenter);
    // The field a person clicked before the modal came.
    auto *field = new QLineEdit(root->view());
    field->setGeometry(10, 10, 200, 30);
    field->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), field);
    auto *modal = new Screen(this);
    bool shown = false;
    root->presentScreen(modal, true, [&shown] { shown = true; });
    QTRY_VERIFY(shown);
    // Focus moves into the modal, either to its view or to a child of it.
    QVERIFY(modal->view()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == modal->view());
    QVERIFY(modal->isAppeared());
    QCOMPARE(modal->view()->size(), QSize(375, 667));
    QCOMPARE(root->presentedScreen(), modal);
    bool gone = false;
    modal->dismissScreen(true, [&gone] { gone = true; });
    QTRY_VERIFY(gone);
    QVERIFY(!modal->isAppeared());
    QVERIFY(!root->presentedScreen());
    // Once dismissed, the presenter keeps no layer for the modal.
    QVERIFY(!presenter.layerFor(modal));
    // The keys are back where they were, not lost with the screen that went.
    QCOMPARE(QApplication::focusWidget(), field);
    ScreenPresenter::setCurrent(nullptr);
}

void TestContainers::popoverClosesOnAClickOutsideOnly()
{
    auto *root = new Screen(this);
    Window *window = makeWindow(QSize(1024, 768), root);
    auto *content = new Screen(this);
    content->setPreferredContentSize(QSize(300, 200));
    auto *popover = new Popover(content, window);
    QSignalSpy dismissed(popover, &Popover::didDismiss);
    popover->presentFromRect(QRect(100, 100, 4, 4), window, 0, false);
    QTRY_VERIFY(content->isAppeared());
    QCOMPARE(popover->panel()->size(), QSize(300, 200));
    // Below the anchor, where there is room.
    QVERIFY(popover->panel()->geometry().top() > 100);
    // A click inside the content is not outside the popover, so nothing is dismissed.
    QTest::mouseClick(content->view(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(dismissed.count(), 0);
    QVERIFY(popover->isPresented());
    // This click lands on the popover's own full-window area, far from the 300x200 panel, and
    // dismisses it exactly once.
    QTest::mouseClick(popover, Qt::LeftButton, {}, QPoint(900, 700));
    QCOMPARE(dismissed.count(), 1);
    QTRY_VERIFY(!content->isAppeared());
    QVERIFY(!popover->isPresented());
    // The popover is parented to the window, but it is deleted here, before cleanup destroys the
    // window.
    delete popover;
}

void TestContainers::pullPastTheTopOrF5Refreshes()
{
    QListWidget list;
    for (int i = 0; i < 100; ++i)
        list.addItem(QString::number(i));
    list.resize(300, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    RefreshControl refresh(&list);
    QSignalSpy requests(&refresh, &RefreshControl::refreshRequested);
    QWidget *viewport = list.viewport();
    // Presses at y 20, moves down in 10-pixel steps and releases at 20 + distance. For example,
    // drag(30) moves to 30, 40 and 50, then releases at 50.
    auto drag = [viewport](int distance) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(150, 20));
        for (int d = 10; d <= distance; d += 10)
            QTest::mouseMove(viewport, QPoint(150, 20 + d));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(150, 20 + distance));
    };
    // A pull of 30 pixels is short of the refresh threshold, while the later pull of 120 pixels
    // passes it.
    drag(30); // not far enough
    QCOMPARE(requests.count(), 0);
    drag(120);
    QCOMPARE(requests.count(), 1);
    QVERIFY(refresh.isRefreshing());
    // While refreshing, nothing new starts.
    QTest::keyClick(&list, Qt::Key_F5);
    QCOMPARE(requests.count(), 1);
    // endRefreshing clears the running state, so F5 and Ctrl+R each start exactly one new request.
    refresh.endRefreshing();
    QTest::keyClick(&list, Qt::Key_F5);
    QCOMPARE(requests.count(), 2);
    refresh.endRefreshing();
    QTest::keyClick(&list, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(requests.count(), 3);
    refresh.endRefreshing();
    // Scrolled down, a drag scrolls rather than refreshes.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    drag(120);
    QCOMPARE(requests.count(), 3);
}

// A row that takes its own presses, as table cells do.
class PressTakingRow final : public QWidget
{
public:
    using QWidget::QWidget;
    int released = 0;

protected:
    // Accepting press and move keeps these events from reaching the viewport, as happens when a
    // pull starts on a table row.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        ++released;
    }
};

void TestContainers::pullMayStartOnARow()
{
    QScrollArea area;
    area.resize(300, 400);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    RefreshControl refresh(&area);
    // Added after the control, as rows of a table are.
    auto *row = new PressTakingRow(area.viewport());
    row->setGeometry(0, 0, 300, 50);
    row->show();
    QSignalSpy requests(&refresh, &RefreshControl::refreshRequested);
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(150, 20));
    for (int d = 10; d <= 120; d += 10)
        QTest::mouseMove(row, QPoint(150, 20 + d));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(150, 140));
    QCOMPARE(requests.count(), 1);
    // The pull does not take the release from the row: it still gets exactly one.
    QCOMPARE(row->released, 1);
    QVERIFY(refresh.isRefreshing());
    // The screen's own key handling asks through the control: nothing new while one runs.
    refresh.trigger();
    QCOMPARE(requests.count(), 1);
}

QTEST_MAIN(TestContainers)
#include "tst_Containers.moc"
