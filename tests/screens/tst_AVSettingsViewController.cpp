/*
 * Plays a 20-second ffmpeg clip in the GStreamer player with TV output on, so its picture goes to
 * the second of two offscreen screens. It then opens the settings drawer from the player's overlay
 * and checks the drawer's sections, rows and check marks. The helpers read the drawer's shared
 * table, scrolling each row into view before fetching its cell, since a row's cell is fetched only
 * after it is on view. The stored gravity and overscan values, the view's gravity and the TV
 * window's geometry are checked after each click. main writes the two-screen layout and picks the
 * offscreen platform before QApplication is built.
 */
#include "foundation/ClassyTable.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "library/movies/StreamMovie.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "player/BaseMovieVCHelper.h"
#include "player/VideoPictureWidget.h"
#include "player/gstreamer/APLPlayerView.h"
#include "player/gstreamer/AVMovieAdaptor.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/gstreamer/AVMovieViewManager.h"
#include "player/overlay/MovieControlView.h"
#include "screens/player/AVSettingsViewController.h"
#include "screens/player/GesturesViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/TempDataRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// The GStreamer player's settings drawer over real playback, on a desktop with a TV beside it:
// the picture is on the TV, so the drawer offers overscan compensation, whose rows set the TV
// window's margins; the gravity rows choose how the picture fills its view.
class TestAVSettingsViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Needs the two screens main configures; with fewer the count check fails at once.
    void initTestCase();
    void cleanupTestCase();
    void aspectTexts_data();
    void aspectTexts();
    void drawerOverRealPlaybackOnATv();

private:
    TableViewCell *cell(int section, int row);
    void click(int section, int row);
    QStringList sectionTitles();
    QStringList rowTitles(int section);
    int checkedRow(int section);

    // Holds clip.mp4 for the whole case.
    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<HubMovieScreens> screens_;
};

void TestAVSettingsViewController::initTestCase()
{
    // Desktop and TV from main's screens.json; the player shows on the TV only when a second
    // screen exists.
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QVERIFY(dir_.isValid());
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    // ffmpeg must be on the path; testsrc at 160x90 and 10 frames a second, 20 seconds long,
    // encoded with x264 into yuv420p.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-t", "20",
                                            "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", "clip.mp4"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    root_ = std::make_unique<TempDataRoot>();
    // Off for the whole case and turned back on in cleanupTestCase.
    Animations::setEnabled(false);
    QSGroupUserDefaults::resetForTesting();
    // The group defaults must exist before the settings below are stored.
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    // TV output and the fit gravity are stored before the screens are installed, so the player
    // opens on the TV and checkedRow(0) later reads 0.
    SettingsStore::standard().setBool(true, BaseMovieVCHelper::EnableTvOutKey);
    QSCloudDefaults::setString(APLPlayerView::ResizeAspect, AVMovieAdaptor::AspectRatioKey);
    screens_ = std::make_unique<HubMovieScreens>();
    screens_->install();
}

void TestAVSettingsViewController::cleanupTestCase()
{
    // The shared controllers are reset before the screens that installed them are dropped, and the
    // temporary data root goes last.
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    AVMovieViewController::resetSharedForTesting();
    AVSettingsViewController::resetForTesting();
    GesturesViewController::resetForTesting();
    screens_.reset();
    QSGroupUserDefaults::resetForTesting();
    QSCloudDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    Animations::setEnabled(true);
    root_.reset();
}

// Scrolls without animation and processes events so the row's cell exists; the result can still be
// null, which click checks.
TableViewCell *TestAVSettingsViewController::cell(int section, int row)
{
    ClassyTable *table = AVSettingsViewController::sharedInstance()->table();
    const IndexPath path(section, row);
    table->scrollToRowAtIndexPath(path, TableView::ScrollPosition::Middle, false);
    QCoreApplication::processEvents();
    return table->cellForRowAtIndexPath(path);
}

// A failed QVERIFY returns only from this helper; the test is marked failed but its caller goes
// on.
void TestAVSettingsViewController::click(int section, int row)
{
    TableViewCell *target = cell(section, row);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
}

QStringList TestAVSettingsViewController::sectionTitles()
{
    ClassyTable *table = AVSettingsViewController::sharedInstance()->table();
    QStringList titles;
    for (int s = 0; s < table->numberOfSections(); ++s)
        titles << table->titleForHeaderInSection(table, s);
    return titles;
}

QStringList TestAVSettingsViewController::rowTitles(int section)
{
    ClassyTable *table = AVSettingsViewController::sharedInstance()->table();
    QStringList titles;
    for (int r = 0; r < table->numberOfRowsInSection(section); ++r)
        titles << cell(section, r)->textLabel()->text();
    return titles;
}

// Returns the only checked row, -1 when none is checked and -2 when more than one is. With check
// marks on rows 0 and 2, checked goes -1, 0, then -2.
int TestAVSettingsViewController::checkedRow(int section)
{
    ClassyTable *table = AVSettingsViewController::sharedInstance()->table();
    int checked = -1;
    for (int r = 0; r < table->numberOfRowsInSection(section); ++r) {
        if (cell(section, r)->accessoryType() == TableViewCell::AccessoryType::Checkmark)
            checked = checked == -1 ? r : -2;
    }
    return checked;
}

void TestAVSettingsViewController::aspectTexts_data()
{
    QTest::addColumn<QString>("gravity");
    QTest::addColumn<QString>("text");
    QTest::newRow("fit") << APLPlayerView::ResizeAspect << "Scale to fit screen";
    QTest::newRow("fill") << APLPlayerView::ResizeAspectFill << "Scale to fill screen";
    QTest::newRow("stretch") << APLPlayerView::Resize << "Stretch to fill screen";
    // Any other gravity string gets the error text.
    QTest::newRow("other") << "DEFAULT" << "error - unrecognised aspect ratio";
}

