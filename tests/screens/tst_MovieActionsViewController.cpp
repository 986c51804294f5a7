/*
 * Builds one movie of each kind (helper jobs from a status map, a local file, a local HLS folder
 * with or without the debugging default, the tutorial movie, and a movie offering every action),
 * opens its actions drawer the way a row's accessory does, and checks the rows' titles, pictures
 * and heights and what tapping them does. init makes a fresh data root, group defaults, library
 * factories, icons, hub screens and an alert presenter, then shows the hub window at phone size.
 * cleanup resets each shared controller and then releases these objects, data root last, so the
 * next test starts from the same shared state. Every test calls open before reading table(),
 * because open waits until the right drawer shows the actions controller. Screenshots are written
 * for the ready helper movie, the debug HLS folder and the every-action movie.
 */
#include "fixtures/MediaMaker.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/movies/DeleteMeMovie.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/movies/RemoteMovie.h"
#include "platform/DeviceProfile.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"
#include "player/VideoPictureWidget.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/MovieActionsViewController.h"
#include "screens/ParamsViewController.h"
#include "screens/TaggingViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "screens/style/ReelcastIcons.h"
#include "support/HubWindow.h"
#include "support/MovieSideHubScreens.h"
#include "support/PictureCheck.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {
// The helper's job entry for a movie named "Big Buck" with the given status; the same name appears
// at the top level and in params, which also carry a server id and the "vb" and "set" values.
QVariantMap job(const QString &status)
{
    const QVariantMap params{{QStringLiteral("name"), QStringLiteral("Big Buck")},
                             {QStringLiteral("serverid"), QStringLiteral("job42")},
                             {QStringLiteral("vb"), QStringLiteral("400")},
                             {QStringLiteral("set"), QStringLiteral("Medium")}};
    return {{QStringLiteral("name"), QStringLiteral("Big Buck")}, {QStringLiteral("status"), status},
            {QStringLiteral("params"), params}};
}

// The copy row's title ends with this device's model, so the ready helper movie's expected titles
// are built when the data rows are made rather than written out.
QString copyTitle()
{
    return QStringLiteral("Copy movie to ") + DeviceProfile::sharedInstance().model();
}

// A movie that offers every action there is.
class EveryActionMovie final : public Movie
{
public:
    QString title() override { return QStringLiteral("Every action"); }
    QString qualityInfo() override { return QStringLiteral("Medium, 400 kbit/s"); }
    // Twelve actions; everyRowShowsItsPicture checks for exactly twelve rows, one per action here.
    QStringList supportedActions() override
    {
        return {ActionPlay,     ActionPlayInVLC, ActionPlayDBStream, ActionPauseDownload,
                ActionRestartDownload, ActionCopy, ActionRename, ActionEditTags,
                ActionDelete,   ActionSettings,  ActionInfo,         ActionDebug};
    }
};

} // namespace

// A movie's actions drawer, opened as its row's accessory opens it: the rows each kind of movie
// shows, and what the rows do.
class TestMovieActionsViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Animations are turned off once for the whole run, and no test turns them back on.
    void initTestCase();
    void init();
    void cleanup();
    void rowsByKindOfMovie_data();
    void rowsByKindOfMovie();
    void tutorialRowIsDeletedAfterConfirming();
    void cancellingADeleteKeepsTheMovie();
    void editTagsSwapsTheDrawerToTagging();
    void settingsRowPushesTheParameters();
    void playWithVlcPlaysThatOneTimeInLibvlc();
    void everyRowShowsItsPicture();

private:
    // Returns nullptr when a file it needs cannot be written; rowsByKindOfMovie fails on that
    // through QVERIFY.
    std::shared_ptr<Movie> makeMovie(const QString &kind);
    void open(const std::shared_ptr<Movie> &movie);
    ClassyTable *table() const { return MovieActionsViewController::sharedInstance().table(); }

    // Each of these is made anew in init and released in cleanup, so no test sees another's
    // screens, alerts or data.
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<MovieSideHubScreens> hubScreens_;
    std::unique_ptr<HubMovieScreens> movieScreens_;
    std::unique_ptr<WidgetAlertPresenter> alerts_;
};

void TestMovieActionsViewController::initTestCase()
{
    Animations::setEnabled(false);
}

// The data root is made before anything reads or writes settings, and cleanup releases it last, in
// the reverse order.
void TestMovieActionsViewController::init()
{
    root_ = std::make_unique<TempDataRoot>();
    QSGroupUserDefaults::resetForTesting();
    // Group defaults are reset and then made again under this id; the test stops here if that
    // fails.
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    LibraryFactories::install();
    // The application's pictures, as it installs them at start-up.
    ReelcastIcons::install();
    hubScreens_ = std::make_unique<MovieSideHubScreens>();
    movieScreens_ = std::make_unique<HubMovieScreens>();
    movieScreens_->install();
    alerts_ = std::make_unique<WidgetAlertPresenter>();
    // Every test runs at the phone size; writePhoneAndTablet takes care of the tablet pictures
    // itself.
    QVERIFY(HubWindow::show(ScreenshotWriter::Phone));
}

