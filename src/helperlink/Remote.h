#pragma once

#include "helperlink/HelperRequest.h"
#include "helperlink/RemoteConnection.h"
#include "helperlink/RemoteFolders.h"
#include "helperlink/RemoteJobCommands.h"
#include "helperlink/RemoteMovieInfo.h"
#include "helperlink/RemoteMovieItem.h"
#include "helperlink/RemoteMovieList.h"
#include "helperlink/RemoteOperations.h"
#include "helperlink/SavedRemote.h"
#include "platform/Logger.h"

#include <QList>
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
class Params;

// One helper computer: where it answers and what it is called, and the requests sent to its
// command interface, kept here; the rest is handed to small parts it owns: whether the helper
// answers and accepts the stored password (RemoteConnection), its movie list with recent movies
// and copy queue (RemoteMovieList), the folder pages being browsed with bookmarks
// (RemoteFolders), the requests in flight (RemoteOperations), cached stream information
// (RemoteMovieInfo) and the commands about jobs and files (RemoteJobCommands). A found
// remote is attached to its Bonjour service, a saved one comes from the saved-remotes archive,
// and the local pseudo-remote (localListingOnly) never sends a request. Main thread only; the
// movie list computes its recent movies on its own queue (see RemoteMovieList).
class Remote final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using MovieList = RemoteMovieList::MovieList;
    using Success = HelperRequest::Success;
    using Failure = HelperRequest::Failure;
    using PasswordChecked = RemoteConnection::PasswordChecked;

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

    // A connection check asks for the movie list too but applies nothing: it has a tag of its own,
    // so that a refresh never takes it for a list on its way (and waits for a list that never
    // comes).
    enum RequestType { RequestOther = 0, RequestMovieList = 1, RequestConnectionCheck = 2 };
    static constexpr int FailuresToDrop = 3;
    static constexpr int MaxRecentMovies = RemoteMovieList::MaxRecentMovies;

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
    // Stores the digest of the typed text (null removes it), then checks it with the helper;
    // checked hears how that check ended.
    void setPassword(const QString &password, PasswordChecked checked = {});

    // ---- requests
    // GET of "<host>/<partialPath>" (the path carries its escaped query). Null when there is no
    // host (nothing runs). Without a failure closure, the default failure step is used. A null
    // password means the stored digest.
    HelperRequest *getJSONWithPartialPath(const QString &partialPath, int type, bool autostart,
                                          const QString &password, Success success, Failure failure);
    void startOperation(HelperRequest *request);
    void cancelRequestsOfTypes(const QList<int> &types) { operations_.cancelRequestsOfTypes(types); }
    void defaultFailureWithOperation(HelperRequest *request) { connection_.defaultFailureWithOperation(request); }
    // Requests this remote started that have not finished.
    QList<HelperRequest *> operations() const { return operations_.operations(); }

    // ---- connection state
    void connected(bool connected, bool authed) { connection_.connected(connected, authed); }
    void setConnected(bool connected) { connection_.setConnected(connected); }
    void setAuthed(bool authed) { connection_.setAuthed(authed); }
    void setStatus(const QString &status) { connection_.setStatus(status); }
    void updatePublicModeState(bool authorised) { connection_.updatePublicModeState(authorised); }
    bool isConnected() const { return connection_.isConnected(); }
    bool everConnected() const { return connection_.everConnected(); }
    bool authed() const { return connection_.authed(); }
    QString status() const { return connection_.status(); }
    int publicModeState() const { return connection_.publicModeState(); }
    int failedConnections() const { return connection_.failedConnections(); }

    // ---- movie list
    void updateMovieList() { movieList_.updateMovieList(); }
    void clearAndUpdateMovieList() { movieList_.clearAndUpdateMovieList(); }
    void checkConnection() { movieList_.checkConnection(); }
    // The reply as the helper request gives it: the list read off the main thread (the list's own
    // request asks for that), a QJsonDocument, or its variant form.
    void processMovieListJson(const QVariant &reply) { movieList_.processMovieListJson(reply); }
    MovieList remoteMovies() const { return movieList_.remoteMovies(); }
    bool hasMovieList() const { return movieList_.hasMovieList(); }
    std::shared_ptr<RemoteMovieItem> movieWithClientId(const QString &clientId) const
    {
        return movieList_.movieWithClientId(clientId);
    }
    MovieList recentMovieDictionaries() { return movieList_.recentMovieDictionaries(); }
    MovieList recentMovies() const { return movieList_.recentMovies(); }
    void updateRecentsAndPostNotification() { movieList_.updateRecentsAndPostNotification(); }
    void postMoviesUpdatedNotification() { movieList_.postMoviesUpdatedNotification(); }
    QString lastMovieListEtag() const { return movieList_.lastMovieListEtag(); }
    void addMovieToCopyQueue(const QString &clientId) { movieList_.addMovieToCopyQueue(clientId); }
    void checkMovieToCopyQueue() { movieList_.checkMovieToCopyQueue(); }
    QStringList moviesToCopy() const { return movieList_.moviesToCopy(); }
    // Waits until queued recent-movies work is done (tests, shutdown).
    void waitForRecents() { movieList_.waitForRecents(); }

    // ---- folders
    QString currentDir() { return folders_.currentDir(); }
    QString deepestDir() const { return folders_.deepestDir(); }
    void setCurrentDir(const QString &path, bool notify) { folders_.setCurrentDir(path, notify); }
    void setSpecialDirectory(const QString &name) { folders_.setSpecialDirectory(name); }
    void updateDirectories() { folders_.updateDirectories(); }
    void reloadBrowsingInfo() { folders_.reloadBrowsingInfo(); }
    int directoryPagesCount() const { return folders_.directoryPagesCount(); }
    // -1 when the current folder is not a page.
    int pageOfCurrentDirectory() const { return folders_.pageOfCurrentDirectory(); }
    std::shared_ptr<DirectoryPage> directoryForPage(int index) const { return folders_.directoryForPage(index); }
    QStringList pathList() const { return folders_.pathList(); }
    QString urlForPathBrowse(const QString &path) const { return RemoteFolders::urlForPathBrowse(path); }
    std::shared_ptr<QStringList> bookmarks() { return folders_.bookmarks(); }
    void saveBookmarks() { folders_.saveBookmarks(); }

    // ---- jobs and files
    QString queueVideo(const QString &path, const QString &type, const QString &name,
                       const std::shared_ptr<Params> &additionalParams = nullptr)
    {
        return jobCommands_.queueVideo(path, type, name, additionalParams);
    }
    void getInfo(const QString &path) { jobCommands_.getInfo(path); }
    // Takes the helper's reply to getInfo (also called directly by the fuzz targets).
    void handleMovieInfo(const QVariant &reply);
    QVariantMap infoForMoviePath(const QString &path) const { return movieInfo_.infoForMoviePath(path); }
    void renameMovie(const std::shared_ptr<RemoteMovieItem> &movie, const QString &name)
    {
        jobCommands_.renameMovie(movie, name);
    }
    void setTags(const QSet<QString> &tags, const std::shared_ptr<RemoteMovieItem> &movie)
    {
        jobCommands_.setTags(tags, movie);
    }
    void setValue(const QVariant &value, const QString &key, const std::shared_ptr<RemoteMovieItem> &movie)
    {
        jobCommands_.setValue(value, key, movie);
    }
    void deleteRemoteMovieById(const std::shared_ptr<RemoteMovieItem> &movie)
    {
        jobCommands_.deleteRemoteMovieById(movie);
    }
    void updateServerInfo() { jobCommands_.updateServerInfo(); }

    // ---- password check
    void checkPassword(PasswordChecked checked = {}) { connection_.checkPassword(std::move(checked)); }
    void logout() { connection_.logout(); }

    QString description() const;

private:
    void serviceIpChanged();

    bool localListingOnly_ = false;
    bool isSavedRemote_ = false;
    QString host_;
    QString cachedHost_;
    QString name_;
    QPointer<BonjourService> service_;
    QString savedRemoteId_;
    RemoteOperations operations_;
    RemoteConnection connection_;
    RemoteMovieList movieList_;
    RemoteFolders folders_;
    RemoteMovieInfo movieInfo_;
    RemoteJobCommands jobCommands_;
};