void TestAVSettingsViewController::aspectTexts()
{
    QFETCH(QString, gravity);
    QFETCH(QString, text);
    QCOMPARE(AVSettingsViewController::descriptionForAspect(gravity), text);
}

void TestAVSettingsViewController::drawerOverRealPlaybackOnATv()
{
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(1024, 768);
    HubController &hub = HubController::sharedInstance();
    window.setRootScreen(hub.drawerController());
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto movie = std::make_shared<StreamMovie>(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("clip.mp4"))),
                                               QStringLiteral("Clip"));
    // false picks the GStreamer player, whose view is an APLPlayerView.
    movie->setPlayWithVLC(false);
    movie->configureAndPushMovieViewController();
    AVMovieViewController *player = AVMovieViewController::sharedInstance();
    QTRY_COMPARE(hub.mainNavController()->topViewController(), player);
    auto *view = qobject_cast<APLPlayerView *>(player->movieViewManager()->playerView());
    QVERIFY(view);
    // Up to 20 s for more than two presented frames, so the picture is really playing.
    QTRY_VERIFY_WITH_TIMEOUT(view->picture()->framesPresented() > 2, 20000);
    QTRY_VERIFY(player->helper()->isShowingOnExternalScreen());
    QWidget *tvPicture = player->movieView();
    // The movie view's window sits on the TV screen, index 1.
    QCOMPARE(tvPicture->window()->screen(), QGuiApplication::screens().at(1));

    MovieControlView *overlay = player->helper()->controlView();
    overlay->show();
    // The settings button is found by its object name.
    auto *settingsButton = overlay->findChild<QAbstractButton *>(QStringLiteral("912-gears.png"));
    QVERIFY(settingsButton);
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::Right);
    AVSettingsViewController *drawer = AVSettingsViewController::sharedInstance();
    QCOMPARE(hub.rightNavController()->topViewController(), drawer);
    QCOMPARE(drawer->movieAdaptor(), player->helper()->adaptor());
    // Opening the drawer pauses playback.
    QTRY_VERIFY(!player->helper()->adaptor()->isPlaying());

    QCOMPARE(sectionTitles(), (QStringList{"Aspect Ratio", "Overscan compensation", "Settings"}));
    QCOMPARE(rowTitles(0), (QStringList{"Scale to fit screen", "Scale to fill screen", "Stretch to fill screen"}));
    QCOMPARE(rowTitles(1), (QStringList{"scale", "A", "B"}));
    QCOMPARE(rowTitles(2), QStringList{"Gestures"});
    QCOMPARE(checkedRow(0), 0);
    // No overscan row is checked at the start.
    QCOMPARE(checkedRow(1), -1);

    // Gravity: stored, applied, marked.
    click(0, 2);
    // The third row stores Resize and the view takes it at once.
    QCOMPARE(QSCloudDefaults::stringForKey(AVMovieAdaptor::AspectRatioKey), APLPlayerView::Resize);
    QCOMPARE(view->videoGravity(), APLPlayerView::Resize);
    QCOMPARE(checkedRow(0), 2);
    // A stored gravity that is none of the three marks no row.
    QSCloudDefaults::setString(QStringLiteral("DEFAULT"), AVMovieAdaptor::AspectRatioKey);
    // updateTable rereads the stored gravity, which now matches no row.
    drawer->updateTable();
    QCOMPARE(checkedRow(0), -1);

    // Overscan: the TV window's margins follow the row chosen, and the choice is stored.
    const QSize tv = QGuiApplication::screens().at(1)->geometry().size();
    // With main's 1280x720 TV, row 2 stores 2 and leaves the picture at QRect(0, 0, 1280, 720),
    // while row 0 shrinks it to overscanRect(tv, 0).
    click(1, 2);
    QCOMPARE(QSCloudDefaults::integerForKey(BaseMovieVCHelper::OverscanCompensationKey), 2);
    QCOMPARE(tvPicture->geometry(), QRect(QPoint(0, 0), tv));
    click(1, 0);
    QCOMPARE(QSCloudDefaults::integerForKey(BaseMovieVCHelper::OverscanCompensationKey), 0);
    QCOMPARE(tvPicture->geometry(), BaseMovieVCHelper::overscanRect(tv, 0));
    QVERIFY(tvPicture->geometry().width() < tv.width());
    click(1, 1);
    QCOMPARE(QSCloudDefaults::integerForKey(BaseMovieVCHelper::OverscanCompensationKey), 1);
    // Row 1 stores 1 yet marks no row, as at the start.
    QCOMPARE(checkedRow(1), -1);

    // The right navigation bar's right widget closes the drawer; playback is then stopped.
    QTest::mouseClick(hub.rightNavController()->navigationBar()->rightWidget(), Qt::LeftButton);
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::None);
    player->helper()->adaptor()->stop();
}

int main(int argc, char **argv)
{
    // Two offscreen screens: the desktop and a TV beside it.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // The TV sits to the right of the 1024-wide desktop, at x 1024.
    file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1024, "height": 768},
                             {"name": "tv", "x": 1024, "y": 0, "width": 1280, "height": 720}]})");
    file.close();
    // Must be set before QApplication is built, since the platform plugin and its config file are
    // read then.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QApplication app(argc, argv);
    TestAVSettingsViewController test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AVSettingsViewController.moc"
