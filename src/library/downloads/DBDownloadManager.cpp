/*
 * Tracks the Dropbox downloads this process started or found, under one lazily made manager that
 * lives on the main thread. A pick goes through the chooser callback to handleChooserResults(),
 * which checks the file type and calls dbDownloadMovieWithChooserResult(). That method writes a
 * marker file and a placeholder, lists the movie and starts it on the next event-loop turn. The
 * library's scan reaches the guarded list from its queue through withShared(), and
 * movieCompleted() or forgetMovie() take entries out again.
 */
#include "library/downloads/DBDownloadManager.h"

#include "foundation/NSFileManagerQS.h"
#include "foundation/QSBlockAlertView.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/downloads/LocalFileDropboxDownloadMovie.h"
#include "library/movies/Movie.h"
#include "platform/ProcessTeardown.h"

#include <QCoreApplication>
#include <QRecursiveMutex>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <utility>

QS_DEFINE_LOGGING(DBDownloadManager, 7)

namespace {

// Not left to static destruction: its copies' timers and transfers are taken down before the
// program ends (ProcessTeardown).
DBDownloadManager *&instance()
{
    static DBDownloadManager *manager = nullptr;
    return manager;
}

// Held while the manager is made, used from another thread, or taken down. Never destroyed: the
// scan may ask at exit.
QRecursiveMutex &making()
{
    // Recursive, so use() may call sharedInstance() again while withShared() already holds the
    // lock on the same thread.
    static auto *mutex = new QRecursiveMutex;
    return *mutex;
}

} // namespace

DBDownloadManager::~DBDownloadManager() = default;

DBDownloadManager &DBDownloadManager::sharedInstance()
{
    DBDownloadManager *shared = nullptr;
    // The lock is held only while the lambda runs; callers on other threads should use
    // withShared() to keep the manager alive during their work.
    withShared([&shared](DBDownloadManager &manager) { shared = &manager; });
    return *shared;
}

void DBDownloadManager::withShared(const std::function<void(DBDownloadManager &manager)> &use)
{
    // The library's scan may ask first, from its queue; the manager lives on the main thread.
    QMutexLocker lock(&making());
    auto &manager = instance();
    if (!manager) {
        manager = new DBDownloadManager;
        // Moved when the scan thread makes it, so the timers that use this as context (starting
        // and forgetting downloads) run on the main thread.
        if (QCoreApplication *app = QCoreApplication::instance(); app && manager->thread() != app->thread())
            manager->moveToThread(app->thread());
        ProcessTeardown::add(&DBDownloadManager::resetForTesting);
    }
    use(*manager);
}

void DBDownloadManager::resetForTesting()
{
    // Swapped out under the lock: a call under way from another thread ends first.
    DBDownloadManager *gone = nullptr;
    {
        QMutexLocker lock(&making());
        gone = std::exchange(instance(), nullptr);
    }
    // Deleted outside the lock, after later callers can no longer reach it.
    delete gone;
}

QList<std::shared_ptr<LocalFileDropboxDownloadMovie>> DBDownloadManager::existingMovies() const
{
    return existingMovies_.get();
}

QString DBDownloadManager::safeFileName(const QString &name)
{
    return DownloadMovie2::folderNameForTitle(name);
}

void DBDownloadManager::pickDropboxFromViewController(QObject *screen, bool dismissAfterSelection)
{
    DropboxChooser *chooser = DropboxChooser::current();
    if (!chooser) {
        QSLogError("no Dropbox chooser on this system");
        return;
    }
    // The screen may be gone before the chooser answers; presenting.data() is then null, and the
    // user is told directly without a dismissal.
    const QPointer<QObject> presenting = screen;
    chooser->openChooserForLinkType(screen, [presenting, dismissAfterSelection](const QList<DBChooserResult> &results) {
        handleChooserResults(results, presenting.data(), dismissAfterSelection);
    });
}

