/*
 * Checks that AppLifecycle calls its delegate in the right order (resign, background, foreground,
 * active, terminate) as the watched window is minimised, hidden, shown or closed, as quit() is
 * called or as SIGTERM arrives. For most tests, init builds a delegate, a lifecycle over it and a
 * watched window, waits for the window to be exposed and activates, and cleanup deletes them.
 * ShownWindow and PaintCounter serve the activateAfterFirstFrame tests: the delegate notes the
 * paint count at the moment it becomes active. NotificationCenter is observed to check that each
 * platform notification follows its delegate call.
 */
#include "platform/AppLifecycle.h"
#include "platform/AppLifecycleDelegate.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <csignal>

namespace {
// Counts the paints delivered to a window and to what is inside it.
class PaintCounter final : public QObject
{
public:
    // The filter sits on the whole application, not on the window, so that paints sent to child
    // widgets are seen too.
    explicit PaintCounter(QWidget *window)
        : window_(window)
    {
        qApp->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A paint counts when the widget's top-level window is the watched one. The event is
        // passed on to the base filter, which returns false, so no paint is swallowed.
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == window_)
            ++paints;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *window_;
};

class RecordingDelegate final : public AppLifecycleDelegate
{
public:
    QStringList calls;
    PaintCounter *paintCounter = nullptr;
    int paintsWhenActivated = -1;
    void willResignActive() override { calls << "resign"; }
    void didEnterBackground() override { calls << "background"; }
    void willEnterForeground() override { calls << "foreground"; }
    void didBecomeActive() override
    {
        calls << "active";
        // Keeping the count from the moment of activation lets a test tell whether the window had
        // painted first. It is -1 when no counter is attached.
        paintsWhenActivated = paintCounter ? paintCounter->paints : -1;
    }
    void willTerminate() override { calls << "terminate"; }
};
// A window of its own, its paints counted, followed by a life cycle of its own and shown.
struct ShownWindow
{
    // Members are built in declaration order: delegate, window, counter, lifecycle. The counter
    // therefore gets a built window and the lifecycle a built delegate. They are destroyed in
    // reverse, so the lifecycle goes first.
    ShownWindow()
        : counter(&window)
        , lifecycle(delegate)
    {
        window.resize(300, 200);
        delegate.paintCounter = &counter;
        // The window is watched before it is shown, in the same order init uses.
        lifecycle.watch(&window);
        window.show();
    }
    RecordingDelegate delegate;
    QWidget window;
    PaintCounter counter;
    AppLifecycle lifecycle;
};
} // namespace

class TestAppLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstActivation();
    void windowChanges_data();
    void windowChanges();
    void focusMovingElsewhereChangesNothing();
    void quitRunsResignBackgroundTerminateOnce();
    void quitFromBackgroundOnlyTerminates();
    void closingTheWindowQuits();
    void terminationSignalQuits();
    void platformNotificationsFollowEachCall();
    void firstActivationComesAfterTheFirstFrame();
    void noFirstActivationForAWindowGoneBeforeItsFrame_data();
    void noFirstActivationForAWindowGoneBeforeItsFrame();
    void aWindowPaintedAlreadyIsAskedForItsNextFrame();

private:
    RecordingDelegate *delegate_ = nullptr;
    AppLifecycle *lifecycle_ = nullptr;
    QWidget *window_ = nullptr;
};

