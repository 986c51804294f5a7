/*
 * Plays a generated 30-second Matroska clip through the libvlc player and drives its settings
 * drawer on top of real playback. initTestCase makes the clip once in a temporary folder, routes
 * sound to a null device, seeds the aspect and pause-on-close cloud defaults, and installs the hub
 * movie screens. drawerOverRealPlayback then runs as one ordered sequence, and each step relies on
 * the drawer and playback state the step before left behind. The table helpers read the shared
 * settings controller's table, scrolling each row into view before fetching its cell, so rows
 * below the fold can be read and clicked. aspectTexts checks the aspect labels alone, with no
 * player.
 */
#include "fixtures/MediaMaker.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "library/movies/StreamMovie.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "player/BaseMovieVCHelper.h"
#include "player/VideoPictureWidget.h"
#include "player/overlay/MovieControlView.h"
#include "player/vlc/VLCMovieAdaptor.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/player/GesturesViewController.h"
#include "screens/player/VLCSettingsViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ScreenshotWriter.h"
#include "support/SilentSound.h"
#include "support/TempDataRoot.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The libvlc player's settings drawer over real playback of a movie with two subtitle and two
// audio tracks: the overlay's settings button pauses the movie and opens the drawer on the right;
// its rows choose the aspect or crop, the subtitle and audio tracks libvlc plays, pausing on close,
// and lead to the gesture list; Done closes it.
class TestVLCSettingsViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void aspectTexts_data();
    void aspectTexts();
    void drawerOverRealPlayback();

private:
    // Scrolls the row into view first, so the returned cell is the live one the table is showing.
    TableViewCell *cell(int section, int row);
    void click(int section, int row);
    QStringList sectionTitles();
    QStringList rowTitles(int section);
    // The row of the section carrying the check mark; -1 for none.
    int checkedRow(int section);

    // Holds the clip and the sound routing for the whole run and is removed with the test object.
    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<HubMovieScreens> screens_;
};

void TestVLCSettingsViewController::initTestCase()
{
    // QTemporaryDir can fail to create its folder, and every later step writes into it.
    QVERIFY(dir_.isValid());
    // The audio tracks play into ALSA's null device.
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    // Two audio and two subtitle languages; libvlc later lists three tracks of each, because a
    // "Disable" entry with id -1 comes first.
    MediaMaker::ClipOptions options;
    options.seconds = 30;
    options.audioLanguages = {QStringLiteral("eng"), QStringLiteral("fra")};
    options.subtitleLanguages = {QStringLiteral("eng"), QStringLiteral("deu")};
    QString error;
    // makeClip reports why it failed through error, which becomes the failure message.
    QVERIFY2(MediaMaker::makeClip(dir_.filePath(QStringLiteral("tracks.mkv")), options, &error), qPrintable(error));

    root_ = std::make_unique<TempDataRoot>();
    Animations::setEnabled(false);
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    // DEFAULT makes aspect row 0 the checked one, and true makes the pause-on-close row start with
    // its check mark; the test later flips that row twice so it ends as seeded.
    QSCloudDefaults::setString(QStringLiteral("DEFAULT"), VLCMovieAdaptor::AspectRatioKey);
    QSCloudDefaults::setBool(true, VLCMovieAdaptor::PauseOnCloseKey);
    screens_ = std::make_unique<HubMovieScreens>();
    screens_->install();
}

// Resets the player, drawer and gesture singletons before the settings they read, and turns
// animations back on for anything run afterwards.
void TestVLCSettingsViewController::cleanupTestCase()
{
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    VLCMovieViewController::resetSharedForTesting();
    VLCSettingsViewController::resetForTesting();
    GesturesViewController::resetForTesting();
    screens_.reset();
    QSGroupUserDefaults::resetForTesting();
    QSCloudDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    Animations::setEnabled(true);
    root_.reset();
}

TableViewCell *TestVLCSettingsViewController::cell(int section, int row)
{
    ClassyTable *table = VLCSettingsViewController::sharedInstance()->table();
    const IndexPath path(section, row);
    // Scrolled without animation and followed by processEvents, so the table lays the row out
    // before the cell is asked for.
    table->scrollToRowAtIndexPath(path, TableView::ScrollPosition::Middle, false);
    QCoreApplication::processEvents();
    return table->cellForRowAtIndexPath(path);
}

void TestVLCSettingsViewController::click(int section, int row)
{
    TableViewCell *target = cell(section, row);
    // A failed QVERIFY returns from click only; the calling test goes on, already marked as
    // failed.
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
}

QStringList TestVLCSettingsViewController::sectionTitles()
{
    ClassyTable *table = VLCSettingsViewController::sharedInstance()->table();
    QStringList titles;
    for (int s = 0; s < table->numberOfSections(); ++s)
        titles << table->titleForHeaderInSection(table, s);
    return titles;
}

