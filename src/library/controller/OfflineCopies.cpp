/*
 * Runs the movie controller's share of segment copies: starting a copy, routing finished segments
 * to the right copy, and asking the platform for background time and fetches. The copies are found
 * each time by filtering the local-movie source down to DownloadMovie2 objects, so no list of
 * copies is kept here. download2MoviesNeedTimeToRequestDownloads is the central test. It triggers
 * an unforced rescan and then asks each copy, and the fetch interval, the fetch timer and the
 * background task all depend on its answer. The repeating fetch timer and the background task's
 * expiry handler both hold a QPointer, so they do nothing once this object is gone.
 */
#include "library/controller/OfflineCopies.h"

#include "foundation/NSTimerQSBlockTimer.h"
#include "foundation/NSUserDefaultsQS.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DownloadManager.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/movies/RemoteMovie.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"

#include <QPointer>
#include <algorithm>

QS_LOGGING_AS(MovieController)

OfflineCopies::OfflineCopies(std::function<MovieList()> localMovies, std::function<MovieList()> knownMovies,
                             std::function<void(bool)> rescan)
    : localMovies_(std::move(localMovies))
    , knownMovies_(std::move(knownMovies))
    , rescan_(std::move(rescan))
{
}

OfflineCopies::~OfflineCopies()
{
    // The timer is stopped here so that it does not tick after destruction; its closure also
    // checks its QPointer.
    if (backgroundFetchTimer_)
        backgroundFetchTimer_->invalidate();
}

void OfflineCopies::downloadMovie(const std::shared_ptr<Movie> &movie)
{
    const auto remoteMovie = std::dynamic_pointer_cast<RemoteMovie>(movie);
    if (!remoteMovie) {
        QSLogError("only helper movies can be copied: %@", movie ? movie->description() : QString());
        return;
    }
    // When the defaults flag is set, the older download manager handles the movie. A rescan
    // follows only if that manager reports that it started something.
    if (NSUserDefaultsQS::boolForKey(QStringLiteral("QSForceOldMovieDownloadSystem"))) {
        if (DownloadManager::sharedDM().downloadMovie(*remoteMovie))
            rescan_(true);
        return;
    }
    // A false result means no copy state was created. There is nothing for a rescan to find, so
    // none is done.
    if (!DownloadMovie2::movieWithRemoteMovie(*remoteMovie)) {
        QSLogInfo("no copy started for %@", remoteMovie->title());
        return;
    }
    // The rescan revives the copy from its state file and starts it. Forced: an unforced scan
    // that finds as many entries as before (a folder gone meanwhile) would never list it.
    rescan_(true);
}

void OfflineCopies::segment(const QString &description, const URLError &error)
{
    // A description may match several copies; each one whose folder prefix matches receives the
    // segment.
    for (const auto &copy : download2MovieList()) {
        // "Alien/" does not begin "Alien 2/…": the separator is part of the match.
        if (description.startsWith(copy->folderName() + QLatin1Char('/')))
            copy->segment(description, error);
    }
}

std::shared_ptr<DownloadMovie2> OfflineCopies::existingDownloadMovieForPath(const QString &path) const
{
    // A copy that has finished (or was deleted) is over, even when a new copy of the same title
    // has written its state file again before the list was rescanned.
    for (const auto &movie : knownMovies_()) {
        auto copy = std::dynamic_pointer_cast<DownloadMovie2>(movie);
        // The first incomplete copy with the same settings path wins. If none is found the caller
        // gets null.
        if (copy && copy->downloaderSettingsPath() == path && !copy->isComplete())
            return copy;
    }
    return nullptr;
}

void OfflineCopies::updateAllDownloadQueues()
{
    for (const auto &copy : download2MovieList())
        copy->updateDownloadQueue(false);
}

void OfflineCopies::restartDownloads2()
{
    for (const auto &copy : download2MovieList())
        copy->restartDownload();
}

QList<std::shared_ptr<DownloadMovie2>> OfflineCopies::download2MovieList() const
{
    QList<std::shared_ptr<DownloadMovie2>> copies;
    // The dynamic cast keeps only segment copies, in the order the local-movie source lists them.
    // Other local movies are skipped.
    for (const auto &movie : localMovies_())
        if (auto copy = std::dynamic_pointer_cast<DownloadMovie2>(movie))
            copies.append(std::move(copy));
    return copies;
}