void TestMovieActionsViewController::cleanup()
{
    // The players, hub, window and drawer controllers are reset before the screens and alert
    // presenter they may use are released.
    VLCMovieViewController::resetSharedForTesting();
    AVMovieViewController::resetSharedForTesting();
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    MovieActionsViewController::resetForTesting();
    TaggingViewController::resetForTesting();
    ParamsViewController::resetForTesting();
    alerts_.reset();
    movieScreens_.reset();
    hubScreens_.reset();
    MovieController::resetForTesting();
    LibraryFactories::uninstall();
    ReelcastIcons::uninstall();
    CentralAccessFactory::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

std::shared_ptr<Movie> TestMovieActionsViewController::makeMovie(const QString &kind)
{
    // The documents folder is made on each call, because each test starts with a new data root.
    QDir().mkpath(Paths::documentsDir());
    const QDir documents(Paths::documentsDir());
    // "queued" becomes a job with status "queued" and "ready" one with status "complete"; both are
    // remote movies built from the same job map.
    if (kind == QLatin1String("queued") || kind == QLatin1String("ready"))
        return std::make_shared<RemoteMovie>(job(kind == QLatin1String("queued") ? QStringLiteral("queued")
                                                                                 : QStringLiteral("complete")),
                                             nullptr);
    if (kind == QLatin1String("local file")) {
        QFile file(documents.filePath(QStringLiteral("Holiday.mp4")));
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        // Only the file's name and existence matter to the rows checked here; the bytes are never
        // played.
        file.write("not really a movie");
        file.close();
        return Movie::movieForPath(file.fileName());
    }
    if (kind.startsWith(QLatin1String("local HLS folder"))) {
        // A kind ending in "debug" sets the debugging default on; every other HLS kind sets it
        // off, so one data row's setting never carries into the next.
        NSUserDefaultsQS::setBool(kind.endsWith(QLatin1String("debug")), LocalFolderMovie::DebuggingKey);
        const QString folder = documents.filePath(QStringLiteral("Copy"));
        documents.mkpath(folder);
        QFile playlist(QDir(folder).filePath(LocalFolderMovie::PlaylistName));
        if (!playlist.open(QIODevice::WriteOnly))
            return nullptr;
        // The smallest playlist: a header and an end marker, which is enough for the path to be
        // taken as a local HLS folder.
        playlist.write("#EXTM3U\n#EXT-X-ENDLIST\n");
        playlist.close();
        return Movie::movieForPath(folder);
    }
    // Any other kind, here "tutorial", gets the controller's tutorial movie.
    return MovieController::sharedInstance().deleteMeMovie();
}

void TestMovieActionsViewController::open(const std::shared_ptr<Movie> &movie)
{
    // What the row's accessory does.
    movie->showAccessoryViewFromVC(HubController::sharedInstance().mainNavController()->topViewController());
    HubController &hub = HubController::sharedInstance();
    // Waits because the drawer opens later in the event loop; only then can the actions controller
    // be expected on top of the right side.
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::Right);
    QCOMPARE(hub.rightNavController()->topViewController(), &MovieActionsViewController::sharedInstance());
    QTRY_VERIFY(MovieActionsViewController::sharedInstance().isAppeared());
    QVERIFY(QTest::qWaitForWindowExposed(table()));
}

void TestMovieActionsViewController::rowsByKindOfMovie_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("images");
    const QString quality = QStringLiteral("<quality>");
    QTest::newRow("queued helper movie")
        << "queued"
        << QStringList{"Play movie", "Play movie with VLC", "Rename", "Edit tags", "Delete movie", "See movie settings", quality}
        << QStringList{"1241-play", "1241-play", "704-compose", "909-tags", "711-trash", "999-contact-card-2", "724-info"};
    QTest::newRow("ready helper movie")
        << "ready"
        << QStringList{"Play movie", "Play movie with VLC", copyTitle(), "Rename", "Edit tags", "Delete movie",
                       "See movie settings", quality}
        << QStringList{"1241-play", "1241-play", "703-download", "704-compose", "909-tags", "711-trash",
                       "999-contact-card-2", "724-info"};
    QTest::newRow("local file") << "local file"
                                << QStringList{"Play movie", "Play movie with VLC", "Edit tags", "Delete movie"}
                                << QStringList{"1241-play", "1241-play", "909-tags", "711-trash"};
    QTest::newRow("local HLS folder")
        << "local HLS folder"
        << QStringList{"Play movie", "Play movie with VLC", "Edit tags", "Delete movie", "See movie settings", quality}
        << QStringList{"1241-play", "1241-play", "909-tags", "711-trash", "999-contact-card-2", "724-info"};
    QTest::newRow("local HLS folder in debug mode")
        << "local HLS folder debug"
        << QStringList{"Play movie", "Play movie with VLC", "Edit tags", "Delete movie", "See movie settings", quality,
                       "send debug info"}
        << QStringList{"1241-play", "1241-play", "909-tags", "711-trash", "999-contact-card-2", "724-info", "730-envelope"};
    QTest::newRow("tutorial row") << "tutorial" << QStringList{"Delete movie"} << QStringList{"711-trash"};
}

