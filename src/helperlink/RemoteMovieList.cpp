/*
 * Keeps a remote's movie list in step with its helper. updateMovieList asks for the movies command
 * and skips a reply whose ETag matches the last one seen; applyMovieList then rebuilds the
 * title-sorted list, reusing each movie whose entry key is unchanged. A changed list runs the
 * copy-queue check and a recents pass on a serial queue, which posts the movies-changed
 * notification with the remote as object. Recents sit behind recentsLock_ because that queue
 * writes them while the main thread reads, and the destructor drains the queue first.
 */
#include "helperlink/RemoteMovieList.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/HelperRequest.h"
#include "helperlink/MovieListReply.h"
#include "helperlink/Remote.h"
#include "helperlink/RemoteMovieFactory.h"
#include "platform/SerialQueue.h"

#include <QHash>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPointer>
#include <algorithm>

QS_LOGGING_AS(Remote)

namespace {

const QString ShowRecentsKey = QStringLiteral("QSShowRecents");

} // namespace

RemoteMovieList::RemoteMovieList(Remote &remote)
    : remote_(remote)
    , updateRecentsInBackgroundQueue_(std::make_unique<SerialQueue>())
{
}

RemoteMovieList::~RemoteMovieList()
{
    // The queued work captures this, so it must finish before the members are destroyed.
    waitForRecents();
}

void RemoteMovieList::updateMovieList()
{
    if (remote_.localListingOnly())
        return;
    // Keeps one movie-list request in flight: a newer request cancels the older one.
    remote_.cancelRequestsOfTypes({Remote::RequestMovieList});
    QPointer<Remote> self(&remote_);
    HelperRequest *request = remote_.getJSONWithPartialPath(
        QStringLiteral("secure?command=movies"), Remote::RequestMovieList, true, QString(),
        [self, this](HelperRequest *finished, const QVariant &reply) {
            // Returns quietly if the remote was destroyed before the reply came.
            if (!self)
                return;
            const QString etag = QString::fromLatin1(finished->responseHeader("etag"));
            // A matching tag means this list was already seen, so nothing is parsed, applied or
            // notified.
            if (!etag.isEmpty() && etag == lastMovieListEtag_)
                return;
            processMovieListJson(reply);
            // An empty tag is stored as a null string, the same value clearMovieList and
            // removeMovie use for "no tag".
            lastMovieListEtag_ = etag.isEmpty() ? QString() : etag;
        },
        {});
    if (request) {
        // A list of 2,000 jobs would hold the main thread for too long: an unchanged one is not
        // parsed again, a changed one is parsed off the main thread.
        request->setUnchangedEtag(lastMovieListEtag_.toLatin1());
        request->setBackgroundReader(
            [](const QJsonDocument &document) { return QVariant::fromValue(MovieListReply::fromDocument(document)); });
    }
}

void RemoteMovieList::clearAndUpdateMovieList()
{
    clearMovieList();
    // Recents are recomputed from the emptied list and the notification goes out before the new
    // list arrives.
    updateRecentsAndPostNotification();
    updateMovieList();
}

void RemoteMovieList::checkConnection()
{
    if (remote_.localListingOnly())
        return;
    QSLogInfo("%@ checkConnection", remote_.name());
    remote_.cancelRequestsOfTypes({Remote::RequestConnectionCheck});
    // Sends the movies command with empty callbacks, so its reply is never applied to the list.
    remote_.getJSONWithPartialPath(QStringLiteral("secure?command=movies"), Remote::RequestConnectionCheck, true,
                                   QString(), {}, {});
}

void RemoteMovieList::processMovieListJson(const QVariant &reply)
{
    const MovieListReply list = MovieListReply::fromReply(reply);
    if (!list.isValid()) {
        QSLogError("bad response for movie info");
        return;
    }
    for (int i = 0; i < list.skippedEntries(); ++i)
        QSLogError("skipping a movie entry that is not an object");
    applyMovieList(list);
}

void RemoteMovieList::applyMovieList(const MovieListReply &reply)
{
    // A job whose entry is unchanged keeps its movie: only new and changed entries are made.
    QMultiHash<QByteArray, qsizetype> previous;
    // Maps each key to its index in the current list. It is a multi-hash so that a key listed
    // twice keeps both movies.
    previous.reserve(listedMovies_.size());
    for (qsizetype i = 0; i < listedMovies_.size(); ++i)
        previous.insert(listedMovies_[i].key, i);
    QList<ListedMovie> listed;
    listed.reserve(reply.entries().size());
    for (const MovieListReply::Entry &entry : reply.entries()) {
        // Each reply entry takes and removes one previous movie of its key. A key sent twice
        // therefore reuses at most as many old movies as it had before, and any extra entry is
        // made anew.
        if (const auto kept = previous.find(entry.key); kept != previous.end()) {
            listed.append(listedMovies_[*kept]);
            previous.erase(kept);
            continue;
        }
        // A null movie from the factory is left out of the list.
        if (auto movie = RemoteMovieFactory::makeMovie(remote_, entry.entry)) {
            QString title = movie->title().toCaseFolded();
            listed.append({std::move(movie), entry.key, std::move(title)});
        }
    }
    // Case-folded once per title: the same order as a case-insensitive compare, far cheaper.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const ListedMovie &a, const ListedMovie &b) { return a.foldedTitle < b.foldedTitle; });
    MovieList movies;
    movies.reserve(listed.size());
    for (const ListedMovie &item : std::as_const(listed))
        movies.append(item.movie);

    // With the same length and each pair the same or equal, the list is left as it was, with no
    // copy check and no notification.
    if (hasMovieList_ && movies_.size() == movies.size()) {
        bool same = true;
        for (qsizetype i = 0; same && i < movies.size(); ++i)
            same = movies[i] == movies_[i] || movies[i]->isEqualTo(*movies_[i]);
        if (same)
            return;
    }
    listedMovies_ = std::move(listed);
    movies_ = movies;
    hasMovieList_ = true;
    // Movies that have just become ready may now start their offline copy.
    checkMovieToCopyQueue();
    updateRecentsAndPostNotification();
}

