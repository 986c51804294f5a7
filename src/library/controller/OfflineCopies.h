#pragma once

#include "library/downloads/BackgroundServices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class DownloadMovie2;
class Movie;
class NSTimerQSBlockTimer;
struct URLError;

// The movie controller's part in the segment copies of helper movies: starting one, handing the
// download manager's finished files to the copy they belong to, and asking for background time
// and fetches while copies still have files to ask for. The copies are the segment copies among
// the local movies. Made and driven on the main thread; the lookups (download2MovieList,
// existingDownloadMovieForPath, segment) also run on the download manager's delegate queue and
// the rescan's queue, and read nothing but the local movies, which their source guards. A
// QObject so that a background task's end queued for the main thread can tell whether it is
// still there.
class OfflineCopies final : public QObject
{
public:
    using MovieList = QList<std::shared_ptr<Movie>>;
    using FetchHandler = std::function<void(BackgroundServices::FetchResult)>;

    // localMovies may be read from any thread, and so may knownMovies: the local movies and those a
    // rescan found that have not reached the list yet; rescan(force) rescans the local movie folder.
    OfflineCopies(std::function<MovieList()> localMovies, std::function<MovieList()> knownMovies,
                  std::function<void(bool)> rescan);
    ~OfflineCopies() override;

    void downloadMovie(const std::shared_ptr<Movie> &movie);
    void segment(const QString &description, const URLError &error);
    std::shared_ptr<DownloadMovie2> existingDownloadMovieForPath(const QString &path) const;
    void updateAllDownloadQueues();
    void restartDownloads2();
    QList<std::shared_ptr<DownloadMovie2>> download2MovieList() const;
    bool download2MoviesNeedTimeToRequestDownloads();
    void updateBackgroundFetchStatus();
    void startBackgroundFetchWithCompletionHandler(FetchHandler handler);
    void stopBackgroundFetchWithCompletionHandler(FetchHandler handler);
    void goingToBackground();

private:
    const std::function<MovieList()> localMovies_;
    const std::function<MovieList()> knownMovies_;
    const std::function<void(bool)> rescan_;
    std::shared_ptr<NSTimerQSBlockTimer> backgroundFetchTimer_;
    BackgroundServices::TaskId backgroundTask_ = BackgroundServices::InvalidTask;
};
