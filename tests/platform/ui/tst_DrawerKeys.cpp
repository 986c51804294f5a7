#include "platform/DeviceProfile.h"
#include "platform/ui/Animations.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QLineEdit>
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
// them before the drawer took them; a close with no drawer open leaves them where they are.
class TestDrawerKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void closingWithNoDrawerOpenLeavesTheKeys();
    void closingTheDrawerGivesTheKeysBack();

private:
    void show();
    void close();

    std::unique_ptr<Window> window_;
    FieldsScreen *centre_ = nullptr;
    FieldsScreen *drawer_ = nullptr;
    DrawerController *container_ = nullptr;
};

void TestDrawerKeys::initTestCase()
{
    Animations::setEnabled(false);
    window_ = std::make_unique<Window>();
    window_->resize(1024, 768);
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::idiomForSize(window_->size()));
    centre_ = new FieldsScreen(window_.get());
    drawer_ = new FieldsScreen(window_.get());
    container_ = new DrawerController(centre_, nullptr, drawer_, window_.get());
    window_->setRootScreen(container_);
    window_->makeKeyAndVisible();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void TestDrawerKeys::close()
{
    bool closed = false;
    container_->closeDrawerAnimated(true, [&closed](bool) { closed = true; });
    QTRY_VERIFY(closed);
}

void TestDrawerKeys::closingWithNoDrawerOpenLeavesTheKeys()
{
    centre_->second->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), centre_->second);
    close();
    QCOMPARE(QApplication::focusWidget(), centre_->second);
}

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

QTEST_MAIN(TestDrawerKeys)
#include "tst_DrawerKeys.moc"
