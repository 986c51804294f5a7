#include "AppHubScreens.h"

#include "fixtures/MediaMaker.h"
#include "foundation/CT_Section.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "platform/DeviceProfile.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/ModalPresenter.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "player/VideoPictureWidget.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/AppController.h"
#include "screens/DefaultAppServices.h"
#include "screens/ListViewController.h"
#include "screens/MovieActionsViewController.h"
#include "screens/NavigatorViewController.h"
#include "screens/NetworkLinkController.h"
#include "screens/TaggingViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/MovieSideHubScreens.h"
#include "support/PlaybackHttpServer.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The application launched in this process as the program launches it, used with the mouse and
// keys: the left drawer's menu, and an internet stream opened from it, played, and found in the
// history after the application is started again.
class TestMovieSideApplication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void streamOpenedFromTheMenuIsRememberedAfterARestart();

private:
    void launch();
    void quit();
    void openMenu();
    QSNavigationController *main() const { return HubController::sharedInstance().mainNavController(); }
    QSDrawerController *drawer() const { return HubController::sharedInstance().drawerController(); }
    QSWindow &window() const { return QSWindow::sharedInstance(); }
    NavigatorViewController *menu() const;

    QTemporaryDir media_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<AppHubScreens> screens_;
    std::unique_ptr<ModalPresenter> presenter_;
    std::unique_ptr<DefaultAppServices> services_;
    std::unique_ptr<AppController> controller_;
};

void TestMovieSideApplication::initTestCase()
{
    QVERIFY(media_.isValid());
    MediaMaker::ClipOptions clip;
    clip.seconds = 3;
    QVERIFY(MediaMaker::makeClip(media_.filePath(QStringLiteral("clip.ts")), clip));
    root_ = std::make_unique<TempDataRoot>();
    AppController::initialize();
}

void TestMovieSideApplication::cleanupTestCase()
{
    quit();
    root_.reset();
}

void TestMovieSideApplication::launch()
{
    LibraryFactories::install();
    screens_ = std::make_unique<AppHubScreens>();
    HubScreens::install(screens_.get());
    AppHubScreens::installMovieListRoutes();
    services_ = std::make_unique<DefaultAppServices>();
    DefaultAppServices::Hooks &hooks = services_->hooks();
    hooks.createKeyWindow = [this] { window().resize(ScreenshotWriter::Phone); };
    hooks.installDrawerRoot = [this] {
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

// Quitting as the program quits, then dropping everything it made, so that the next launch reads
// its state back from disk.
void TestMovieSideApplication::quit()
{
    if (!controller_)
        return;
    controller_->willResignActive();
    controller_->didEnterBackground();
    controller_->willTerminate();
    controller_.reset();
    ScreenPresenter::setCurrent(nullptr);
    presenter_.reset();
    // The players end before the drawer root whose stack held their pictures.
    VLCMovieViewController::resetSharedForTesting();
    AVMovieViewController::resetSharedForTesting();
    NetworkLinkController::resetForTesting();
    HubController::resetForTesting();
    ListViewController::resetForTesting();
    QSWindow::resetForTesting();
    HubScreens::install(nullptr);
    screens_.reset();
    services_.reset();
    MovieController::resetForTesting();
    LibraryFactories::uninstall();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NavigationBar::appearance() = {};
    DeviceProfile::resetForTesting();
    SettingsStore::resetSharedForTesting();
}

NavigatorViewController *TestMovieSideApplication::menu() const
{
    return qobject_cast<NavigatorViewController *>(HubController::sharedInstance().leftNavController()->topViewController());
}

void TestMovieSideApplication::openMenu()
{
    // The drawer swipe's desktop equivalent: a drag across the bar.
    QWidget *bar = main()->navigationBar();
    const QPoint start(bar->width() / 2, bar->height() / 2);
    QWidget *target = bar->childAt(start) ? bar->childAt(start) : bar;
    const QPoint local = target->mapFrom(bar, start);
    QTest::mousePress(target, Qt::LeftButton, {}, local);
    for (int dx = 20; dx <= 200; dx += 20)
        QTest::mouseMove(target, local + QPoint(dx, 0));
    QTest::mouseRelease(target, Qt::LeftButton, {}, local + QPoint(200, 0));
    QTRY_COMPARE(drawer()->openSide(), DrawerController::Side::Left);
    QVERIFY(menu());
    QTRY_VERIFY(menu()->isAppeared());
}

void TestMovieSideApplication::streamOpenedFromTheMenuIsRememberedAfterARestart()
{
    PlaybackHttpServer server(media_.path());
    const QUrl address = server.url(QStringLiteral("clip.ts"));
    launch();
    openMenu();
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&window(), QStringLiteral("App-Navigator")));
    QVERIFY(TableReading::tapRow(menu()->table(), QStringLiteral("Open internet stream")));
    NetworkLinkController &picker = NetworkLinkController::sharedInstance();
    QTRY_VERIFY(picker.isAppeared());
    QCOMPARE(drawer()->openSide(), DrawerController::Side::None);
    QTest::mouseClick(picker.URLField()->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(picker.URLField()->lineEdit(), address.toString());
    QTest::keyClick(picker.URLField()->lineEdit(), Qt::Key_Return);
    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    QTRY_COMPARE(main()->topViewController(), player);
    QTRY_VERIFY_WITH_TIMEOUT(player->pictureView()->framesPresented() > 0, 20000);
    QTest::keyClick(player->view(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(main()->topViewController() != player, 20000);

    quit();
    launch();
    openMenu();
    QVERIFY(TableReading::tapRow(menu()->table(), QStringLiteral("Open internet stream")));
    NetworkLinkController &again = NetworkLinkController::sharedInstance();
    QTRY_VERIFY(again.isAppeared());
    QCOMPARE(again.table()->ct_sections().first()->title(), NetworkLinkController::PreviousStreamsTitle);
    QCOMPARE(TableReading::rowTitles(again.table()), QStringList{QStringLiteral("127.0.0.1")});
    QCOMPARE(TableReading::cellTitled(again.table(), QStringLiteral("127.0.0.1"))->detailTextLabel()->text(),
             address.toString());
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&window(), QStringLiteral("App-NetworkLink")));
}

QTEST_MAIN(TestMovieSideApplication)
#include "tst_MovieSideApplication.moc"
