/*
 * Launches the application in this process through AppController, with DefaultAppServices hooks
 * that size the shared QSWindow to the phone size, install a ModalPresenter and make the drawer
 * controller the window's root screen. It then checks the styled list screen and opens and closes
 * the left drawer with mouse and keys. initTestCase builds the fixtures in a fixed order, and
 * cleanupTestCase tears them down and resets the shared singletons. Both test functions share this
 * one launched window, so each row of the drawer test resizes it again and must leave the drawer
 * closed and only the list on the main stack.
 */
#include "AppHubScreens.h"

#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/controller/LibraryFactories.h"
#include "platform/DeviceProfile.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ModalPresenter.h"
#include "platform/ui/NavigationBar.h"
#include "screens/AppController.h"
#include "screens/DefaultAppServices.h"
#include "screens/ListViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/PlaceholderScreen.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "screens/style/GroupTableViewCell.h"
#include "screens/style/ReelcastImages.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <memory>

// The application launched in this process as the program launches it (its screens, the drawer
// root in the key window, the appearance), then used with the mouse and keys.
class TestApplicationWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void launchShowsTheStyledComputersList();
    void leftDrawerOpensByDragAndEscapeClosesIt_data();
    void leftDrawerOpensByDragAndEscapeClosesIt();

private:
    // These accessors ask the singletons on every call instead of caching, so they always reach
    // the instances currently installed.
    QSNavigationController *main() const { return HubController::sharedInstance().mainNavController(); }
    QSDrawerController *drawer() const { return HubController::sharedInstance().drawerController(); }
    QSWindow &window() const { return QSWindow::sharedInstance(); }
    void dragBar(int distance);
    void save(const QString &name);

    // Created first in initTestCase and reset last in cleanupTestCase, so it outlives every other
    // fixture.
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<AppHubScreens> screens_;
    // Filled only when the controller runs the installDrawerRoot hook during launch, not directly
    // by initTestCase.
    std::unique_ptr<ModalPresenter> presenter_;
    std::unique_ptr<DefaultAppServices> services_;
    std::unique_ptr<AppController> controller_;
};

void TestApplicationWindow::initTestCase()
{
    root_ = std::make_unique<TempDataRoot>();
    AppController::initialize();
    LibraryFactories::install();
    screens_ = std::make_unique<AppHubScreens>();
    // HubScreens keeps only a raw pointer, so cleanupTestCase installs nullptr before screens_ is
    // destroyed.
    HubScreens::install(screens_.get());
    AppHubScreens::installMovieListRoutes();
    services_ = std::make_unique<DefaultAppServices>();
    DefaultAppServices::Hooks &hooks = services_->hooks();
    // The controller calls these hooks while launching, which is why they capture this and reach
    // the window through window().
    hooks.createKeyWindow = [this] { window().resize(ScreenshotWriter::Phone); };
    hooks.installDrawerRoot = [this] {
        // The presenter must be current before the drawer becomes the root, so screens shown
        // during that step find it.
        presenter_ = std::make_unique<ModalPresenter>(&window());
        ScreenPresenter::setCurrent(presenter_.get());
        window().setRootScreen(HubController::sharedInstance().drawerController());
    };
    hooks.showKeyWindow = [this] { window().makeKeyAndVisible(); };
    hooks.keyWindow = [this]() -> QWidget * { return &window(); };
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    controller_ = std::make_unique<AppController>(*services_);
    QVERIFY(controller_->didFinishLaunching());
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
}

void TestApplicationWindow::cleanupTestCase()
{
    controller_.reset();
    // The current presenter is cleared before presenter_ is destroyed so ScreenPresenter never
    // holds a deleted object.
    ScreenPresenter::setCurrent(nullptr);
    presenter_.reset();
    HubController::resetForTesting();
    ListViewController::resetForTesting();
    QSWindow::resetForTesting();
    HubScreens::install(nullptr);
    screens_.reset();
    services_.reset();
    // Widgets queued with deleteLater are destroyed here, before the appearance, device profile
    // and data root they may still use are reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NavigationBar::appearance() = {};
    DeviceProfile::resetForTesting();
    root_.reset();
}

