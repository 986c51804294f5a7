/*
 * Builds the shared controller from its parts and gives each part callbacks into the controller,
 * so a part can read the local list, post "QS_MoviesChanged" or ask for a rescan. The remaining
 * methods mostly forward to one part each. Construction starts watching the documents folder, runs
 * a first unforced rescan and subscribes to will-resign-active. It then installs the controller as
 * the movie download hook and as the download manager's delegate. Destruction undoes both installs
 * only while they still point here, then waits for rescans.
 */
#include "library/controller/MovieController.h"

#include "foundation/NSNotificationCenterQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/downloads/DownloadManager2.h"
#include "library/movies/NSStringFiletype.h"
#include "platform/Paths.h"
#include "platform/ProcessTeardown.h"

#include <QPointer>

#include <atomic>

QS_DEFINE_LOGGING(MovieController, 7)

namespace {

// Not left to static destruction: its watcher, timers and queue are taken down before the
// program ends (ProcessTeardown).
std::atomic<MovieController *> controller{nullptr};

} // namespace

// ---- creation

MovieController &MovieController::sharedInstance()
{
    // The first call makes the controller and registers resetForTesting with ProcessTeardown, so
    // teardown deletes it before the program ends; later calls return the same object.
    if (!controller) {
        controller = new MovieController;
        ProcessTeardown::add(&MovieController::resetForTesting);
    }
    return *controller.load();
}

MovieController *MovieController::instanceIfMade()
{
    // Only reads the pointer, so the rescan's queue can check for a controller without making one.
    return controller.load();
}

void MovieController::resetForTesting()
{
    // exchange clears the pointer before the delete runs, so instanceIfMade already returns null
    // while the destructor waits on rescans; when none was made this deletes null and does
    // nothing.
    delete controller.exchange(nullptr);
}

// scanner_ is declared first, so it exists before the parts whose callbacks read its list and is
// destroyed after them.
MovieController::MovieController()
    : scanner_([this] { postMoviesChanged(); })
    , sections_([this] { return localMovies(); }, [this] { return incomingCopyRows(); })
    , incoming_([this] { postMoviesChanged(); }, [this] { updateLocalMoviesForceUpdate(true); })
    , offlineCopies_([this] { return localMovies(); }, [this] { return scanner_.moviesAndNewestFound(); },
                     [this](bool force) { updateLocalMoviesForceUpdate(force); })
{
    // Starts at filter 0; going through the setter also posts the types-changed notification.
    setMovieTypesToShow(FilterAll);
    scanner_.startWatching(localMovieFolder(), this);
    // The first scan's list reaches the main thread later, so localMovies() may still be empty
    // right after construction.
    updateLocalMoviesForceUpdate(false);
    // The observer holds a QPointer, so a notification delivered after deletion finds it null and
    // does nothing.
    QPointer<MovieController> self(this);
    NSNotificationCenterQS::addObserverOwnedBy(this, CentralAccessFactory::WillResignActiveNotification,
                                               [self](const Notification &) {
                                                   if (self)
                                                       self->goingToBackground();
                                               });
    // Copies asked for by the movies, and the files the download manager finishes, come here.
    MovieDownloads::install(this);
    DownloadManager2::setDelegate(this);
}

MovieController::~MovieController()
{
    // Each hook is cleared only if it still points at this controller, so a hook installed by
    // another object is left alone.
    if (MovieDownloads::current() == this)
        MovieDownloads::install(nullptr);
    if (DownloadManager2::delegate() == this)
        DownloadManager2::setDelegate(nullptr);
    // Rescans still running may read the other parts.
    scanner_.waitForRescans();
}

void MovieController::postMoviesChanged()
{
    // Both the scanner's and the incoming copies' change callbacks end here, with the controller
    // as sender.
    NSNotificationCenterQS::postNotificationName(MoviesChangedNotification, this);
}

// ---- the local movie folder

QString MovieController::localMovieFolder()
{
    // The scanner watches and lists this same folder, so anything written into it leads to a
    // rescan through directoryDidChange.
    return Paths::documentsDir();
}

bool MovieController::urlIsMovieType(const QUrl &url)
{
    // filetypeFromPath yields an icon name; the movie icon or the unknown icon counts, so files of
    // unrecognised type are accepted too.
    const QString type = NSStringFiletype::filetypeFromPath(url);
    return type == QLatin1String("movie.png") || type == QLatin1String("unknown.png");
}

MovieController::MovieList MovieController::localMovies() const
{
    return scanner_.movies();
}

void MovieController::addLocalMoviesAtPath(const QString &folder, MovieList &movies)
{
    LocalMovieScanner::addMoviesAtPath(folder, movies);
}

void MovieController::updateLocalMoviesForceUpdate(bool force)
{
    scanner_.rescan(localMovieFolder(), force);
}

void MovieController::waitForRescans()
{
    scanner_.waitForRescans();
}

void MovieController::directoryDidChange(DirectoryWatcher *watcher)
{
    Q_UNUSED(watcher);
    // Every change in the watched folder leads to an unforced rescan, so a change that leaves the
    // movie count the same does not replace the list.
    QSLogInfo("local directory contents change");
    updateLocalMoviesForceUpdate(false);
}

