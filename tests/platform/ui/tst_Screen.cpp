/*
 * Tests Screen's lazy view loading, its appearance callbacks, child screens, editing state, title
 * and presentation. RecordingScreen logs each lifecycle hook into a journal shared by several
 * screens, so tests compare the exact interleaved order. FakePresenter is the current presenter
 * for its own lifetime. It completes present and dismiss calls at once and records which screens
 * it presented and dismissed. Animations are off for the whole run.
 */
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenPresenter.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Records its life as "<name> <event>" lines in a shared journal.
class RecordingScreen : public Screen
{
public:
    // The journal is held by reference, so it must outlive the screen. The tests declare it before
    // their screens.
    RecordingScreen(const QString &name, QStringList &journal)
        : name_(name)
        , journal_(journal)
    {
    }

protected:
    // Logs first, then defers to Screen::loadView, which the tests rely on to produce the view.
    void loadView() override
    {
        journal_ << name_ + " loadView";
        Screen::loadView();
    }
    void viewDidLoad() override { journal_ << name_ + " viewDidLoad"; }
    // The " animated" suffix lets tests check that the animated flag was passed through.
    void viewWillAppear(bool animated) override { journal_ << name_ + " willAppear" + (animated ? " animated" : ""); }
    void viewDidAppear(bool animated) override { journal_ << name_ + " didAppear" + (animated ? " animated" : ""); }
    void viewWillDisappear(bool animated) override
    {
        journal_ << name_ + " willDisappear" + (animated ? " animated" : "");
    }
    void viewDidDisappear(bool animated) override
    {
        journal_ << name_ + " didDisappear" + (animated ? " animated" : "");
    }

private:
    QString name_;
    QStringList &journal_;
};

class FakePresenter final : public ScreenPresenter
{
public:
    // Registers itself on construction and unregisters in its destructor, so a presenter exists
    // only in tests that declare one.
    FakePresenter() { ScreenPresenter::setCurrent(this); }
    ~FakePresenter() override { ScreenPresenter::setCurrent(nullptr); }
    void present(Screen *presenting, Screen *screen, bool animated, std::function<void()> completion) override
    {
        // Links the two screens before recording, then runs the completion immediately rather than
        // after an animation.
        Screen::setPresentation(presenting, screen);
        presented << screen;
        lastAnimated = animated;
        if (completion)
            completion();
    }
    void dismiss(Screen *presenting, bool, std::function<void()> completion) override
    {
        // The presented screen is read before the link is cleared, when it can still be found.
        dismissed << presenting->presentedScreen();
        Screen::setPresentation(presenting, nullptr);
        if (completion)
            completion();
    }
    QList<Screen *> presented;
    QList<Screen *> dismissed;
    bool lastAnimated = false;
};

} // namespace

class TestScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // All tests run with animations off.
    void initTestCase() { Animations::setEnabled(false); }
    void viewLoadsLazilyOnce();
    void windowShowAndHideRunAppearanceInOrder();
    void aWindowGoneBeforeItsFirstFrameKeepsTheOrder_data();
    void aWindowGoneBeforeItsFirstFrameKeepsTheOrder();
    void transitionRunsThePlatformOrder();
    void repeatedBeginsAreIgnored();
    void childrenFollowTheirParent();
    void editingFlagAndEditItem();
    void titleReachesTheNavigationItem();
    void presentingGoesThroughThePresenter();
    void presentingWithoutPresenterIsReported();
    void screenInsidePresentedContainerDismissesIt();
};

void TestScreen::viewLoadsLazilyOnce()
{
    QStringList journal;
    RecordingScreen screen("A", journal);
    QVERIFY(!screen.isViewLoaded());
    QVERIFY(journal.isEmpty());
    QWidget *view = screen.view();
    QVERIFY(view);
    QCOMPARE(screen.view(), view);
    QCOMPARE(journal, (QStringList{"A loadView", "A viewDidLoad"}));
    // A view destroyed elsewhere is made again when next asked for.
    delete view;
    QVERIFY(!screen.isViewLoaded());
    QVERIFY(screen.view());
    QCOMPARE(journal.size(), 4);
}

