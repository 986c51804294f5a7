// A movie imported from a Dropbox link (a loopback file host) is listed by the library's scan as
// an ordinary local file and plays in the libvlc player of the application's window: frames are
// shown, from the imported file.
#include "fixtures/MediaMaker.h"
#include "foundation/QSGroupUserDefaults.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DBDownloadManager.h"
#include "library/downloads/LocalFileDropboxDownloadMovie.h"
#include "library/movies/LocalFileMovie.h"
#include "platform/DeviceProfile.h"
#include "platform/SettingsStore.h"
#include "player/BaseMovieVCHelper.h"
#include "player/VideoPictureWidget.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSWindow.h"
#include "support/FileHostServer.h"
#include "support/HubWindow.h"
#include "support/RecordingAlertPresenter.h"
#include "support/ScreenshotFolder.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <memory>

// Imports a clip from a loopback file host through the download manager. It then checks that the
// library scan lists the clip as an ordinary local file and that the libvlc player shows frames
// from it.
class TestDropboxImportPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void importedFilePlaysInTheLibvlcPlayer();

private:
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingAlertPresenter> alerts_;
    // The made clip's bytes. The host serves them, and the imported file must equal them.
    QByteArray clip_;
};

void TestDropboxImportPlayback::initTestCase()
{
    root_ = std::make_unique<TempDataRoot>();
    // Shared settings are reset before the group defaults are created, so no earlier values leak
    // in.
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    LibraryFactories::install();
    alerts_ = std::make_unique<RecordingAlertPresenter>();
    QVERIFY(QDir().mkpath(MovieController::localMovieFolder()));
    // The clip is made outside the movie folder, so only the import puts a file where the scan
    // looks.
    const QString made = root_->path() + QStringLiteral("/made.mp4");
    MediaMaker::ClipOptions options;
    options.width = 320;
    options.height = 180;
    QString error;
    QVERIFY2(MediaMaker::makeClip(made, options, &error), qPrintable(error));
    QFile file(made);
    QVERIFY(file.open(QIODevice::ReadOnly));
    clip_ = file.readAll();
}

void TestDropboxImportPlayback::cleanupTestCase()
{
    // The player goes first: its engine renders into a picture inside the hub's stack.
    VLCMovieViewController::resetSharedForTesting();
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    DBDownloadManager::resetForTesting();
    MovieController::resetForTesting();
    // Pool work finishes first, so any deletions it posted are in the queue before it is flushed.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(); // movies last held off the main thread are deleted there
    alerts_.reset();
    LibraryFactories::uninstall();
    DeviceProfile::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestDropboxImportPlayback::importedFilePlaysInTheLibvlcPlayer()
{
    // The idiom is set before the window is shown at a landscape phone size.
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Phone);
    QSWindow &window = QSWindow::sharedInstance();
    QVERIFY(HubWindow::show(QSize(667, 375)));
    HubMovieScreens screens;
    screens.install();

    FileHostServer host;
    host.setFile("/s/h1/Holiday.mp4", {clip_});
    const QUrl link = host.url(QStringLiteral("/s/h1/Holiday.mp4"));
    DBDownloadManager::handleChooserResults({{QStringLiteral("Holiday.mp4"), link}}, nullptr, false);
    const QString path = MovieController::localMovieFolder() + QStringLiteral("/Holiday.mp4");
    // The test treats the manager's empty movie list as the import having ended, then reads the
    // file.
    QTRY_VERIFY_WITH_TIMEOUT(DBDownloadManager::sharedInstance().existingMovies().isEmpty(), 20000);
    QFile imported(path);
    QVERIFY(imported.open(QIODevice::ReadOnly));
    // The imported file must equal the served clip byte for byte.
    QCOMPARE(imported.readAll(), clip_);

    // The scan lists it as a local file; playing it in VLC, as its row's action does.
    auto &controller = MovieController::sharedInstance();
    // A forced rescan, waited for, so the new file can appear in localMovies.
    controller.updateLocalMoviesForceUpdate(true);
    controller.waitForRescans();
    std::shared_ptr<LocalFileMovie> movie;
    // The lambda stores each candidate in movie, so when any_of succeeds movie holds the match. An
    // entry that is still a download item for the same path is skipped.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(controller.localMovies().cbegin(), controller.localMovies().cend(),
                                         [&](const auto &listed) {
                                             movie = std::dynamic_pointer_cast<LocalFileMovie>(listed);
                                             return movie && movie->path() == path &&
                                                    !qobject_cast<LocalFileDropboxDownloadMovie *>(listed.get());
                                         }),
                             10000);
    // Chooses the libvlc player before playing, as the row's action does.
    movie->setPlayWithVLC(true);
    movie->playMovie();
    QTRY_VERIFY_WITH_TIMEOUT(screens.isPlayerShown(MovieScreens::Player::Vlc), 15000);
    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    // The player's helper holds the same movie object that was scanned, not a copy built
    // elsewhere.
    QVERIFY(player->helper()->movieToPlay().get() == static_cast<PlayableMovie *>(movie.get()));
    QCOMPARE(movie->movieURL(), QUrl::fromLocalFile(path));
    // More than five frames shows that playback went on, not just a first picture.
    QTRY_VERIFY_WITH_TIMEOUT(player->pictureView()->framesPresented() > 5, 20000);
    QVERIFY(player->pictureView()->isVisible());
    QVERIFY(!writeScreenshot(&window, QStringLiteral("DropboxImportPlayback-phone")).isEmpty());

    // The player is popped so that no VLC screen is left shown when the test ends.
    screens.popPlayer(player);
    QTRY_VERIFY_WITH_TIMEOUT(!screens.isPlayerShown(MovieScreens::Player::Vlc), 15000);
}

QTEST_MAIN(TestDropboxImportPlayback)
#include "tst_DropboxImportPlayback.moc"
