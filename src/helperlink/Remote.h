#pragma once

#include "helperlink/HelperRequest.h"
#include "helperlink/RemoteMovieItem.h"
#include "helperlink/SavedRemote.h"
#include "platform/Logger.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class BonjourService;
class DirectoryPage;
class MovieListReply;
class Params;
class SerialQueue;

// One helper computer: where it answers, what it is called, whether it answers and accepts the
// stored password, its movie list and recent movies, the folder pages being browsed and cached
// stream information; and the helper's command interface. A found remote is attached to its
// Bonjour service, a saved one comes from the saved-remotes archive, and the local pseudo-remote
// (localListingOnly) never sends a request. Everything runs on the main thread except the
// recent-movies computation, which runs on the remote's own queue; the movie lists are read and
// replaced whole under a lock.
class Remote final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using MovieList = QList<std::shared_ptr<RemoteMovieItem>>;
    using Success = HelperRequest::Success;
    using Failure = HelperRequest::Failure;

    static inline const QString AuthChangedNotification = QStringLiteral("QS_RemoteAuthChanged");
    static inline const QString StatusChangedNotification = QStringLiteral("QS_RemoteStatusChanged");
    static inline const QString MoviesChangedNotification = QStringLiteral("QS_MoviesChanged");
    static inline const QString DirectoryChangedNotification = QStringLiteral("QS_DirectoryChanged");
    static inline const QString VideoQueuedNotification = QStringLiteral("QS_VideoQueued");
    static inline const QString GotMovieInfoNotification = QStringLiteral("QS_GotMovieInfo");
    static inline const QString GotServerInfoNotification = QStringLiteral("QS_GotServerInfo");
    static inline const QString RequestTypeKey = QStringLiteral("QSRequestType");
    static inline const QString DefaultPort = QStringLiteral("54340");
    static inline const QString ProbeResponse = QStringLiteral("This is the Reelcast");

    enum RequestType { RequestOther = 0, RequestMovieList = 1 };
    static constexpr int FailuresToDrop = 3;
    static constexpr int MaxRecentMovies = 7;

    Remote();
    ~Remote() override;

    // A saved remote from its archived form: host, name, key, marked saved.
    static std::shared_ptr<Remote> remoteWithSavedRemote(const SavedRemote &saved);
    // The archived form: the base address, the name (with its fallbacks) and the key.
    SavedRemote savedRemote();
    // Puts this remote's archived form into the saved-remotes archive (replacing the one with the
    // same key), writes it and posts "QS_RemoteSaved".
    void save();

    // ---- address and identity
    // "http://" is put in front of an address without a scheme (compared without case); nil
    // counts as a failure, then clears the address.
    void setHost(const QString &host);
    // The explicit address, the cached one, or the one made from the service's address and port.
    QString host();
    QString port() const;
    void setName(const QString &name) { name_ = name; }
    QString name() const;
    int version() const;
    QVariantMap helperInfo() const;
    QString user() const { return QStringLiteral("user"); }
    QString remoteId();
    void setService(BonjourService *service);
    BonjourService *service() const;
    void setIsSavedRemote(bool saved) { isSavedRemote_ = saved; }
    bool isSavedRemote() const { return isSavedRemote_; }
    void setLocalListingOnly(bool localOnly) { localListingOnly_ = localOnly; }
    bool localListingOnly() const { return localListingOnly_; }
    QString savedRemoteId() const { return savedRemoteId_; }
    void setSavedRemoteId(const QString &key) { savedRemoteId_ = key; }

    // ---- password
    // The stored digest for this remote, or null.
    QString password();
    // Stores the digest of the typed text (null removes it), then checks it with the helper.
    void setPassword(const QString &password);

    // ---- requests
    // GET of "<host>/<partialPath>" (the path carries its escaped query). Null when there is no
    // host (nothing runs). Without a failure closure, the default failure step is used. A null
    // password means the stored digest.
    HelperRequest *getJSONWithPartialPath(const QString &partialPath, int type, bool autostart,
                                          const QString &password, Success success, Failure failure);
    void startOperation(HelperRequest *request);
    void cancelRequestsOfTypes(const QList<int> &types);
    void defaultFailureWithOperation(HelperRequest *request);
    // Requests this remote started that have not finished.
    QList<HelperRequest *> operations() const;

    // ---- connection state
    void connected(bool connected, bool authed);
    void setConnected(bool connected);
    void setAuthed(bool authed);
    void setStatus(const QString &status);
    void updatePublicModeState(bool authorised);
    bool isConnected() const { return connected_; }
    bool everConnected() const { return everConnected_; }
    bool authed() const { return authed_; }
    QString status() const { return status_; }
    int publicModeState() const { return publicModeState_; }
    int failedConnections() const { return failedConnections_; }

    // ---- movie list
    void updateMovieList();
    void clearAndUpdateMovieList();
    void checkConnection();
    // The reply as the helper request gives it: a QJsonDocument (the list's own request asks for
    // one), or its variant form.
    void processMovieListJson(const QVariant &reply);
    MovieList remoteMovies() const;
    bool hasMovieList() const;
    std::shared_ptr<RemoteMovieItem> movieWithClientId(const QString &clientId) const;
    MovieList recentMovieDictionaries();
    MovieList recentMovies() const;
    void updateRecentsAndPostNotification();
    void postMoviesUpdatedNotification();
    QString lastMovieListEtag() const { return lastMovieListEtag_; }
    void addMovieToCopyQueue(const QString &clientId);
    void checkMovieToCopyQueue();
    QStringList moviesToCopy() const { return moviesToCopy_; }
    // Waits until queued recent-movies work is done (tests, shutdown).
    void waitForRecents();

    // ---- folders
    QString currentDir();
    QString deepestDir() const { return deepestDir_; }
    void setCurrentDir(const QString &path, bool notify);
    void setSpecialDirectory(const QString &name);
    void updateDirectories();
    void reloadBrowsingInfo();
    int directoryPagesCount() const { return int(pathList_.size()); }
    // -1 when the current folder is not a page.
    int pageOfCurrentDirectory() const;
    std::shared_ptr<DirectoryPage> directoryForPage(int index) const;
    QStringList pathList() const { return pathList_; }
    QString urlForPathBrowse(const QString &path) const;
    std::shared_ptr<QStringList> bookmarks();
    void saveBookmarks();

    // ---- jobs and files
    QString queueVideo(const QString &path, const QString &type, const QString &name,
                       const std::shared_ptr<Params> &additionalParams = nullptr);
    void getInfo(const QString &path);
    // Takes the helper's reply to getInfo (also called directly by the fuzz targets).
    void handleMovieInfo(const QVariant &reply);
    QVariantMap infoForMoviePath(const QString &path) const { return infoForMovies_.value(path).toMap(); }
    void renameMovie(const std::shared_ptr<RemoteMovieItem> &movie, const QString &name);
    void setTags(const QSet<QString> &tags, const std::shared_ptr<RemoteMovieItem> &movie);
    void setValue(const QVariant &value, const QString &key, const std::shared_ptr<RemoteMovieItem> &movie);
    void deleteRemoteMovieById(const std::shared_ptr<RemoteMovieItem> &movie);
    void updateServerInfo();

    // ---- password check
    void checkPassword();
    void logout();

    QString description() const;