void RemoteMovieList::clearMovieList()
{
    movies_.clear();
    hasMovieList_ = false;
    listedMovies_.clear();
    // Forgetting the tag makes the next reply be applied even if the helper's list is unchanged.
    lastMovieListEtag_ = QString();
}

RemoteMovieList::MovieList RemoteMovieList::recentMovies() const
{
    QMutexLocker locker(&recentsLock_);
    return recents_.movies;
}

void RemoteMovieList::setRecentMovies(const MovieList &movies)
{
    QMutexLocker locker(&recentsLock_);
    recents_ = {movies, true};
}

std::shared_ptr<RemoteMovieItem> RemoteMovieList::movieWithClientId(const QString &clientId) const
{
    if (clientId.isEmpty())
        return nullptr;
    for (const auto &movie : movies_) {
        if (movie->clientId() == clientId)
            return movie;
    }
    return nullptr;
}

RemoteMovieList::MovieList RemoteMovieList::recentMovieDictionaries()
{
    bool computed;
    {
        QMutexLocker locker(&recentsLock_);
        computed = recents_.computed;
    }
    // The first request that comes before the queue has set the recents computes them on the
    // calling thread.
    if (!computed)
        setRecentMovies(computeRecents(movies_));
    return recentMovies();
}

RemoteMovieList::MovieList RemoteMovieList::computeRecents(const MovieList &movies)
{
    MovieList rest = movies;
    MovieList result;
    // Runs up to MaxRecentMovies rounds, each taking the latest remaining date; only dates above 0
    // qualify, and a tie goes to the earlier movie. Dates 0, 50, 90, 50 give 90, then the first
    // 50, then the second 50, then stop.
    for (int round = 0; round < MaxRecentMovies; ++round) {
        qsizetype best = -1;
        qint64 bestSeconds = 0;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const qint64 seconds = rest[i]->dateSeconds();
            if (seconds > bestSeconds) {
                bestSeconds = seconds;
                best = i;
            }
        }
        if (best < 0)
            break;
        result.append(rest.takeAt(best));
    }
    return result;
}

void RemoteMovieList::updateRecentsAndPostNotification()
{
    // With recents hidden, only the notification is posted, and the stored recents stay as they
    // were.
    if (!QSCloudDefaults::boolForKey(ShowRecentsKey)) {
        postMoviesUpdatedNotification();
        return;
    }
    // The copy is taken here, on the main thread, so that in-place removals cannot overlap it.
    const MovieList movies = movies_;
    updateRecentsInBackgroundQueue_->async([this, movies] {
        setRecentMovies(computeRecents(movies));
        // Posted from the queued work, after the new recents are set.
        postMoviesUpdatedNotification();
    });
}

void RemoteMovieList::postMoviesUpdatedNotification()
{
    NSNotificationCenterQS::postNotificationName(Remote::MoviesChangedNotification, &remote_);
}

void RemoteMovieList::waitForRecents()
{
    updateRecentsInBackgroundQueue_->waitForDone();
}

void RemoteMovieList::addMovieToCopyQueue(const QString &clientId)
{
    moviesToCopy_.append(clientId);
}

void RemoteMovieList::checkMovieToCopyQueue()
{
    if (moviesToCopy_.isEmpty())
        return;
    // A snapshot: starting a copy may change the list.
    const MovieList movies = movies_;
    for (const auto &movie : movies) {
        for (const QString &clientId : std::as_const(moviesToCopy_)) {
            const int status = movie->status();
            // A queued id starts its copy once its movie has status 3 or 4, and is removed so the
            // copy starts only once. Ids whose movie is not ready stay queued for the next list.
            if (clientId == movie->clientId() && (status == 3 || status == 4)) {
                moviesToCopy_.removeOne(clientId);
                movie->startCopyToDevice();
                break;
            }
        }
    }
}

void RemoteMovieList::removeMovie(const std::shared_ptr<RemoteMovieItem> &movie)
{
    if (!movie)
        return;
    auto matches = [&movie](const std::shared_ptr<RemoteMovieItem> &item) {
        // Matches the same object or any movie with an equal entry, so a separate item made from
        // the same entry is removed too.
        return item == movie || item->isEqualTo(*movie);
    };
    movies_.removeIf(matches);
    {
        QMutexLocker locker(&recentsLock_);
        recents_.movies.removeIf(matches);
    }
    listedMovies_.removeIf([&matches](const ListedMovie &listed) { return matches(listed.movie); });
    // The local list no longer matches the tag: the next list must be applied, so that a job the
    // helper still holds comes back.
    lastMovieListEtag_ = QString();
}