void TestScreen::windowShowAndHideRunAppearanceInOrder()
{
    QStringList journal;
    RecordingScreen screen("A", journal);
    Window window;
    window.resize(320, 480);
    // Setting the root loads its view and parents it to the window, but nothing appears until the
    // window is shown.
    window.setRootScreen(&screen);
    // Not shown yet: the view is there, but the screen has not appeared.
    QCOMPARE(journal, (QStringList{"A loadView", "A viewDidLoad"}));
    QCOMPARE(screen.view()->parentWidget(), &window);
    journal.clear();
    // The first show: the root has appeared once the window's first frame is on screen.
    window.makeKeyAndVisible();
    QCOMPARE(journal, (QStringList{"A willAppear"}));
    QVERIFY(!screen.isAppeared());
    QTRY_COMPARE(journal, (QStringList{"A willAppear", "A didAppear"}));
    QVERIFY(screen.isAppeared());
    QCOMPARE(screen.view()->geometry(), window.rect());
    QCOMPARE(Window::keyWindow(), &window);
    journal.clear();
    window.hide();
    // Hiding runs both disappearance hooks at once.
    QCOMPARE(journal, (QStringList{"A willDisappear", "A didDisappear"}));
    // Shown again: the window has had its first frame, the root appears at once.
    journal.clear();
    window.show();
    QCOMPARE(journal, (QStringList{"A willAppear", "A didAppear"}));
    window.hide();

    // Replacing the root of a shown window: old goes, new comes, in the platform's order.
    window.show();
    journal.clear();
    RecordingScreen other("B", journal);
    // Replacing a shown root interleaves them: old will, new load, new will, old did, new did.
    window.setRootScreen(&other);
    QCOMPARE(journal, (QStringList{"A willDisappear", "B loadView", "B viewDidLoad", "B willAppear",
                                   "A didDisappear", "B didAppear"}));
    // The root is detached before the local screens go out of scope.
    window.setRootScreen(nullptr);
}

void TestScreen::aWindowGoneBeforeItsFirstFrameKeepsTheOrder_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");
    // The pending appearance is completed with didAppear before the disappearance begins.
    QTest::newRow("hidden") << "hide" << QStringList{"A willAppear", "A didAppear", "A willDisappear", "A didDisappear"};
    QTest::newRow("root replaced")
        << "replace"
        << QStringList{"A willAppear", "A didAppear", "A willDisappear", "B loadView", "B viewDidLoad", "B willAppear",
                       "A didDisappear", "B didAppear"};
}

void TestScreen::aWindowGoneBeforeItsFirstFrameKeepsTheOrder()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    QStringList journal;
    RecordingScreen a("A", journal), b("B", journal);
    Window window;
    window.resize(320, 480);
    window.setRootScreen(&a);
    journal.clear();
    window.show();
    // Before the event loop paints: the appearance under way ends before the next one begins.
    if (change == "hide")
        window.hide();
    else
        window.setRootScreen(&b);
    QCOMPARE(journal, expected);
    // The frame that arrives later adds nothing to the journal, since the appearance was already
    // finished.
    QTest::qWait(100); // the first frame of a replaced root brings nothing more
    QCOMPARE(journal, expected);
    window.setRootScreen(nullptr);
}

void TestScreen::transitionRunsThePlatformOrder()
{
    QStringList journal;
    RecordingScreen a("A", journal), b("B", journal);
    // Puts A in the appeared state, so the transition has something to make disappear.
    a.beginAppearanceTransition(true, false);
    a.endAppearanceTransition();
    journal.clear();
    std::function<void()> finish;
    bool completed = false;
    // The animation closure receives the done callback. Keeping it and calling it later stands for
    // the animation ending.
    Screen::transition(&a, &b, true, [&](std::function<void()> done) { finish = done; }, [&] { completed = true; });
    // While the change animates only the wills have run.
    QCOMPARE(journal, (QStringList{"A willDisappear animated", "B loadView", "B viewDidLoad", "B willAppear animated"}));
    QVERIFY(!completed);
    finish();
    finish(); // a second call changes nothing
    QCOMPARE(journal, (QStringList{"A willDisappear animated", "B loadView", "B viewDidLoad", "B willAppear animated",
                                   "A didDisappear animated", "B didAppear animated"}));
    QVERIFY(completed);
    QCOMPARE(a.appearance(), Screen::Appearance::Disappeared);
    QCOMPARE(b.appearance(), Screen::Appearance::Appeared);
}

void TestScreen::repeatedBeginsAreIgnored()
{
    QStringList journal;
    RecordingScreen a("A", journal);
    a.view();
    journal.clear();
    // A second begin in the same direction is ignored, as is a second end. An appearing begin on
    // an appeared screen adds nothing, and a disappearing one starts willDisappear. The last begin
    // finds A already gone.
    a.beginAppearanceTransition(true, false);
    a.beginAppearanceTransition(true, false);
    a.endAppearanceTransition();
    a.endAppearanceTransition();
    a.beginAppearanceTransition(true, false);
    a.beginAppearanceTransition(false, false);
    a.endAppearanceTransition();
    a.beginAppearanceTransition(false, false);
    QCOMPARE(journal, (QStringList{"A willAppear", "A didAppear", "A willDisappear", "A didDisappear"}));
}

