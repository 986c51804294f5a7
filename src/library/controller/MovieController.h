#pragma once

#include "foundation/QSOrderedMutableDictionary.h"
#include "library/downloads/BackgroundServices.h"
#include "library/downloads/DownloadManager2Delegate.h"
#include "library/downloads/MovieDownloads.h"
#include "library/controller/DirectoryWatcherDelegate.h"
#include "library/controller/IncomingMovies.h"
#include "library/controller/LocalMovieScanner.h"
#include "library/controller/MovieSections.h"
#include "library/controller/OfflineCopies.h"
#include "library/controller/StreamHistory.h"
#include "platform/Logger.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class DirectoryWatcher;
class DownloadMovie2;
class Movie;
class StreamMovie;

// The movie library as the screens see it: the movies of the local movie folder (rescanned when
// the folder changes), the current remote's movies and the local ones gathered into titled
// sections for the chosen filter, the tags, the internet-stream history, and files and addresses
// handed to the application. One instance, made on first use. Each job is a part of its own that
// the controller owns and forwards to: the folder scanning (LocalMovieScanner), the sections with
// their filters and tags (MovieSections), the stream history (StreamHistory), the files and
// addresses handed in (IncomingMovies) and the offline copies (OfflineCopies). Main thread only,
// except localMovies() and the copy lookups, which any thread may call (the scanner guards the
// list), and the rescan's folder listing, which runs on a queue of its own.
class MovieController final : public QObject,
                              public DirectoryWatcherDelegate,
                              public DownloadManager2Delegate,
                              public MovieDownloads
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using MovieList = QList<std::shared_ptr<Movie>>;
    enum Filter : int { FilterAll = 0, FilterRecent = 1, FilterLocal = 2, FilterTag = 3 };

    static inline const QString MoviesChangedNotification = QStringLiteral("QS_MoviesChanged");
    static inline const QString TypesChangedNotification = QStringLiteral("QS_MovieControllerTypesChanged");
    static inline const QString UntaggedMovieTag = QStringLiteral("QS_UntaggedMovieTag");
    static inline const QString ShowRecentsKey = QStringLiteral("QSShowRecents");
    static inline const QString DeleteMeDeletedKey = QStringLiteral("QSDeleteMeDeleted");
    static inline const QString StreamHistoryKey = QStringLiteral("QSNetworkStreamPreference2");
    static inline const QString InboxName = QStringLiteral("Inbox");
    static constexpr int MaxStreams = 50;
    static constexpr qint64 InboxMaxAgeSeconds = 3600;

    // Made on first call, on the main thread.
    static MovieController &sharedInstance();
    // The controller when it has been made, else null; never makes one (for the rescan's queue).
    static MovieController *instanceIfMade();
    // Waits for rescans under way, then drops the controller; the next sharedInstance() is made
    // afresh. Tests call it between cases; ProcessTeardown calls it before the program ends.
    static void resetForTesting();
    ~MovieController() override;

    // ---- the local movie folder
    // The application's documents folder: the local movies, and the on-device server's root.
    static QString localMovieFolder();
    // Whether the URL's path is of a movie file type (listed or unknown).
    static bool urlIsMovieType(const QUrl &url);
    // Removes entries of the incoming folder last changed more than an hour ago.
    static void emptyInbox();
    // The list, sorted by title; safe from any thread.
    MovieList localMovies() const;
    // One level of the folder through Movie::movieForPath; a missing folder is logged and adds
    // nothing. Runs on any thread.
    static void addLocalMoviesAtPath(const QString &folder, MovieList &movies);
    // Rescans the folder on the scanner's queue. Unless forced, a scan that finds as many
    // movies as listed changes nothing; otherwise the list is replaced on the main thread and
    // "QS_MoviesChanged" posted.
    void updateLocalMoviesForceUpdate(bool force);
    // Waits until the rescans asked for so far have finished on the queue (their results may
    // still be on their way to the main thread).
    void waitForRescans();
    void directoryDidChange(DirectoryWatcher *watcher) override;
    DirectoryWatcher *docWatcher() const { return scanner_.watcher(); }

    // ---- incoming files and addresses
    // Network stream schemes an address handed in may have.
    static const QStringList &streamSchemes();
    // A regular file is copied in (on a worker thread) and played; an address with a network
    // stream scheme is streamed; anything else is refused with an alert. Always true.
    bool handleIncomingURL(const QUrl &url);
    // Plays the address as a new internet stream in the libvlc player.
    void streamURL(const QUrl &url);
    // Plays the file in the libvlc player.
    void playURL(const QUrl &fileURL);
    // Copies the file into the local movie folder under a free name, then plays the copy. The
    // original is only read. A copy that cannot start or fails is reported in an alert.
    void copyURL(const QUrl &fileURL);
    // The progress rows of the copies under way.
    MovieList incomingCopyRows() const;

    // ---- sections
    // "Movies on this computer": the local section's title and the local pseudo-remote's name.
    static QString titleForLocalMovies();
    int movieTypesToShow() const { return sections_.movieTypesToShow(); }
    // Posts "QS_MovieControllerTypesChanged".
    void setMovieTypesToShow(int types);
    QString tagToShow() const { return sections_.tagToShow(); }
    // The tag of filter 3; "QS_UntaggedMovieTag" shows the movies without tags.
    void setTagToShow(const QString &tag) { sections_.setTagToShow(tag); }
    QString titleForVisibleMovies() const;
    bool tagsMeetDisplayRequirement(const QSet<QString> &tags) const;
    // Section title → MovieList (in a QVariant), in the order "Recent Movies", "Movies", the
    // local title, "Info", each present only under its rule.
    QSOrderedMutableDictionary moviesForMode(int filter);
    // The frozen sections while the list is locked, else those of the current filter.
    QSOrderedMutableDictionary moviesToShowArrangedBySection();
    // The movies of a section (empty when there is no such section).
    static MovieList moviesInSection(const QSOrderedMutableDictionary &sections, const QString &title);
    // Every movie of the sections of filter 0, each once.
    MovieList allMovies();
    // Locking freezes the current sections (edit mode, search); unlocking drops them.
    void setMovieListLocked(bool locked);
    bool movieListLocked() const { return sections_.movieListLocked(); }
    // The selected helper movies of the shown sections, and with includeLocal any selected
    // movie that can be selected.
    MovieList selectedMoviesIncludingLocal(bool includeLocal);
    // The tags seen so far (seeded with "Movies" and "TV Shows"), the shown movies' added,
    // sorted ignoring case.
    QStringList allTags();
    // Tag → number of movies (of filter 0) carrying it; untagged movies count under
    // "QS_UntaggedMovieTag".
    QHash<QString, int> countedTags();
    // The length of another listed movie with the same id (copies in progress aside); 0 when
    // none has one.
    double durationFromOtherMoviesForMovie(const std::shared_ptr<Movie> &movie);
    std::shared_ptr<Movie> deleteMeMovie() const { return sections_.deleteMeMovie(); }

    // ---- the internet-stream history (newest first, at most 50, in the synced store)
    QList<std::shared_ptr<StreamMovie>> previousStreams();
    // Moves the stream to the front (adding it when new), drops what is beyond the 50th, saves.
    void addStream(const std::shared_ptr<StreamMovie> &stream);
    // Removes every entry equal to the stream, then saves.
    void deleteStream(const std::shared_ptr<StreamMovie> &stream);
    void saveStreams();
    // Two public test streams, offered in debug mode.
    QList<std::shared_ptr<StreamMovie>> debugStreams() const;

    // ---- offline copies (the segment copies of helper movies)
    using FetchHandler = OfflineCopies::FetchHandler;
    static constexpr double BackgroundFetchTickSeconds = 2.0;
    static constexpr qint64 BackgroundFetchLimitMs = 20000;
    // Starts a copy of a helper movie; the folder watcher's rescan then revives and runs it.
    void downloadMovie(const std::shared_ptr<Movie> &movie) override;
    // Hands a finished file ("<copy folder>/<file>") to the listed copy whose folder holds it.
    // Called on the download manager's delegate queue.
    void segment(const QString &description, const URLError &error);
    void segmentCompleted(const QString &description, const URLError &error) override;
    // The listed copy whose state file is at path, or null.
    std::shared_ptr<DownloadMovie2> existingDownloadMovieForPath(const QString &path) const;
    // Every copy looks again at what it is missing.
    void updateAllDownloadQueues() override;
    void restartDownloads2();
    // The segment copies among the local movies, in list order; safe from any thread.
    QList<std::shared_ptr<DownloadMovie2>> download2MovieList() const;
    // Starts an unforced rescan, then answers whether a listed copy still has files to ask for.
    bool download2MoviesNeedTimeToRequestDownloads();
    // The platform's shortest fetch interval while a copy needs time, else none.
    void updateBackgroundFetchStatus();
    // A background fetch: copies restart, and the handler learns the result once none needs
    // time any more or 20 s have gone (checked every 2 s).
    void startBackgroundFetchWithCompletionHandler(FetchHandler handler);
    void stopBackgroundFetchWithCompletionHandler(FetchHandler handler);
    // On each will-resign-active: background time while copies need it.
    void goingToBackground();

private:
    MovieController();
    void postMoviesChanged();

    // First made, last gone: the other parts read the local movies.
    LocalMovieScanner scanner_;
    MovieSections sections_;
    StreamHistory streamHistory_;
    IncomingMovies incoming_;
    OfflineCopies offlineCopies_;
};

Q_DECLARE_METATYPE(MovieController::MovieList)