void TestMovieActionsViewController::rowsByKindOfMovie()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, images);
    const auto movie = makeMovie(kind);
    QVERIFY(movie);
    // The "<quality>" placeholder becomes the movie's own quality text, which depends on the movie
    // and so can't be written in the data rows.
    titles.replaceInStrings(QStringLiteral("<quality>"), movie->qualityInfo());
    open(movie);
    MovieActionsViewController &actions = MovieActionsViewController::sharedInstance();
    QCOMPARE(actions.title(), movie->title());
    QCOMPARE(TableReading::rowTitles(table()), titles);
    const QList<ClassyTable::Row> rows = table()->allCells();
    QCOMPARE(rows.size(), images.size());
    for (int i = 0; i < rows.size(); ++i) {
        // Each name expects two files: for "711-trash", the row shows "711-trash.png" and
        // "711-trash-selected.png" when selected.
        QCOMPARE(rows.at(i)->leftImageName(), images.at(i) + QStringLiteral(".png"));
        QCOMPARE(rows.at(i)->leftImageSelectedName(), images.at(i) + QStringLiteral("-selected.png"));
        TableViewCell *cell = table()->cellForRowAtIndexPath(IndexPath(0, i));
        // Every row has the controller's fixed height, and its picture must both draw something
        // and be visible.
        QCOMPARE(cell->height(), MovieActionsViewController::rowHeight);
        QVERIFY2(PictureCheck::drawsSomething(cell->imageView()->image()), qPrintable(images.at(i)));
        QVERIFY(cell->imageView()->isVisible());
    }
    QCOMPARE(actions.preferredContentSize().width(), MovieActionsViewController::popoverWidth);
    // Only the ready helper movie and the debug HLS folder are pictured, as "MovieActions-helper"
    // and "MovieActions-localcopy".
    if (kind == QLatin1String("ready") || kind.endsWith(QLatin1String("debug"))) {
        const QString name = kind == QLatin1String("ready") ? QStringLiteral("MovieActions-helper")
                                                              : QStringLiteral("MovieActions-localcopy");
        QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), name));
    }
}