void DBDownloadManager::handleChooserResults(const QList<DBChooserResult> &results, QObject *screen,
                                             bool dismissAfterSelection)
{
    if (results.isEmpty())
        return;
    // Only the first chosen file is used.
    const DBChooserResult &result = results.first();
    // The link is the user's key to the file: only its name is logged.
    QSLogInfo("dropbox got: %@", result.name);
    if (!MovieController::urlIsMovieType(result.link)) {
        QSBlockAlertView::alertWithTitle(tr("Is that a movie?"), tr("Reelcast doesn't recognise that filetype"),
                                         tr("Ok"))
            ->show();
        return;
    }
    // Write failures are already logged inside; the user gets no alert.
    if (!sharedInstance().dbDownloadMovieWithChooserResult(result))
        return;
    const auto tell = [] {
        QSBlockAlertView::alertWithTitle(tr("Your movie is downloading"),
                                         tr("Your dropbox movie will download in the background"), tr("Ok"))
            ->show();
    };
    DropboxChooser *chooser = DropboxChooser::current();
    if (dismissAfterSelection && chooser && screen)
        chooser->dismissScreen(screen, tell);
    else
        tell();
}

std::shared_ptr<LocalFileDropboxDownloadMovie>
DBDownloadManager::dbDownloadMovieWithChooserResult(const DBChooserResult &result)
{
    // The path is made unique, so picking the same name twice gives a second file instead of
    // overwriting the first.
    const QString path = NSFileManagerQS::uniquePathFromBasePath(MovieController::localMovieFolder() +
                                                                  QLatin1Char('/') + safeFileName(result.name));
    auto movie = LocalFileDropboxDownloadMovie::make(path);
    // Two files mark the download: the marker at dbDownloadInfoPath and a placeholder at the movie
    // path; when either write fails, both are removed.
    if (!NSFileManagerQS::saveString(QStringLiteral("dbDownload"), movie->dbDownloadInfoPath()) ||
        !NSFileManagerQS::saveString(QStringLiteral("dummmy"), path)) {
        QSLogError("unable to write the placeholder for %@", path);
        QFile::remove(movie->dbDownloadInfoPath());
        QFile::remove(path);
        return nullptr;
    }
    movie->setFailed(false);
    movie->setDownloadURL(result.link);
    // The movie is listed before it starts, so existingMovieForDownloadInfo() already finds it
    // when a scan sees the marker.
    existingMovies_.with([&movie](List &list) { list.append(movie); });
    const std::weak_ptr<LocalFileDropboxDownloadMovie> weak = movie;
    // The start waits for the next event-loop turn; the weak pointer keeps the timer from holding
    // the movie, so nothing starts if no owner is left by then.
    QTimer::singleShot(0, this, [weak] {
        if (const auto started = weak.lock())
            started->kickoffDownload();
    });
    return movie;
}

std::shared_ptr<LocalFileDropboxDownloadMovie> DBDownloadManager::existingMovieForDownloadInfo(const QString &infoPath) const
{
    return existingMovies_.with([&infoPath](const List &list) -> std::shared_ptr<LocalFileDropboxDownloadMovie> {
        for (const auto &movie : list) {
            if (movie->dbDownloadInfoPath() == infoPath)
                return movie;
        }
        return nullptr;
    });
}

std::shared_ptr<LocalFileDropboxDownloadMovie> DBDownloadManager::dbDownloadMovieWithDownloadInfo(const QString &infoPath)
{
    if (auto existing = existingMovieForDownloadInfo(infoPath))
        return existing;
    const QString suffix = QLatin1Char('.') + LocalFileDropboxDownloadMovie::InfoExtension;
    // For a marker "dir/film.mkv." plus InfoExtension, the result is "dir/film.mkv"; a path
    // without that suffix is used unchanged. The movie made here is not added to the list.
    const QString path = infoPath.endsWith(suffix) ? infoPath.chopped(suffix.size()) : infoPath;
    return LocalFileDropboxDownloadMovie::make(path);
}

void DBDownloadManager::movieCompleted(LocalFileDropboxDownloadMovie *movie)
{
    // A failed removal is only logged; the movie is still forgotten and the local list refreshed.
    if (!QFile::remove(movie->dbDownloadInfoPath()))
        QSLogError("error deleting dbInfo: %@", movie->dbDownloadInfoPath());
    forgetMovie(movie);
    MovieController::sharedInstance().updateLocalMoviesForceUpdate(true);
}

void DBDownloadManager::forgetMovie(LocalFileDropboxDownloadMovie *movie)
{
    // The caller may be the last owner's own member function: keep it until it has returned.
    const auto keep = existingMovies_.with([movie](List &list) -> std::shared_ptr<LocalFileDropboxDownloadMovie> {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).get() == movie)
                return list.takeAt(i);
        }
        return nullptr;
    });
    if (keep)
        QTimer::singleShot(0, this, [keep] {});
}