void TestApplicationWindow::dragBar(int distance)
{
    QWidget *bar = main()->navigationBar();
    const QPoint start(bar->width() / 2, bar->height() / 2);
    // The press goes to the child under the bar's centre, since that widget would receive a real
    // click; the bar itself is used when no child is there.
    QWidget *target = bar->childAt(start) ? bar->childAt(start) : bar;
    const QPoint local = target->mapFrom(bar, start);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    // The pointer moves in 20 px steps: for a distance of 200 that is 20, 40 and so on up to 200,
    // ten moves. For a distance under 20 there are no moves, only the release.
    for (int dx = 20; dx <= distance; dx += 20)
        QTest::mouseMove(target, local + QPoint(dx, 0));
    QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(distance, 0));
}

void TestApplicationWindow::save(const QString &name)
{
    // Three rounds of event processing let pending layout and paint events run before the window
    // is grabbed.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QString path = QDir(ScreenshotWriter::folder()).filePath(name + QStringLiteral(".png"));
    QVERIFY(window().grab().save(path));
    qInfo("wrote %s", qPrintable(path));
}

void TestApplicationWindow::launchShowsTheStyledComputersList()
{
    ListViewController &list = ListViewController::sharedInstance();
    QCOMPARE(main()->topViewController(), static_cast<Screen *>(&list));
    // Appearance can come after the push, so it is polled with QTRY rather than checked once.
    QTRY_VERIFY(list.isAppeared());
    QVERIFY(list.view()->isVisible());
    // The application's look: the themed bar over the linen background, grouped rows.
    QCOMPARE(main()->navigationBar()->backgroundImage().name(), QStringLiteral("NavbarBackground7.png"));
    QCOMPARE(list.view()->palette().brush(QPalette::Window).textureImage(),
             ReelcastImages::named(QStringLiteral("linen_pattern.png")).pixels());
    auto *table = list.view()->findChild<ClassyTable *>();
    QVERIFY(table);
    QVERIFY(table->numberOfSections() >= 2);
    auto *first = dynamic_cast<GroupTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(0, 0)));
    QVERIFY(first);
    QVERIFY(first->isVisible());
    // The first row's rounded top piece is shown, which is what gives the grouped look.
    QVERIFY(!first->topRound()->isHidden());
    QCOMPARE(main()->navigationBar()->titleLabel()->text(), QStringLiteral("Visible Computers"));
    // The left drawer holds the navigator menu and starts closed.
    QCOMPARE(drawer()->openSide(), DrawerController::Side::None);
    QVERIFY(HubController::sharedInstance().leftNavController()->topViewController());
}

void TestApplicationWindow::leftDrawerOpensByDragAndEscapeClosesIt_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("tablet");
    QTest::newRow("phone") << ScreenshotWriter::Phone << "phone" << false;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet << "tablet" << true;
}

void TestApplicationWindow::leftDrawerOpensByDragAndEscapeClosesIt()
{
    QFETCH(QSize, size);
    QFETCH(QString, suffix);
    QFETCH(bool, tablet);
    window().resize(size);
    // The resize reaches the main controller's view later, so the test polls until its width
    // matches the row's size.
    QTRY_COMPARE(main()->view()->width(), size.width());
    // The device idiom follows the window size: the tablet row expects Tablet and the phone row
    // does not.
    QCOMPARE(DeviceProfile::sharedInstance().idiom() == DeviceProfile::Idiom::Tablet, tablet);
    ListViewController &list = ListViewController::sharedInstance();
    QTRY_VERIFY(list.isAppeared());
    save(QStringLiteral("AppMain-") + suffix);

    dragBar(200);
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Left);
    Screen *menu = HubController::sharedInstance().leftNavController()->topViewController();
    QTRY_VERIFY(menu->isAppeared());
    QVERIFY(menu->view()->isVisible());
    // The navigator's place: the blue screen of the drawer.
    QCOMPARE(menu->view()->palette().brush(QPalette::Window).textureImage(),
             ReelcastImages::named(QStringLiteral("blue_noise")).pixels());
    QVERIFY(drawer()->centerOverlay()->isVisible());
    save(QStringLiteral("AppLeftDrawer-") + suffix);

    // Escape is sent to the focused widget, or to the menu's view when nothing has focus.
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : menu->view();
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::None);
    QTRY_VERIFY(!menu->isAppeared());
    QCOMPARE(main()->topViewController(), static_cast<Screen *>(&list));
    // A single screen on the main stack leaves the next data row starting from the same state.
    QCOMPARE(main()->count(), 1);
}

QTEST_MAIN(TestApplicationWindow)
#include "tst_ApplicationWindow.moc"
