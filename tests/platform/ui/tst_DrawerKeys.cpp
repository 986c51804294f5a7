/*
 * Tests where DrawerController sends keyboard focus when a drawer opens and closes, and what F10
 * does to the left drawer. One window, three FieldsScreens (centre, left and right) and the
 * container are built once in initTestCase and shared by every test. Each test that opens a drawer
 * ends with close(), so the next starts with none open. close() and the open calls pass completion
 * callbacks, and QTRY waits until they have run.
 */
#include "platform/DeviceProfile.h"
#include "platform/ui/Animations.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <memory>

namespace {
// A screen of two fields, the second taking the keys when it shows.
class FieldsScreen : public Screen
{
public:
    using Screen::Screen;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;

protected:
    // Builds the view only when the screen loads it. Until then first and second are null, so
    // tests use them only after the window is shown.
    void loadView() override
    {
        auto *root = new View;
        first = new QLineEdit(root);
        first->setGeometry(10, 10, 200, 30);
        second = new QLineEdit(root);
        second->setGeometry(10, 50, 200, 30);
        setView(root);
    }
};
} // namespace

// Where the keys go as the drawer container closes a drawer: back to the centre's widget that had
// them before the drawer took them; a close with no drawer open leaves them where they are. F10
// opens the left drawer where a drag may open it, and closes it again.
class TestDrawerKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void closingWithNoDrawerOpenLeavesTheKeys();
    void closingTheDrawerGivesTheKeysBack();
    void f10WorksTheLeftDrawer_data();
    void f10WorksTheLeftDrawer();

private:
    void show();
    void close();

    std::unique_ptr<Window> window_;
    FieldsScreen *centre_ = nullptr;
    FieldsScreen *drawer_ = nullptr;
    FieldsScreen *left_ = nullptr;
    DrawerController *container_ = nullptr;
};

// The device idiom is set from the 1024 x 768 window size before any screen or container is made.
void TestDrawerKeys::initTestCase()
{
    Animations::setEnabled(false);
    window_ = std::make_unique<Window>();
    window_->resize(1024, 768);
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::idiomForSize(window_->size()));
    centre_ = new FieldsScreen(window_.get());
    drawer_ = new FieldsScreen(window_.get());
    left_ = new FieldsScreen(window_.get());
    // The arguments go in the order centre, left, right. The right drawer is drawer_, which
    // closingTheDrawerGivesTheKeysBack opens with Side::Right.
    container_ = new DrawerController(centre_, left_, drawer_, window_.get());
    window_->setRootScreen(container_);
    window_->makeKeyAndVisible();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

// Waits until the completion callback has run; its bool argument is ignored. It is also called
// with nothing open, and its callback must still run.
void TestDrawerKeys::close()
{
    bool closed = false;
    container_->closeDrawerAnimated(true, [&closed](bool) { closed = true; });
    QTRY_VERIFY(closed);
}

// Closing with nothing open must not move the focus.
void TestDrawerKeys::closingWithNoDrawerOpenLeavesTheKeys()
{
    centre_->second->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), centre_->second);
    close();
    QCOMPARE(QApplication::focusWidget(), centre_->second);
}

// Focus starts on centre_->second, moves into the right drawer's first field, and must return to
// centre_->second on close. Typing "ok" afterwards proves the keys reach it.
void TestDrawerKeys::closingTheDrawerGivesTheKeysBack()
{
    centre_->second->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), centre_->second);
    bool opened = false;
    container_->openDrawerSide(DrawerController::Side::Right, true, [&opened](bool) { opened = true; });
    QTRY_VERIFY(opened);
    drawer_->first->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), drawer_->first);
    close();
    QCOMPARE(QApplication::focusWidget(), centre_->second);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok"));
    QCOMPARE(centre_->second->text(), QStringLiteral("ok"));
}

void TestDrawerKeys::f10WorksTheLeftDrawer_data()
{
    using Side = DrawerController::Side;
    // Each row gives the side open before F10, whether drags may open drawers, and the side open
    // after it. F10 opens the left drawer only where drags are allowed. It closes an open left
    // drawer either way, and it leaves an open right drawer alone.
    QTest::addColumn<Side>("open");
    QTest::addColumn<bool>("drags");
    QTest::addColumn<Side>("after");
    QTest::newRow("closed, drags open it") << Side::None << true << Side::Left;
    QTest::newRow("closed, no drag opens it (a player)") << Side::None << false << Side::None;
    QTest::newRow("left open") << Side::Left << true << Side::None;
    QTest::newRow("left open, no drag opens it") << Side::Left << false << Side::None;
    QTest::newRow("right open") << Side::Right << true << Side::Right;
}

void TestDrawerKeys::f10WorksTheLeftDrawer()
{
    using Side = DrawerController::Side;
    QFETCH(Side, open);
    QFETCH(bool, drags);
    QFETCH(Side, after);
    container_->setOpenDrawerGestureModeMask(drags ? unsigned(DrawerController::OpenAll) : unsigned(DrawerController::OpenNone));
    // Whatever the row's outcome, drags go back to OpenNone, so later rows and tests start with
    // them off.
    const auto noDrags = qScopeGuard([this] { container_->setOpenDrawerGestureModeMask(DrawerController::OpenNone); });
    centre_->first->setFocus();
    if (open != Side::None) {
        bool opened = false;
        container_->openDrawerSide(open, true, [&opened](bool) { opened = true; });
        QTRY_VERIFY(opened);
    }
    // The key goes to whichever widget holds the focus, which is inside the drawer when one is
    // open.
    QWidget *keys = QApplication::focusWidget();
    QVERIFY(keys);
    QTest::keyClick(keys, Qt::Key_F10);
    QTRY_COMPARE(container_->openSide(), after);
    // Nothing more follows the key.
    QTest::qWait(100);
    QCOMPARE(container_->openSide(), after);
    if (after == Side::Left)
        QTRY_VERIFY(left_->view()->isAncestorOf(QApplication::focusWidget()));
    close();
}

QTEST_MAIN(TestDrawerKeys)
#include "tst_DrawerKeys.moc"