bool OfflineCopies::download2MoviesNeedTimeToRequestDownloads()
{
    // An unforced rescan runs first so that copies added or removed since the last scan are
    // counted. The function returns false when there are no copies at all.
    rescan_(false);
    const auto copies = download2MovieList();
    return std::any_of(copies.cbegin(), copies.cend(), [](const auto &copy) { return copy->needsBackgroundProcessingTime(); });
}

void OfflineCopies::updateBackgroundFetchStatus()
{
    BackgroundServices *services = BackgroundServices::current();
    if (!services)
        return;
    // A copy that still needs time gets the platform's minimum interval; otherwise fetches are
    // switched off. With no background services nothing changes.
    services->setMinimumBackgroundFetchInterval(download2MoviesNeedTimeToRequestDownloads()
                                                    ? services->minimumFetchInterval()
                                                    : BackgroundServices::FetchIntervalNever);
}

void OfflineCopies::startBackgroundFetchWithCompletionHandler(FetchHandler handler)
{
    QSLogInfo("background fetch - startBackgroundFetchWithCompletionHandler");
    // If there is nothing to do, the fetch interval is turned off and the handler gets NoData at
    // once, with no timer started.
    if (!download2MoviesNeedTimeToRequestDownloads()) {
        QSLogInfo("background fetch - nothing to download");
        updateBackgroundFetchStatus();
        if (handler)
            handler(BackgroundServices::FetchResult::NoData);
        return;
    }
    restartDownloads2();
    const QDateTime started = Clock::current().now();
    // A new fetch replaces a running timer, so only one tick loop runs at a time.
    if (backgroundFetchTimer_)
        backgroundFetchTimer_->invalidate();
    QPointer<OfflineCopies> self(this);
    backgroundFetchTimer_ = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(
        MovieController::BackgroundFetchTickSeconds,
        [self, started, handler] {
            if (!self)
                return;
            // Elapsed time from the fetch's start is compared with the limit in milliseconds. Once
            // the limit is passed the fetch stops, even if copies still want time.
            if (started.msecsTo(Clock::current().now()) > MovieController::BackgroundFetchLimitMs) {
                QSLogInfo("background fetch time has expired");
            } else if (self->download2MoviesNeedTimeToRequestDownloads()) {
                QSLogDebug("background fetch still needs time");
                // Returning without stopping leaves the timer in place to check again on its next
                // tick.
                return;
            } else {
                QSLogInfo("background fetch no more work required");
            }
            self->stopBackgroundFetchWithCompletionHandler(handler);
        },
        true);
}

void OfflineCopies::stopBackgroundFetchWithCompletionHandler(FetchHandler handler)
{
    // The timer is stopped and dropped before the handler is called, so there is no further tick
    // after completion.
    if (backgroundFetchTimer_) {
        backgroundFetchTimer_->invalidate();
        backgroundFetchTimer_.reset();
    }
    updateBackgroundFetchStatus();
    // Stopping reports NewData whether the fetch ran out of time or finished its work.
    if (handler)
        handler(BackgroundServices::FetchResult::NewData);
}

void OfflineCopies::goingToBackground()
{
    BackgroundServices *services = BackgroundServices::current();
    if (!services)
        return;
    updateBackgroundFetchStatus();
    // An older task is ended before the new decision, so at most one background task id is held.
    if (backgroundTask_ != BackgroundServices::InvalidTask) {
        services->endBackgroundTask(backgroundTask_);
        backgroundTask_ = BackgroundServices::InvalidTask;
    }
    if (!download2MoviesNeedTimeToRequestDownloads())
        return;
    QPointer<OfflineCopies> self(this);
    // The expiry handler may run off the main thread, so it moves its work there and checks both
    // this object and the services before touching the task id.
    backgroundTask_ = services->beginBackgroundTask(QStringLiteral("reelcastDownload2"), [self] {
        runOnMain([self] {
            BackgroundServices *current = BackgroundServices::current();
            if (!self || !current)
                return;
            self->updateBackgroundFetchStatus();
            current->endBackgroundTask(self->backgroundTask_);
            self->backgroundTask_ = BackgroundServices::InvalidTask;
        });
    });
}