// Each test starts from an exposed window and a lifecycle already made active, so the delegate has
// recorded exactly "active".
void TestAppLifecycle::init()
{
    delegate_ = new RecordingDelegate;
    lifecycle_ = new AppLifecycle(*delegate_);
    window_ = new QWidget;
    window_->resize(300, 200);
    lifecycle_->watch(window_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    lifecycle_->activate();
}

void TestAppLifecycle::cleanup()
{
    // The lifecycle is deleted before the window it watches and the delegate it calls.
    delete lifecycle_;
    delete window_;
    delete delegate_;
}

void TestAppLifecycle::firstActivation()
{
    QCOMPARE(delegate_->calls, QStringList{"active"});
    QCOMPARE(lifecycle_->state(), AppLifecycle::State::Active);
    // A second activate() adds no call.
    lifecycle_->activate();
    QCOMPARE(delegate_->calls, QStringList{"active"});
}

void TestAppLifecycle::windowChanges_data()
{
    QTest::addColumn<QString>("away");
    QTest::newRow("minimised, restored") << "minimise";
    QTest::newRow("hidden, shown") << "hide";
}

void TestAppLifecycle::windowChanges()
{
    QFETCH(QString, away);
    delegate_->calls.clear();
    if (away == "minimise")
        window_->setWindowState(Qt::WindowMinimized);
    else
        window_->hide();
    // QTRY is needed because the window-state change reaches the lifecycle through later events,
    // not during the call.
    QTRY_COMPARE(delegate_->calls, (QStringList{"resign", "background"}));
    QCOMPARE(lifecycle_->state(), AppLifecycle::State::Background);
    delegate_->calls.clear();
    if (away == "minimise")
        window_->setWindowState(Qt::WindowNoState);
    else
        window_->show();
    QTRY_COMPARE(delegate_->calls, (QStringList{"foreground", "active"}));
    QCOMPARE(lifecycle_->state(), AppLifecycle::State::Active);
}

// Focus moving to another window of the same application must neither resign nor send the
// lifecycle to the background.
void TestAppLifecycle::focusMovingElsewhereChangesNothing()
{
    delegate_->calls.clear();
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    QTRY_VERIFY(!window_->isActiveWindow());
    // Pending events are flushed so that any late call would show up before the check.
    QCoreApplication::processEvents();
    QVERIFY(delegate_->calls.isEmpty());
    QCOMPARE(lifecycle_->state(), AppLifecycle::State::Active);
}

void TestAppLifecycle::quitRunsResignBackgroundTerminateOnce()
{
    delegate_->calls.clear();
    lifecycle_->quit();
    QCOMPARE(delegate_->calls, (QStringList{"resign", "background", "terminate"}));
    QVERIFY(lifecycle_->terminated());
    // After termination, quit() and hiding or showing the window again add nothing.
    lifecycle_->quit();
    window_->hide();
    window_->show();
    QCoreApplication::processEvents();
    QCOMPARE(delegate_->calls, (QStringList{"resign", "background", "terminate"}));
}

void TestAppLifecycle::quitFromBackgroundOnlyTerminates()
{
    window_->setWindowState(Qt::WindowMinimized);
    QTRY_COMPARE(lifecycle_->state(), AppLifecycle::State::Background);
    delegate_->calls.clear();
    lifecycle_->quit();
    // Resign and background already ran when the window was minimised, so only terminate is left.
    QCOMPARE(delegate_->calls, QStringList{"terminate"});
}

void TestAppLifecycle::closingTheWindowQuits()
{
    delegate_->calls.clear();
    window_->close();
    QCOMPARE(delegate_->calls, (QStringList{"resign", "background", "terminate"}));
}

void TestAppLifecycle::terminationSignalQuits()
{
    QVERIFY(lifecycle_->installSignalHandlers());
    delegate_->calls.clear();
    std::raise(SIGTERM);
    // The calls may arrive after raise() returns, through the event loop, so the check retries.
    QTRY_COMPARE(delegate_->calls, (QStringList{"resign", "background", "terminate"}));
}

void TestAppLifecycle::platformNotificationsFollowEachCall()
{
    QStringList seen;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, QString(), [&](const Notification &n) {
        // Each UIApplication notification is paired with the delegate's latest call, which proves
        // that the delegate call came first.
        if (n.name.startsWith("UIApplication"))
            seen << n.name + "|" + delegate_->calls.last();
    });
    delegate_->calls.clear();
    lifecycle_->quit();
    QCOMPARE(seen, (QStringList{"UIApplicationWillResignActiveNotification|resign",
                                "UIApplicationDidEnterBackgroundNotification|background",
                                "UIApplicationWillTerminateNotification|terminate"}));
}

void TestAppLifecycle::firstActivationComesAfterTheFirstFrame()
{
    ShownWindow shown;
    auto &[delegate, window, counter, lifecycle] = shown;
    lifecycle.activateAfterFirstFrame();
    // activateAfterFirstFrame() calls nothing at once; the state stays Inactive until a frame has
    // been painted.
    QCOMPARE(delegate.calls, QStringList{});
    QCOMPARE(lifecycle.state(), AppLifecycle::State::Inactive);

    QTRY_COMPARE(delegate.calls, QStringList{"active"});
    QVERIFY2(delegate.paintsWhenActivated > 0, "the activation came before the window had painted");
    QCOMPARE(lifecycle.state(), AppLifecycle::State::Active);
    // Later frames bring nothing more.
    window.repaint();
    QTest::qWait(50);
    QCOMPARE(delegate.calls, QStringList{"active"});
}

void TestAppLifecycle::noFirstActivationForAWindowGoneBeforeItsFrame_data()
{
    QTest::addColumn<QString>("gone");
    QTest::addColumn<QStringList>("calls");
    // The window was never active, so hiding it brings "background" without "resign". Showing it
    // again brings foreground and a single active.
    QTest::newRow("hidden, then shown again")
        << "hide" << QStringList{"background", "foreground", "active"};
    QTest::newRow("quit") << "quit" << QStringList{"background", "terminate"};
}

void TestAppLifecycle::noFirstActivationForAWindowGoneBeforeItsFrame()
{
    QFETCH(QString, gone);
    QFETCH(QStringList, calls);
    ShownWindow shown;
    auto &[delegate, window, counter, lifecycle] = shown;
    lifecycle.activateAfterFirstFrame();
    // Before the event loop has painted anything.
    if (gone == "hide") {
        window.hide();
        window.show();
    } else {
        lifecycle.quit();
    }
    // After quit, the window need not be exposed again, so that row is let through.
    QVERIFY(QTest::qWaitForWindowExposed(&window) || gone == "quit");
    QTRY_COMPARE(delegate.calls, calls);
    QTest::qWait(100); // proves that no activation follows
    QCOMPARE(delegate.calls, calls);
}

// When the window has already painted, activation waits for a later paint: the count at activation
// must exceed the count taken before the call.
void TestAppLifecycle::aWindowPaintedAlreadyIsAskedForItsNextFrame()
{
    ShownWindow shown;
    auto &[delegate, window, counter, lifecycle] = shown;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(counter.paints > 0);
    const int painted = counter.paints;
    lifecycle.activateAfterFirstFrame();
    QTRY_COMPARE(delegate.calls, QStringList{"active"});
    QVERIFY(delegate.paintsWhenActivated > painted);
}

QTEST_MAIN(TestAppLifecycle)
#include "tst_AppLifecycle.moc"
