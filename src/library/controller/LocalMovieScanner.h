#pragma once

#include "platform/Guarded.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class DirectoryWatcher;
class DirectoryWatcherDelegate;
class Movie;
class SerialQueue;

// The movies of a folder, sorted by title: the folder is watched, and each rescan lists it on a
// queue of its own, then replaces the list on the main thread. Made, driven and destroyed on
// the main thread. The list and what the newest scan found are what other threads read (the
// rescan's queue, the download manager's delegate queue), so they alone sit behind one guard; the
// rest is the main thread's. A QObject so that a list on its way to the main thread can tell
// whether the scanner is still there.
class LocalMovieScanner final : public QObject
{
public:
    using MovieList = QList<std::shared_ptr<Movie>>;

    // listChanged runs on the main thread each time a rescan has replaced the list.
    explicit LocalMovieScanner(std::function<void()> listChanged);
    // Waits for the rescans under way; none calls back afterwards.
    ~LocalMovieScanner() override;

    // Makes the folder when missing and watches it for the delegate.
    void startWatching(const QString &folder, DirectoryWatcherDelegate *delegate);
    DirectoryWatcher *watcher() const { return watcher_.get(); }

    // The list, sorted by title; safe from any thread.
    MovieList movies() const;
    // The list and what the newest scan found, which may still be on its way to the main thread:
    // a scan that runs before the previous one's list arrived must find the objects that scan
    // made, or one copy would get two live objects. Safe from any thread.
    MovieList moviesAndNewestFound() const;
    // Lists the folder on the queue. Unless forced, a scan that finds as many movies as listed
    // changes nothing.
    void rescan(const QString &folder, bool force);
    // Waits until the rescans asked for so far have finished on the queue (their results may
    // still be on their way to the main thread).
    void waitForRescans();

    // One level of the folder through Movie::movieForPath; a missing folder is logged and adds
    // nothing. Runs on any thread.
    static void addMoviesAtPath(const QString &folder, MovieList &movies);
    // Natural order of titles, as people expect it.
    static void sortByTitle(MovieList &movies);

private:
    void setMovies(const MovieList &movies);

    const std::function<void()> listChanged_;
    struct Lists
    {
        MovieList movies;
        MovieList newestFound;
    };
    Guarded<Lists> lists_;
    std::unique_ptr<DirectoryWatcher> watcher_;
    // Last, so that it goes first: rescans still running read the list.
    std::unique_ptr<SerialQueue> queue_;
};