QStringList TestVLCSettingsViewController::rowTitles(int section)
{
    ClassyTable *table = VLCSettingsViewController::sharedInstance()->table();
    QStringList titles;
    for (int r = 0; r < table->numberOfRowsInSection(section); ++r)
        titles << cell(section, r)->textLabel()->text();
    return titles;
}

int TestVLCSettingsViewController::checkedRow(int section)
{
    ClassyTable *table = VLCSettingsViewController::sharedInstance()->table();
    int checked = -1;
    for (int r = 0; r < table->numberOfRowsInSection(section); ++r) {
        if (cell(section, r)->accessoryType() == TableViewCell::AccessoryType::Checkmark) {
            // Returns -2 as soon as a second mark is found: marks on rows 1 and 3 give -2 at row
            // 3, and no mark gives -1, so comparing against a row index catches both.
            if (checked != -1)
                return -2; // more than one
            checked = r;
        }
    }
    return checked;
}

// Known keywords become readable text; any other value, a ratio such as 2.21:1 or an unknown word,
// is shown unchanged.
void TestVLCSettingsViewController::aspectTexts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("default") << "DEFAULT" << "Default";
    QTest::newRow("fill") << "FILL_TO_SCREEN" << "Scale to fill screen";
    QTest::newRow("ratio") << "2.21:1" << "2.21:1";
    QTest::newRow("anything") << "odd" << "odd";
}

void TestVLCSettingsViewController::aspectTexts()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QCOMPARE(VLCSettingsViewController::descriptionForAspect(mode), text);
}