void TestScreen::childrenFollowTheirParent()
{
    QStringList journal;
    RecordingScreen parent("P", journal), child("C", journal);
    parent.addChildScreen(&child);
    QCOMPARE(child.parentScreen(), &parent);
    QCOMPARE(parent.childScreens(), QList<Screen *>{&child});
    parent.view();
    child.view();
    journal.clear();
    parent.beginAppearanceTransition(true, false);
    parent.endAppearanceTransition();
    // The parent's hook runs before the child's, for both the will and the did phases.
    QCOMPARE(journal, (QStringList{"P willAppear", "C willAppear", "P didAppear", "C didAppear"}));
    child.removeFromParentScreen();
    QVERIFY(!child.parentScreen());
    QVERIFY(parent.childScreens().isEmpty());
}

void TestScreen::editingFlagAndEditItem()
{
    QStringList journal;
    RecordingScreen screen("A", journal);
    // Each editingChanged carries the new flag and the animated flag.
    QSignalSpy spy(&screen, &Screen::editingChanged);
    BarButtonItem *item = screen.editButtonItem();
    QCOMPARE(item->title(), QString("Edit"));
    screen.setEditing(true, true);
    QVERIFY(screen.isEditing());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QCOMPARE(item->title(), QString("Done"));
    QCOMPARE(item->style(), BarButtonItem::Style::Done);
    // The value is unchanged, so there is no signal, even though the animated flag differs.
    screen.setEditing(true, false); // no change, no signal
    QCOMPARE(spy.size(), 1);
    // The item toggles editing off and passes animated true, so its title goes back to "Edit".
    item->trigger(); // the item flips the flag, animated
    QVERIFY(!screen.isEditing());
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(1).toBool(), true);
    QCOMPARE(item->title(), QString("Edit"));
}

void TestScreen::titleReachesTheNavigationItem()
{
    QStringList journal;
    RecordingScreen screen("A", journal);
    QSignalSpy spy(&screen, &Screen::titleChanged);
    // One setTitle updates the navigation item and emits titleChanged once.
    screen.setTitle("Movies");
    QCOMPARE(screen.navigationItem()->title(), QString("Movies"));
    QCOMPARE(spy.size(), 1);
}

void TestScreen::presentingGoesThroughThePresenter()
{
    FakePresenter presenter;
    QStringList journal;
    RecordingScreen a("A", journal), b("B", journal), c("C", journal);
    bool done = false;
    // FakePresenter runs the completion synchronously, so done is already true.
    a.presentScreen(&b, true, [&] { done = true; });
    QVERIFY(done);
    QCOMPARE(presenter.presented, QList<Screen *>{&b});
    QCOMPARE(a.presentedScreen(), &b);
    QCOMPARE(b.presentingScreen(), &a);
    {
        LogCapture log;
        // A already presents B, so the request is refused and logged, and the presenter is never
        // called.
        a.presentScreen(&c, false); // one at a time
        QCOMPARE(presenter.presented.size(), 1);
        QVERIFY(log.contains("already presents"));
    }
    // Dismissing from the presented screen goes to the presenter with A as the presenting side,
    // which unlinks both.
    b.dismissScreen(false); // a presented screen asks its presenter
    QCOMPARE(presenter.dismissed, QList<Screen *>{&b});
    QVERIFY(!a.presentedScreen());
    QVERIFY(!b.presentingScreen());
}

void TestScreen::presentingWithoutPresenterIsReported()
{
    LogCapture log;
    QStringList journal;
    RecordingScreen a("A", journal), b("B", journal);
    // With no presenter installed nothing is linked, and the failure is only logged.
    a.presentScreen(&b, false);
    QVERIFY(!a.presentedScreen());
    QVERIFY(log.contains("no presenter"));
}

void TestScreen::screenInsidePresentedContainerDismissesIt()
{
    FakePresenter presenter;
    QStringList journal;
    RecordingScreen a("A", journal), stack("Stack", journal), inner("Inner", journal);
    stack.addChildScreen(&inner);
    a.presentScreen(&stack, false);
    // The inner screen is a child of the presented stack, not presented itself.
    QCOMPARE(inner.presentingScreen(), nullptr);
    // The screen shown inside the presented stack closes the whole stack.
    inner.dismissScreen(false);
    QCOMPARE(presenter.dismissed, QList<Screen *>{&stack});
    QVERIFY(!a.presentedScreen());
    QVERIFY(!stack.presentingScreen());
    // Not presented at all: nothing to dismiss.
    inner.dismissScreen(false);
    QCOMPARE(presenter.dismissed.size(), 1);
}

QTEST_MAIN(TestScreen)
#include "tst_Screen.moc"