void TestMovieActionsViewController::tutorialRowIsDeletedAfterConfirming()
{
    const auto movie = makeMovie(QStringLiteral("tutorial"));
    open(movie);
    // The tutorial movie offers only this row; the alert it raises names the movie in its message.
    QVERIFY(TableReading::tapRow(table(), QStringLiteral("Delete movie")));
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().constFirst();
    QCOMPARE(alert->title(), QStringLiteral("Delete movie"));
    QCOMPARE(alert->message(), movie->title());
    QCOMPARE(alert->buttonTitles(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete")}));
    // The deleted flag lives in the cloud defaults, starts false, and turns true only after
    // "Delete" (button 1) is pressed.
    QVERIFY(!QSCloudDefaults::boolForKey(DeleteMeMovie::DeletedKey));
    QTest::mouseClick(alert->button(1), Qt::LeftButton);
    QTRY_VERIFY(QSCloudDefaults::boolForKey(DeleteMeMovie::DeletedKey));
    // After deleting, the drawer closes fully instead of staying on the right.
    QTRY_COMPARE(HubController::sharedInstance().drawerController()->openSide(), DrawerController::Side::None);
}

void TestMovieActionsViewController::cancellingADeleteKeepsTheMovie()
{
    const auto movie = makeMovie(QStringLiteral("local file"));
    const QString path = QDir(Paths::documentsDir()).filePath(QStringLiteral("Holiday.mp4"));
    open(movie);
    QVERIFY(TableReading::tapRow(table(), QStringLiteral("Delete movie")));
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    // Button 0 is "Cancel": the file must stay on disk and the drawer stay open on the right.
    QTest::mouseClick(AlertView::visibleAlerts().constFirst()->button(0), Qt::LeftButton);
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
    QVERIFY(QFile::exists(path));
    QCOMPARE(HubController::sharedInstance().drawerController()->openSide(), DrawerController::Side::Right);

    // A second tap on the same row after cancelling still raises the alert, and "Delete" then
    // removes the file.
    QVERIFY(TableReading::tapRow(table(), QStringLiteral("Delete movie")));
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    QTest::mouseClick(AlertView::visibleAlerts().constFirst()->button(1), Qt::LeftButton);
    QTRY_VERIFY(!QFile::exists(path));
}

void TestMovieActionsViewController::editTagsSwapsTheDrawerToTagging()
{
    const auto movie = makeMovie(QStringLiteral("ready"));
    open(movie);
    QVERIFY(TableReading::tapRow(table(), QStringLiteral("Edit tags")));
    HubController &hub = HubController::sharedInstance();
    // Editing tags keeps the drawer open on the right but swaps its top screen to tagging.
    QTRY_COMPARE(hub.rightNavController()->topViewController(), &TaggingViewController::sharedInstance());
    QCOMPARE(hub.drawerController()->openSide(), DrawerController::Side::Right);
    // Tagging receives exactly this one movie, the same shared pointer.
    QCOMPARE(TaggingViewController::sharedInstance().movies(), (QList<std::shared_ptr<Movie>>{movie}));
}

void TestMovieActionsViewController::settingsRowPushesTheParameters()
{
    const auto movie = makeMovie(QStringLiteral("ready"));
    open(movie);
    QVERIFY(TableReading::tapRow(table(), QStringLiteral("See movie settings")));
    HubController &hub = HubController::sharedInstance();
    // The settings screen is pushed on the main navigation rather than the drawer, which closes,
    // and the navigation bar is shown.
    QTRY_COMPARE(hub.mainNavController()->topViewController(), &ParamsViewController::sharedInstance());
    QCOMPARE(hub.drawerController()->openSide(), DrawerController::Side::None);
    QCOMPARE(ParamsViewController::sharedInstance().movie(), movie);
    QVERIFY(!hub.mainNavController()->isNavigationBarHidden());
}

void TestMovieActionsViewController::playWithVlcPlaysThatOneTimeInLibvlc()
{
    QDir().mkpath(Paths::documentsDir());
    const QString path = QDir(Paths::documentsDir()).filePath(QStringLiteral("Clip.mp4"));
    MediaMaker::ClipOptions clip;
    clip.seconds = 3;
    // A real three-second clip, so libvlc can present frames and then reach the end.
    QVERIFY(MediaMaker::makeClip(path, clip));
    const auto movie = Movie::movieForPath(path);
    QVERIFY(movie);
    // The movie must not already be set to always use VLC, otherwise the row's one-time choice
    // would prove nothing.
    QVERIFY(!movie->alwaysPlayInVLC());
    open(movie);
    QVERIFY(TableReading::tapRow(table(), QStringLiteral("Play movie with VLC")));
    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    HubController &hub = HubController::sharedInstance();
    QTRY_COMPARE(hub.mainNavController()->topViewController(), player);
    QCOMPARE(hub.drawerController()->openSide(), DrawerController::Side::None);
    // Up to 20 seconds for libvlc to present its first frame.
    QTRY_VERIFY_WITH_TIMEOUT(player->pictureView()->framesPresented() > 0, 20000);
    // Only that one time: the next play chooses as before.
    QVERIFY(!movie->playWithVLC());
    // The short clip ends and the player leaves the top of the main navigation within 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(hub.mainNavController()->topViewController() != player, 20000);
}

void TestMovieActionsViewController::everyRowShowsItsPicture()
{
    const auto movie = std::make_shared<EveryActionMovie>();
    open(movie);
    const QList<ClassyTable::Row> rows = table()->allCells();
    // One row for each of the movie's twelve supported actions.
    QCOMPARE(rows.size(), 12);
    for (int i = 0; i < rows.size(); ++i) {
        TableViewCell *cell = table()->cellForRowAtIndexPath(IndexPath(0, i));
        QVERIFY2(PictureCheck::drawsSomething(cell->imageView()->image()), qPrintable(rows.at(i)->leftImageName()));
        // Both the picture the cell shows and the selected picture named by the row must draw
        // something.
        QVERIFY2(PictureCheck::drawsSomething(Image::named(rows.at(i)->leftImageSelectedName())),
                 qPrintable(rows.at(i)->leftImageSelectedName()));
        // The picture sits inside the row, left of its title.
        const QRect picture(cell->imageView()->mapTo(cell, QPoint(0, 0)), cell->imageView()->size());
        // The picture is at least 16 by 16 and lies wholly within the cell's own rectangle.
        QVERIFY(picture.width() >= 16 && picture.height() >= 16);
        QVERIFY(cell->rect().contains(picture));
    }
    // One picture of the whole drawer with every row, at phone and tablet size.
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("MovieActions-everyRow")));
}

QTEST_MAIN(TestMovieActionsViewController)
#include "tst_MovieActionsViewController.moc"
