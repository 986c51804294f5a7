// The player of the real application on a real X server (Xvfb, no window manager;
// tests/support/with-xvfb.sh), used with the real pointer and keys (xdotool) as a person is: the
// pointer moves to a control, rests there a moment, then clicks. Both engines: a movie file that
// libvlc plays and one that the platform player plays.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "foundation/NSUserDefaultsQS.h"
#include "platform/Paths.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "player/BaseMovieAdaptor.h"
#include "player/VideoPictureWidget.h"
#include "player/overlay/MovieControlView.h"
#include "screens/player/GestureActionsVC.h"
#include "screens/player/GesturesViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/MainRoad.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"
#include "support/XDriver.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
// A key acts at once; the engine reports the change within a moment.
constexpr int KeyTimeoutMs = 5000;
const QString VlcMovie = QStringLiteral("Harbour.mkv");
const QString PlatformMovie = QStringLiteral("Harbour.mp4");

MovieControlView *controls()
{
    const QList<MovieControlView *> shown = UserDriver::shown<MovieControlView>();
    return shown.isEmpty() ? nullptr : shown.first();
}

bool isPlaying()
{
    MovieControlView *overlay = controls();
    return overlay && overlay->movieAdaptor() && overlay->movieAdaptor()->isPlaying();
}

// As a person clicks: the pointer moves there and rests a moment before the button goes down.
bool restThenClick(QWidget *widget)
{
    if (!XDriver::pointAt(widget))
        return false;
    QTest::qWait(300);
    return XDriver::xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

QString overlayMessage()
{
    MovieControlView *overlay = controls();
    return overlay ? overlay->message() : QString();
}
} // namespace

class TestPlayerUnderX : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void keysActAsSoonAsThePlayerShows_data();
    void keysActAsSoonAsThePlayerShows();
    void keysActOnceTheSettingsDrawerCloses_data();
    void keysActOnceTheSettingsDrawerCloses();
    void restingPointerLosesNoClick();
    void settingsDrawerBesideTheBanner_data();
    void settingsDrawerBesideTheBanner();

private:
    void addEngines();
    void play(const QString &title);
    void openSettingsDrawer();
    void clickRow(const QString &title);
    QWidget *window() const { return application_->window(); }
    HubController &hub() const { return HubController::sharedInstance(); }

    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestPlayerUnderX::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    root_ = std::make_unique<TempDataRoot>();
    QVERIFY(QDir().mkpath(Paths::documentsDir()));
    MediaMaker::ClipOptions clip;
    clip.seconds = 120;
    QString error;
    for (const QString &file : {VlcMovie, PlatformMovie})
        QVERIFY2(MediaMaker::makeClip(QDir(Paths::documentsDir()).filePath(file), clip, &error), qPrintable(error));
    // A returning user: the set-up help was offered on an earlier start.
    NSUserDefaultsQS::doOnce(QStringLiteral("showSetup"));
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(window());
    window()->resize(1024, 700);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestPlayerUnderX::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    root_.reset();
}

void TestPlayerUnderX::cleanup()
{
    hub().hideDrawersAndPopovers();
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    hub().showRemotesList();
    QTRY_COMPARE_WITH_TIMEOUT(hub().mainNavController()->viewControllers().size(), 1, ScreenTimeoutMs);
}

void TestPlayerUnderX::addEngines()
{
    QTest::addColumn<QString>("movie");
    QTest::newRow("libvlc") << VlcMovie;
    QTest::newRow("platform") << PlatformMovie;
}

void TestPlayerUnderX::clickRow(const QString &title)
{
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::cell(title) && UserDriver::onTop(UserDriver::cell(title)),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(restThenClick(UserDriver::cell(title)));
}

// The movie is chosen from the list with the pointer, which stays where the row was.
void TestPlayerUnderX::play(const QString &title)
{
    clickRow(QStringLiteral("Movies on this computer"));
    clickRow(title);
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture() && isPlaying(), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
}

// One click on the top bar's settings button opens the drawer.
void TestPlayerUnderX::openSettingsDrawer()
{
    auto *settings = window()->findChild<QAbstractButton *>(QStringLiteral("912-gears.png"));
    QVERIFY(settings);
    QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible() && UserDriver::onTop(settings), ScreenTimeoutMs);
    QVERIFY(restThenClick(settings));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Right, KeyTimeoutMs);
    QSNavigationController *drawer = hub().rightNavController();
    QVERIFY(drawer);
    QTRY_VERIFY_WITH_TIMEOUT(drawer->topViewController() && drawer->topViewController()->isAppeared(), ScreenTimeoutMs);
}

