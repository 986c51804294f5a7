#pragma once

#include "helperlink/RemoteMovieItem.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class MovieListReply;
class Remote;
class SerialQueue;

// A remote's movie list as its helper last gave it, with the ETag of that reply, the recent
// movies drawn from it and the movies waiting to be copied to this device once they are ready.
// Notifications go out with the remote as their object. Main thread only, except the recent
// movies: they are computed on the list's own queue, so they and their computed mark are one
// struct behind one guard.
class RemoteMovieList
{
public:
    using MovieList = QList<std::shared_ptr<RemoteMovieItem>>;

    explicit RemoteMovieList(Remote &remote);
    // Waits for queued recent-movies work.
    ~RemoteMovieList();

    void updateMovieList();
    void clearAndUpdateMovieList();
    void checkConnection();
    // The reply as the helper request gives it: a MovieListReply read off the main thread, a
    // QJsonDocument or its variant form.
    void processMovieListJson(const QVariant &reply);
    MovieList remoteMovies() const { return movies_; }
    bool hasMovieList() const { return hasMovieList_; }
    std::shared_ptr<RemoteMovieItem> movieWithClientId(const QString &clientId) const;
    MovieList recentMovieDictionaries();
    MovieList recentMovies() const;
    void updateRecentsAndPostNotification();
    void postMoviesUpdatedNotification();
    QString lastMovieListEtag() const { return lastMovieListEtag_; }
    void addMovieToCopyQueue(const QString &clientId);
    void checkMovieToCopyQueue();
    QStringList moviesToCopy() const { return moviesToCopy_; }
    void waitForRecents();
    // Takes a renamed or deleted movie out of the list and the recents at once.
    void removeMovie(const std::shared_ptr<RemoteMovieItem> &movie);
    // No list (as before the first one) and no ETag.
    void clearMovieList();

    static constexpr int MaxRecentMovies = 7;

private:
    // Keeps the movies whose entry did not change, makes the others, and applies the sorted list.
    void applyMovieList(const MovieListReply &reply);
    void setRecentMovies(const MovieList &movies);
    static MovieList computeRecents(const MovieList &movies);

    Remote &remote_;
    bool hasMovieList_ = false;
    MovieList movies_;
    // Each listed movie with its entry's key and case-folded title, in the list's order, so that
    // the next reply keeps the movies whose entry did not change.
    struct ListedMovie
    {
        std::shared_ptr<RemoteMovieItem> movie;
        QByteArray key;
        QString foldedTitle;
    };
    QList<ListedMovie> listedMovies_;
    QString lastMovieListEtag_;
    QStringList moviesToCopy_;

    // Written by the recents queue, read on the main thread.
    struct Recents
    {
        MovieList movies;
        bool computed = false;
    };
    mutable QMutex recentsLock_;
    Recents recents_;
    std::unique_ptr<SerialQueue> updateRecentsInBackgroundQueue_;
};