private:
    void serviceIpChanged();
    // A request whose failure counts only while no newer password check or logout was sent.
    void sendPasswordCommand(const QString &partialPath);
    void removeMovieFromLists(const std::shared_ptr<RemoteMovieItem> &movie);
    void setRemoteMovies(const MovieList &movies);
    // Keeps the movies whose entry did not change, makes the others, and applies the sorted list.
    void applyMovieList(const MovieListReply &reply);
    // No list (as before the first one) and no ETag.
    void clearMovieList();
    void setRecentMovies(const MovieList &movies);
    static MovieList computeRecents(const MovieList &movies);
    HelperRequest *send(const QString &partialPath, int type, Success success, Failure failure);

    bool localListingOnly_ = false;
    bool connected_ = false;
    bool everConnected_ = false;
    bool isSavedRemote_ = false;
    bool authed_ = true;
    quint64 passwordCheckGeneration_ = 0;
    QString host_;
    bool hasMovieList_ = false;
    MovieList remoteMovies_;
    // Each listed movie with its entry's key and case-folded title, in the list's order, so that
    // the next reply keeps the movies whose entry did not change. Main thread.
    struct ListedMovie
    {
        std::shared_ptr<RemoteMovieItem> movie;
        QByteArray key;
        QString foldedTitle;
    };
    QList<ListedMovie> listedMovies_;
    QString status_;
    QString name_;
    QPointer<BonjourService> service_;
    int publicModeState_ = 0;
    QVariantMap infoForMovies_;
    MovieList recentMovies_;
    bool recentsComputed_ = false;
    QString cachedHost_;
    QString savedRemoteId_;
    QStringList moviesToCopy_;
    QString deepestDir_;
    QString currentDir_;
    QMap<QString, std::shared_ptr<DirectoryPage>> directories_;
    QStringList pathList_;
    QList<QPointer<HelperRequest>> operations_;
    int failedConnections_ = 0;
    QString lastMovieListEtag_;
    mutable QMutex listsLock_;
    std::unique_ptr<SerialQueue> updateRecentsInBackgroundQueue_;
};