void TestPlayerUnderX::keysActAsSoonAsThePlayerShows_data()
{
    addEngines();
}

// Space and the arrows act on the movie from the start, with no click on the picture first.
void TestPlayerUnderX::keysActAsSoonAsThePlayerShows()
{
    QFETCH(QString, movie);
    play(movie);
    QVERIFY(XDriver::key(QStringLiteral("space")));
    QTRY_VERIFY_WITH_TIMEOUT(!isPlaying(), KeyTimeoutMs);
    QVERIFY(XDriver::key(QStringLiteral("space")));
    QTRY_VERIFY_WITH_TIMEOUT(isPlaying(), KeyTimeoutMs);
    QVERIFY(XDriver::key(QStringLiteral("Right")));
    QTRY_VERIFY2_WITH_TIMEOUT(overlayMessage().startsWith(QStringLiteral("Skip : +")), qPrintable(overlayMessage()),
                              KeyTimeoutMs);
    QVERIFY(XDriver::key(QStringLiteral("Up")));
    QTRY_VERIFY2_WITH_TIMEOUT(overlayMessage().startsWith(QStringLiteral("Volume")), qPrintable(overlayMessage()),
                              KeyTimeoutMs);
}

void TestPlayerUnderX::keysActOnceTheSettingsDrawerCloses_data()
{
    addEngines();
}

// The drawer takes the keys while it is open; once its Done closes it, they are the player's again.
void TestPlayerUnderX::keysActOnceTheSettingsDrawerCloses()
{
    QFETCH(QString, movie);
    play(movie);
    openSettingsDrawer();
    // Opening the drawer paused the movie.
    QTRY_VERIFY_WITH_TIMEOUT(!isPlaying(), KeyTimeoutMs);
    auto *done = qobject_cast<Button *>(hub().rightNavController()->navigationBar()->rightWidget());
    QVERIFY(done);
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(done), ScreenTimeoutMs);
    QVERIFY(restThenClick(done));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
    QVERIFY(XDriver::key(QStringLiteral("space")));
    QTRY_VERIFY_WITH_TIMEOUT(isPlaying(), KeyTimeoutMs);
    QVERIFY(XDriver::key(QStringLiteral("Left")));
    QTRY_VERIFY2_WITH_TIMEOUT(overlayMessage().startsWith(QStringLiteral("Skip : -")), qPrintable(overlayMessage()),
                              KeyTimeoutMs);
    // The settings button opens the drawer again at the first click.
    openSettingsDrawer();
}

// In the drawer's gesture screens the action picker's first row takes the place of the gesture
// row just clicked, under a pointer that has not moved: its click counts all the same.
void TestPlayerUnderX::restingPointerLosesNoClick()
{
    play(VlcMovie);
    openSettingsDrawer();
    clickRow(QStringLiteral("Gestures"));
    QTRY_VERIFY_WITH_TIMEOUT(GesturesViewController::sharedInstance()->isAppeared(), ScreenTimeoutMs);
    clickRow(QStringLiteral("Tap"));
    QTRY_VERIFY_WITH_TIMEOUT(GestureActionsVC::sharedInstance()->isAppeared(), ScreenTimeoutMs);
    clickRow(QStringLiteral("Do nothing"));
    const QString alsoSet = QStringLiteral("This will also set:");
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::alert(alsoSet), qPrintable(UserDriver::shownTexts()), KeyTimeoutMs);
    AlertView *alert = UserDriver::alert(alsoSet);
    const int cancel = int(alert->buttonTitles().indexOf(QStringLiteral("Cancel")));
    QVERIFY(cancel >= 0);
    QVERIFY(restThenClick(alert->button(cancel)));
    QTRY_VERIFY(!UserDriver::alert(alsoSet));
}

void TestPlayerUnderX::settingsDrawerBesideTheBanner_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

// What the X server shows of the player with its settings drawer open, for a person to look at:
// the banner's tagline stays in the part of the player left in view.
void TestPlayerUnderX::settingsDrawerBesideTheBanner()
{
    QFETCH(QSize, size);
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
    play(VlcMovie);
    openSettingsDrawer();
    const QString name = QStringLiteral("UnderX-PlayerDrawer-") + QString(QTest::currentDataTag());
    QVERIFY(XDriver::saveOnScreen(window(), name));
    window()->resize(1024, 700);
}

QTEST_MAIN(TestPlayerUnderX)
#include "tst_PlayerUnderX.moc"