void TestVLCSettingsViewController::drawerOverRealPlayback()
{
    QSWindow &window = QSWindow::sharedInstance();
    // The drawer controller becomes the window's root, and the window must be exposed before
    // playback starts so frames have somewhere to be shown.
    window.resize(ScreenshotWriter::Tablet);
    HubController &hub = HubController::sharedInstance();
    window.setRootScreen(hub.drawerController());
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto movie = std::make_shared<StreamMovie>(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("tracks.mkv"))),
                                               QStringLiteral("Two of each"));
    // Sends this movie to the libvlc player, which configureAndPushMovieViewController then pushes
    // onto the main navigation stack.
    movie->setPlayWithVLC(true);
    movie->configureAndPushMovieViewController();
    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    QTRY_COMPARE(hub.mainNavController()->topViewController(), player);
    // Up to 20 seconds for more than two frames to be presented, showing that real decoding is
    // under way before the drawer opens.
    QTRY_VERIFY_WITH_TIMEOUT(player->pictureView()->framesPresented() > 2, 20000);
    auto *adaptor = qobject_cast<VLCMovieAdaptor *>(player->helper()->adaptor());
    QVERIFY(adaptor);
    // Three tracks each: the clip's two plus the leading "Disable" entry.
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->subtitleTracks().size(), 3, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->audioTracks().size(), 3, 10000);

    // The overlay's settings button pauses the movie and opens the drawer.
    MovieControlView *overlay = player->helper()->controlView();
    overlay->show();
    // The overlay's settings button is found by an object name equal to its image's file name.
    auto *settingsButton = overlay->findChild<QAbstractButton *>(QStringLiteral("912-gears.png"));
    QVERIFY(settingsButton);
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::Right);
    VLCSettingsViewController *drawer = VLCSettingsViewController::sharedInstance();
    QCOMPARE(hub.rightNavController()->topViewController(), drawer);
    // The drawer works on the same adaptor the player uses, so choices made in it reach the
    // playing movie.
    QCOMPARE(drawer->movieAdaptor(), adaptor);
    QTRY_VERIFY(!adaptor->isPlaying());
    QCOMPARE(drawer->title(), QStringLiteral("Settings"));
    // While the drawer is open the hidden center takes full interaction; after Done it drops to
    // the navigation bar only.
    QCOMPARE(hub.drawerController()->centerHiddenInteractionMode(), DrawerController::CenterInteractionMode::Full);

    // One screen: no overscan section; no "Movie rotation" row on a desktop.
    QCOMPARE(sectionTitles(),
             (QStringList{"Aspect Ratio", "Subtitles", "Audio tracks", "Background play", "Settings"}));
    // Six aspect rows, with row 0 checked because initTestCase seeded DEFAULT.
    QCOMPARE(rowTitles(0), (QStringList{"Default", "Scale to fill screen", "4:3", "16:9", "16:10", "2.21:1"}));
    QCOMPARE(checkedRow(0), 0);
    QCOMPARE(rowTitles(3), QStringList{"Pause movies when app closes"});
    QCOMPARE(rowTitles(4), QStringList{"Gestures"});
    QCOMPARE(cell(4, 0)->accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);

    // The tracks as libvlc lists them, "Disable" first; the current ones marked.
    const QList<VlcEngine::Track> subtitles = adaptor->subtitleTracks();
    const QList<VlcEngine::Track> audio = adaptor->audioTracks();
    QStringList subtitleNames, audioNames;
    for (const auto &t : subtitles)
        subtitleNames << t.name;
    for (const auto &t : audio)
        audioNames << t.name;
    // Row titles must equal libvlc's track names in libvlc's order, so the table index equals the
    // track list index.
    QCOMPARE(rowTitles(1), subtitleNames);
    QCOMPARE(rowTitles(2), audioNames);
    QCOMPARE(subtitles.first().id, -1);
    // The current subtitle may be "Disable" at index 0, so any index from 0 passes; audio must be
    // a real track, index above 0.
    int subtitleNow = -1;
    for (int i = 0; i < subtitles.size(); ++i)
        if (subtitles.at(i).id == adaptor->subtitleTrack())
            subtitleNow = i;
    QVERIFY(subtitleNow >= 0);
    QCOMPARE(checkedRow(1), subtitleNow);
    int audioNow = -1;
    for (int i = 0; i < audio.size(); ++i)
        if (audio.at(i).id == adaptor->audioTrack())
            audioNow = i;
    QVERIFY(audioNow > 0);
    QCOMPARE(checkedRow(2), audioNow);

    // Switching: libvlc plays the other track, and the mark follows.
    click(1, 2);
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->subtitleTrack(), subtitles.at(2).id, 5000);
    QCOMPARE(checkedRow(1), 2);
    click(1, 1);
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->subtitleTrack(), subtitles.at(1).id, 5000);
    QCOMPARE(checkedRow(1), 1);
    // Picks the real audio track not playing: current 1 gives 2, current 2 gives 1.
    const int otherAudio = audioNow == 1 ? 2 : 1;
    click(2, otherAudio);
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->audioTrack(), audio.at(otherAudio).id, 5000);
    QCOMPARE(checkedRow(2), otherAudio);

    // Aspect: stored, applied to the picture, marked.
    click(0, 3);
    QCOMPARE(QSCloudDefaults::stringForKey(VLCMovieAdaptor::AspectRatioKey), QStringLiteral("16:9"));
    QCOMPARE(player->pictureView()->aspectRatio(), QStringLiteral("16:9"));
    QCOMPARE(checkedRow(0), 3);
    // Fill stores FILL_TO_SCREEN and sets a crop, while the picture's aspect ratio still reads
    // 16:9 from the step before.
    click(0, 1);
    QCOMPARE(QSCloudDefaults::stringForKey(VLCMovieAdaptor::AspectRatioKey), QStringLiteral("FILL_TO_SCREEN"));
    QVERIFY(!player->pictureView()->cropGeometry().isEmpty());
    QCOMPARE(player->pictureView()->aspectRatio(), QStringLiteral("16:9"));
    QCOMPARE(checkedRow(0), 1);
    // Default clears both the crop and the aspect ratio of the picture.
    click(0, 0);
    QVERIFY(player->pictureView()->cropGeometry().isEmpty());
    QVERIFY(player->pictureView()->aspectRatio().isEmpty());

    // Pause on close is a check-mark row of the synced setting.
    QCOMPARE(cell(3, 0)->accessoryType(), TableViewCell::AccessoryType::Checkmark);
    // The first click turns the synced setting off and the mark goes; the second turns it back on,
    // leaving the setting as initTestCase seeded it.
    click(3, 0);
    QVERIFY(!QSCloudDefaults::boolForKey(VLCMovieAdaptor::PauseOnCloseKey));
    QTRY_COMPARE(cell(3, 0)->accessoryType(), TableViewCell::AccessoryType::None);
    click(3, 0);
    QVERIFY(QSCloudDefaults::boolForKey(VLCMovieAdaptor::PauseOnCloseKey));

    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&window, QStringLiteral("VLCSettingsViewController")));
    // Screenshots change the window size, so it is set back to the tablet size for the steps that
    // follow.
    window.resize(ScreenshotWriter::Tablet);

    // The gesture list is pushed on the drawer's stack, and back.
    click(4, 0);
    QTRY_COMPARE(hub.rightNavController()->topViewController(), GesturesViewController::sharedInstance());
    // The navigation bar's left widget is the back button from the gesture list to the settings
    // drawer.
    QTest::mouseClick(hub.rightNavController()->navigationBar()->leftWidget(), Qt::LeftButton);
    QTRY_COMPARE(hub.rightNavController()->topViewController(), drawer);

    // Done closes the drawer; the movie stays paused.
    QTest::mouseClick(hub.rightNavController()->navigationBar()->rightWidget(), Qt::LeftButton);
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::None);
    QTRY_COMPARE(hub.drawerController()->centerHiddenInteractionMode(),
                 DrawerController::CenterInteractionMode::NavigationBarOnly);
    QVERIFY(!adaptor->isPlaying());
    // Playback is stopped here, before cleanupTestCase resets the player.
    adaptor->stop();
}

QTEST_MAIN(TestVLCSettingsViewController)
#include "tst_VLCSettingsViewController.moc"
