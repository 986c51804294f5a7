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
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"
#include "support/XDriver.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QDir>
#include <QScopeGuard>
#include <QSlider>
#include <QGuiApplication>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
// A key acts at once; the engine reports the change within a moment.
constexpr int KeyTimeoutMs = 5000;
// libvlc decodes from the key picture before a place it is sent to: on two busy cores with the
// sanitizers on, that took 77 s once.
constexpr int SeekTimeoutMs = 180000;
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
    void clickOnTheTimeTrackSeeks();

private:
    // Waits for the condition; on the test's fake time, as fast as real time goes.
    bool waitFor(const std::function<bool()> &condition, int timeoutMs);
    void addEngines();
    void play(const QString &title);
    void openSettingsDrawer();
    void clickRow(const QString &title);
    QWidget *window() const { return application_->window(); }
    HubController &hub() const { return HubController::sharedInstance(); }

    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
    FakeScheduler *scheduler_ = nullptr;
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

bool TestPlayerUnderX::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    if (scheduler_)
        return scheduler_->followRealTimeUntil(condition, timeoutMs);
    return QTest::qWaitFor(condition, timeoutMs);
}

void TestPlayerUnderX::clickRow(const QString &title)
{
    QVERIFY2(waitFor([&title] { return UserDriver::cell(title) && UserDriver::onTop(UserDriver::cell(title)); },
                     ScreenTimeoutMs),
             qPrintable(UserDriver::shownTexts()));
    QVERIFY(restThenClick(UserDriver::cell(title)));
}

// The movie is chosen from the list with the pointer, which stays where the row was.
void TestPlayerUnderX::play(const QString &title)
{
    clickRow(QStringLiteral("Movies on this computer"));
    clickRow(title);
    QVERIFY2(waitFor([] { return MainRoad::playingPicture() && isPlaying(); }, ScreenTimeoutMs),
             qPrintable(UserDriver::shownTexts()));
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

// One click on the time track, away from the knob, puts the knob there and the movie plays from
// there; the controls stay for 5 s from each click, on the test's fake time.
void TestPlayerUnderX::clickOnTheTimeTrackSeeks()
{
    FakeClock clock(QDateTime::currentDateTimeUtc());
    FakeScheduler scheduler(clock);
    scheduler_ = &scheduler;
    const auto done = qScopeGuard([this] { scheduler_ = nullptr; });
    play(VlcMovie);
    if (QTest::currentTestFailed())
        return;
    MovieControlView *overlay = controls();
    QVERIFY(overlay);
    BaseMovieAdaptor *adaptor = overlay->movieAdaptor();
    QVERIFY(adaptor);
    auto *track = overlay->findChild<QSlider *>(QStringLiteral("positionSlider"));
    QVERIFY(track);
    if (!overlay->controlsShown()) {
        QVERIFY(restThenClick(MainRoad::playingPicture()));
        QVERIFY(waitFor([overlay] { return overlay->controlsShown(); }, KeyTimeoutMs));
    }
    QVERIFY(waitFor([track] { return UserDriver::onTop(track) && track->maximum() >= 100000; }, ScreenTimeoutMs));
    const double length = adaptor->duration();
    QVERIFY2(length >= 100, qPrintable(QString::number(length)));

    // Each click lands far from where the knob is; time stands still meanwhile but for the steps said.
    const auto clickAt = [&](double fraction) {
        const int place = int(track->width() * fraction);
        QVERIFY(XDriver::clickAt(track, QPoint(place, track->height() / 2)));
        const auto near = [fraction, length](double seconds) { return std::abs(seconds - fraction * length) < 0.1 * length; };
        QTRY_VERIFY2_WITH_TIMEOUT(near(track->value() / 1000.0) && !track->isSliderDown(),
                                  qPrintable(QStringLiteral("knob at %1 s").arg(track->value() / 1000.0)), KeyTimeoutMs);
        QTRY_VERIFY2_WITH_TIMEOUT(near(adaptor->currentPlaybackTime()),
                                  qPrintable(QStringLiteral("playing at %1 s").arg(adaptor->currentPlaybackTime())),
                                  SeekTimeoutMs);
    };
    clickAt(0.75);
    if (QTest::currentTestFailed())
        return;
    scheduler.advance(3000);
    QVERIFY(overlay->controlsShown());
    clickAt(0.25);
    if (QTest::currentTestFailed())
        return;
    // Past the 5 s of the first click, within those of the second.
    scheduler.advance(MovieControlView::HideControlsMs - 100);
    QVERIFY(overlay->controlsShown());
    scheduler.advance(200);
    QVERIFY(!overlay->controlsShown());
    // Off the player before the fake time goes: its timers go with it.
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QVERIFY(waitFor([] { return !controls(); }, ScreenTimeoutMs));
}

QTEST_MAIN(TestPlayerUnderX)
#include "tst_PlayerUnderX.moc"
