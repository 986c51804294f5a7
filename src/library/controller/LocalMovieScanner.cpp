/*
 * Scans the local movie folder on a low-priority serial queue and publishes the sorted result on
 * the main thread. lists_ holds two lists that are touched from both threads. newestFound is set
 * on the worker on every scan, while movies is replaced on the main thread only when a scan was
 * forced or found a different count. The directory watcher reports changes to the delegate given
 * to startWatching.
 */
#include "library/controller/LocalMovieScanner.h"

#include "library/controller/DirectoryWatcher.h"
#include "library/controller/MovieController.h"
#include "library/controller/MovieTransfer.h"
#include "library/movies/Movie.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/SerialQueue.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

QS_LOGGING_AS(MovieController)

namespace {

// Natural order as people expect it for names: case ignored, runs of digits by value, and
// equal-looking names still in a fixed order. An explicit locale, since under LANG=C the
// collator's numeric mode does nothing.
QCollator titleCollator()
{
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

} // namespace

LocalMovieScanner::LocalMovieScanner(std::function<void()> listChanged)
    : listChanged_(std::move(listChanged))
    , queue_(std::make_unique<SerialQueue>(QThread::LowPriority))
{
}

LocalMovieScanner::~LocalMovieScanner()
{
    watcher_.reset();
    queue_.reset();
}

void LocalMovieScanner::startWatching(const QString &folder, DirectoryWatcherDelegate *delegate)
{
    if (!Paths::ensureDir(folder))
        QSLogError("cannot create the local movie folder %@", folder);
    // A folder that could not be made still gets a watch attempt, which then yields a null
    // watcher.
    watcher_ = DirectoryWatcher::watchFolderWithPath(folder, delegate);
}

LocalMovieScanner::MovieList LocalMovieScanner::movies() const
{
    return lists_.get(&Lists::movies);
}

LocalMovieScanner::MovieList LocalMovieScanner::moviesAndNewestFound() const
{
    return lists_.with([](const Lists &lists) { return lists.movies + lists.newestFound; });
}

void LocalMovieScanner::setMovies(const MovieList &movies)
{
    lists_.set(&Lists::movies, movies);
}

void LocalMovieScanner::addMoviesAtPath(const QString &folder, MovieList &movies)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        QSLogError("path didn't exist - or wasn't a directory :%@", folder);
        return;
    }
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names) {
        // Movie::movieForPath decides which entries count as movies; entries it rejects are
        // skipped.
        if (auto movie = Movie::movieForPath(QDir(folder).filePath(name))) {
            QSLogVerbose("adding local movie : %@", movie->title());
            movies << movie;
        }
    }
}

void LocalMovieScanner::sortByTitle(MovieList &movies)
{
    const QCollator collator = titleCollator();
    QList<std::pair<QString, std::shared_ptr<Movie>>> titled;
    titled.reserve(movies.size());
    for (const auto &movie : std::as_const(movies))
        titled.append({movie->title(), movie});
    // Collator order comes first, and names the collator calls equal fall back to plain string
    // order. For example, "Movie" and "movie" tie under the case-insensitive collator, and "Movie"
    // then sorts first by code point. stable_sort keeps identical titles in the order they were
    // found.
    std::stable_sort(titled.begin(), titled.end(), [&collator](const auto &a, const auto &b) {
        const int order = collator.compare(a.first, b.first);
        if (order != 0)
            return order < 0;
        return a.first < b.first;
    });
    movies.clear();
    for (const auto &entry : std::as_const(titled))
        movies << entry.second;
}

void LocalMovieScanner::rescan(const QString &folder, bool force)
{
    const QPointer<LocalMovieScanner> self(this);
    // Each scan runs on queue_, so rescans run one after another in the order they were asked for.
    queue_->async([this, self, force, folder] {
        MovieList found;
        addMoviesAtPath(folder, found);
        // Set on every scan, even one that then publishes nothing.
        lists_.set(&Lists::newestFound, found);
        // The other edition learns whether there is anything to send, whatever happens to the list.
        MovieTransfer::sharedInstance().setHasSendableMovies(!found.isEmpty());
        // Only the counts are compared, so swapping one file for another keeps the old list unless
        // forced. With 5 movies published and 5 found, nothing is published.
        if (!force && found.size() == movies().size())
            return;
        sortByTitle(found);
        // Published on the main thread, and skipped if the scanner has been destroyed by then.
        runOnMain([self, found] {
            if (!self)
                return;
            self->setMovies(found);
            self->listChanged_();
        });
    });
}

void LocalMovieScanner::waitForRescans()
{
    // Blocks until every scan queued so far has run its worker part.
    queue_->waitForDone();
}