// ---- incoming files and addresses

void MovieController::emptyInbox()
{
    IncomingMovies::emptyInbox();
}

const QStringList &MovieController::streamSchemes()
{
    return IncomingMovies::streamSchemes();
}

bool MovieController::handleIncomingURL(const QUrl &url)
{
    return incoming_.handleIncomingURL(url);
}

void MovieController::streamURL(const QUrl &url)
{
    IncomingMovies::streamURL(url);
}

void MovieController::playURL(const QUrl &fileURL)
{
    IncomingMovies::playURL(fileURL);
}

void MovieController::copyURL(const QUrl &fileURL)
{
    incoming_.copyURL(fileURL);
}

MovieController::MovieList MovieController::incomingCopyRows() const
{
    return incoming_.copyRows();
}

// ---- sections

QString MovieController::titleForLocalMovies()
{
    return MovieSections::titleForLocalMovies();
}

void MovieController::setMovieTypesToShow(int types)
{
    sections_.setMovieTypesToShow(types);
    // Posted after the change, so observers reading movieTypesToShow() see the new value.
    NSNotificationCenterQS::postNotificationName(TypesChangedNotification, this);
}

QString MovieController::titleForVisibleMovies() const
{
    return sections_.titleForVisibleMovies();
}

bool MovieController::tagsMeetDisplayRequirement(const QSet<QString> &tags) const
{
    return sections_.tagsMeetDisplayRequirement(tags);
}

QSOrderedMutableDictionary MovieController::moviesForMode(int filter)
{
    return sections_.moviesForMode(filter);
}

QSOrderedMutableDictionary MovieController::moviesToShowArrangedBySection()
{
    return sections_.moviesToShowArrangedBySection();
}

MovieController::MovieList MovieController::moviesInSection(const QSOrderedMutableDictionary &sections,
                                                            const QString &title)
{
    return MovieSections::moviesInSection(sections, title);
}

MovieController::MovieList MovieController::allMovies()
{
    return sections_.allMovies();
}

void MovieController::setMovieListLocked(bool locked)
{
    sections_.setMovieListLocked(locked);
}

MovieController::MovieList MovieController::selectedMoviesIncludingLocal(bool includeLocal)
{
    return sections_.selectedMoviesIncludingLocal(includeLocal);
}

QStringList MovieController::allTags()
{
    return sections_.allTags();
}

QHash<QString, int> MovieController::countedTags()
{
    return sections_.countedTags();
}

double MovieController::durationFromOtherMoviesForMovie(const std::shared_ptr<Movie> &movie)
{
    return sections_.durationFromOtherMoviesForMovie(movie);
}

// ---- the internet-stream history

QList<std::shared_ptr<StreamMovie>> MovieController::previousStreams()
{
    return streamHistory_.previousStreams();
}

void MovieController::addStream(const std::shared_ptr<StreamMovie> &stream)
{
    streamHistory_.addStream(stream);
}

void MovieController::deleteStream(const std::shared_ptr<StreamMovie> &stream)
{
    streamHistory_.deleteStream(stream);
}

void MovieController::saveStreams()
{
    streamHistory_.saveStreams();
}

QList<std::shared_ptr<StreamMovie>> MovieController::debugStreams() const
{
    return StreamHistory::debugStreams();
}

// ---- offline copies

void MovieController::downloadMovie(const std::shared_ptr<Movie> &movie)
{
    offlineCopies_.downloadMovie(movie);
}

void MovieController::segment(const QString &description, const URLError &error)
{
    offlineCopies_.segment(description, error);
}

void MovieController::segmentCompleted(const QString &description, const URLError &error)
{
    // The completion callback and segment() both hand the file to the same OfflineCopies::segment.
    offlineCopies_.segment(description, error);
}

std::shared_ptr<DownloadMovie2> MovieController::existingDownloadMovieForPath(const QString &path) const
{
    return offlineCopies_.existingDownloadMovieForPath(path);
}

void MovieController::updateAllDownloadQueues()
{
    offlineCopies_.updateAllDownloadQueues();
}

void MovieController::restartDownloads2()
{
    offlineCopies_.restartDownloads2();
}

QList<std::shared_ptr<DownloadMovie2>> MovieController::download2MovieList() const
{
    return offlineCopies_.download2MovieList();
}

bool MovieController::download2MoviesNeedTimeToRequestDownloads()
{
    return offlineCopies_.download2MoviesNeedTimeToRequestDownloads();
}

void MovieController::updateBackgroundFetchStatus()
{
    offlineCopies_.updateBackgroundFetchStatus();
}

void MovieController::startBackgroundFetchWithCompletionHandler(FetchHandler handler)
{
    offlineCopies_.startBackgroundFetchWithCompletionHandler(std::move(handler));
}

void MovieController::stopBackgroundFetchWithCompletionHandler(FetchHandler handler)
{
    offlineCopies_.stopBackgroundFetchWithCompletionHandler(std::move(handler));
}

void MovieController::goingToBackground()
{
    // Reached from the will-resign-active observer set up in the constructor.
    offlineCopies_.goingToBackground();
}
