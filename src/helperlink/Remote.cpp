#include "helperlink/Remote.h"

#include "foundation/AnalyticsReporter.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringQS.h"
#include "foundation/NSStringWinFile.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSJson.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/DirectoryFactory.h"
#include "helperlink/DirectoryPage.h"
#include "helperlink/MovieListReply.h"
#include "helperlink/Params.h"
#include "helperlink/RemoteMovieFactory.h"
#include "platform/SerialQueue.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <algorithm>

QS_DEFINE_LOGGING(Remote, 31)

namespace {

const QString ShowRecentsKey = QStringLiteral("QSShowRecents");

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The order of "track" values: numbers as numbers, anything else as text.
bool trackLess(const QVariant &a, const QVariant &b)
{
    const QVariant ta = a.toMap().value(QStringLiteral("track"));
    const QVariant tb = b.toMap().value(QStringLiteral("track"));
    if (isNumber(ta) && isNumber(tb))
        return ta.toDouble() < tb.toDouble();
    return ta.toString() < tb.toString();
}

} // namespace

Remote::Remote()
    : updateRecentsInBackgroundQueue_(std::make_unique<SerialQueue>())
{
    NSNotificationCenterQS::addObserver(this, BonjourService::HostChangedNotification,
                                        [this](const Notification &notification) {
                                            if (service_ && notification.object == service_)
                                                serviceIpChanged();
                                        });
}

Remote::~Remote()
{
    waitForRecents();
    NSNotificationCenterQS::removeObserver(this);
}

std::shared_ptr<Remote> Remote::remoteWithSavedRemote(const SavedRemote &saved)
{
    auto remote = std::make_shared<Remote>();
    remote->setHost(saved.host);
    remote->setName(saved.name);
    remote->savedRemoteId_ = saved.savedRemotePasswordKey;
    remote->isSavedRemote_ = true;
    return remote;
}

SavedRemote Remote::savedRemote()
{
    if (isSavedRemote_)
        remoteId(); // makes the key on first use
    return SavedRemote{host(), name(), savedRemoteId_};
}

void Remote::save()
{
    SavedRemotes *archive = CentralAccessFactory::sharedFactory().savedRemotes();
    const SavedRemote mine = savedRemote();
    QList<SavedRemote> remotes = archive->remotes();
    bool replaced = false;
    for (SavedRemote &remote : remotes) {
        if (!mine.savedRemotePasswordKey.isEmpty() && remote.savedRemotePasswordKey == mine.savedRemotePasswordKey) {
            remote = mine;
            replaced = true;
        }
    }
    if (!replaced)
        remotes.append(mine);
    archive->setRemotes(remotes);
    archive->save();
    NSNotificationCenterQS::postNotificationName(SavedRemotes::RemoteSavedNotification, this);
}

// ---- address and identity

void Remote::setHost(const QString &host)
{
    if (host.isNull()) {
        setConnected(false);
        host_ = QString();
        return;
    }
    // The scheme is compared without case: "HTTP://x" is an address already.
    host_ = host.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ? host : QStringLiteral("http://") + host;
}

QString Remote::host()
{
    if (!host_.isNull())
        return host_;
    if (!cachedHost_.isEmpty())
        return cachedHost_;
    if (!service_)
        return {};
    const QString ip = service_->ipV4Address();
    const QString servicePort = port();
    if (ip.isEmpty() || servicePort.isEmpty())
        return {};
    cachedHost_ = QStringLiteral("http://") + ip + QLatin1Char(':') + servicePort;
    return cachedHost_;
}

QString Remote::port() const
{
    const QString txt = service_ ? service_->txtRecordStringForKey(QStringLiteral("http")) : QString();
    return txt.isEmpty() ? DefaultPort : txt;
}

QString Remote::name() const
{
    QString chosen = name_;
    if (chosen.isNull() && service_)
        chosen = service_->name();
    return chosen.isEmpty() ? QStringLiteral("Unnamed computer") : chosen;
}

int Remote::version() const
{
    if (isSavedRemote_ || !service_)
        return 4;
    const QString txt = service_->txtRecordStringForKey(QStringLiteral("version"));
    return txt.isEmpty() ? 4 : txt.toInt();
}

QVariantMap Remote::helperInfo() const
{
    QVariantMap info;
    const QString helperVersion = service_ ? service_->txtRecordStringForKey(QStringLiteral("helperVersion")) : QString();
    info.insert(QStringLiteral("Helper Version"), helperVersion.isEmpty() ? QStringLiteral("unknown") : helperVersion);
    const QString platform = service_ ? service_->txtRecordStringForKey(QStringLiteral("platform")) : QString();
    if (!platform.isEmpty())
        info.insert(QStringLiteral("Platform"), platform);
    return info;
}

QString Remote::remoteId()
{
    if (isSavedRemote_) {
        if (savedRemoteId_.isEmpty())
            savedRemoteId_ = NSStringQS::randomString(10);
        return QStringLiteral("saved-") + savedRemoteId_;
    }
    return QStringLiteral("found-") + (service_ ? service_->name() : QString());
}

void Remote::setService(BonjourService *service)
{
    service_ = service;
    cachedHost_ = QString();
}

BonjourService *Remote::service() const
{
    return service_;
}

void Remote::serviceIpChanged()
{
    QSLogDebug("service address changed for %@", name());
    cachedHost_ = QString();
}

// ---- password

QString Remote::password()
{
    return CentralAccessFactory::sharedFactory().passwordForKey(remoteId());
}

void Remote::setPassword(const QString &password)
{
    CentralAccessFactory::sharedFactory().setPassword(password, remoteId());
    checkPassword();
}

// ---- requests

HelperRequest *Remote::getJSONWithPartialPath(const QString &partialPath, int type, bool autostart,
                                              const QString &password, Success success, Failure failure)
{
    const QString base = host();
    if (base.isEmpty()) {
        QSLogError("no host for request: %@", partialPath);
        return nullptr;
    }
    QPointer<Remote> self(this);
    if (!failure) {
        failure = [self](HelperRequest *request) {
            if (self)
                self->defaultFailureWithOperation(request);
        };
    }
    Success wrapped = [self, success = std::move(success)](HelperRequest *request, const QVariant &reply) {
        if (!self)
            return;
        self->connected(true, true);
        self->updatePublicModeState(true);
        if (success)
            success(request, reply);
    };
    const QString credential = password.isNull() ? this->password() : password;
    auto *request = new HelperRequest(QUrl(base + QLatin1Char('/') + partialPath), credential, type,
                                      std::move(wrapped), std::move(failure));
    request->setParent(this);
    operations_.append(request);
    connect(request, &HelperRequest::done, this, [this](HelperRequest *finished) { operations_.removeAll(finished); });
    if (autostart)
        startOperation(request);
    return request;
}

void Remote::startOperation(HelperRequest *request)
{
    if (request)
        request->start();
}

QList<HelperRequest *> Remote::operations() const
{
    QList<HelperRequest *> result;
    for (const auto &operation : operations_) {
        if (operation && !operation->isFinished())
            result.append(operation);
    }
    return result;
}

void Remote::cancelRequestsOfTypes(const QList<int> &types)
{
    for (HelperRequest *operation : operations()) {
        for (int type : types) {
            if (operation->type() == type) {
                QSLogInfo("cancel operation type %@ : %@", type, operation->description());
                operation->cancel();
                break;
            }
            QSLogDebug("Don't cancel type %@ : %@", type, operation->description());
        }
    }
}

void Remote::defaultFailureWithOperation(HelperRequest *request)
{
    if (request->isCancelled()) {
        // Replaced by a newer request (or dropped on purpose): the helper did not fail.
        QSLogInfo("cancelled operation: %@", request->description());
        return;
    }
    if (request->httpStatus() == 401) {
        connected(true, false);
        updatePublicModeState(false);
    } else {
        connected(false, false);
    }
    QSLogError("failed operation: %@", request->description());
}

HelperRequest *Remote::send(const QString &partialPath, int type, Success success, Failure failure)
{
    return getJSONWithPartialPath(partialPath, type, true, QString(), std::move(success), std::move(failure));
}

// ---- connection state

void Remote::connected(bool isConnected, bool isAuthed)
{
    setConnected(isConnected);
    if (isConnected) {
        everConnected_ = true;
        if (isAuthed) {
            setAuthed(true);
            setStatus(tr("Connected"));
        } else {
            setAuthed(false);
            setStatus(password().isEmpty() ? tr("Please enter your password")
                                           : tr("Incorrect password, please try again"));
        }
        return;
    }
    if (service_)
        service_->testAllAddressesWithUrl(QStringLiteral("http://%@:") + port() + QStringLiteral("/t"), ProbeResponse);
}

void Remote::setConnected(bool isConnected)
{
    if (isConnected == connected_)
        return;
    const bool was = connected_;
    if (isConnected) {
        failedConnections_ = 0;
        connected_ = true;
    } else {
        failedConnections_ += 1;
        if (failedConnections_ >= FailuresToDrop) {
            connected_ = false;
            clearMovieList();
            updateRecentsAndPostNotification();
        }
    }
    if (connected_ != was)
        NSNotificationCenterQS::postNotificationName(StatusChangedNotification, this);
}

void Remote::setAuthed(bool isAuthed)
{
    authed_ = isAuthed;
    NSNotificationCenterQS::postNotificationName(AuthChangedNotification, this);
}

void Remote::setStatus(const QString &status)
{
    if (status == status_ && status.isNull() == status_.isNull())
        return;
    status_ = status;
    NSNotificationCenterQS::postNotificationName(StatusChangedNotification, this);
}

void Remote::updatePublicModeState(bool authorised)
{
    const QString mode = service_ ? service_->txtRecordStringForKey(QStringLiteral("publicMode")) : QString();
    if (mode.isNull()) {
        publicModeState_ = 0;
        QSLogError("QS_publicModeUndetermined - either remote is unresolved, or not supporting public mode");
    } else if (mode == QLatin1String("1")) {
        publicModeState_ = authorised ? 3 : 2;
    } else {
        publicModeState_ = 1;
    }
}

// ---- movie list

void Remote::updateMovieList()
{
    if (localListingOnly_)
        return;
    cancelRequestsOfTypes({RequestMovieList});
    QPointer<Remote> self(this);
    HelperRequest *request = send(
        QStringLiteral("secure?command=movies"), RequestMovieList,
        [self](HelperRequest *finished, const QVariant &reply) {
            if (!self)
                return;
            const QString etag = QString::fromLatin1(finished->responseHeader("etag"));
            if (!etag.isEmpty() && etag == self->lastMovieListEtag_)
                return;
            self->processMovieListJson(reply);
            self->lastMovieListEtag_ = etag.isEmpty() ? QString() : etag;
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

void Remote::clearAndUpdateMovieList()
{
    clearMovieList();
    updateRecentsAndPostNotification();
    updateMovieList();
}

void Remote::checkConnection()
{
    if (localListingOnly_)
        return;
    QSLogInfo("%@ checkConnection", name());
    send(QStringLiteral("secure?command=movies"), RequestMovieList, {}, {});
}

void Remote::processMovieListJson(const QVariant &reply)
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

void Remote::applyMovieList(const MovieListReply &reply)
{
    // A job whose entry is unchanged keeps its movie: only new and changed entries are made.
    QMultiHash<QByteArray, qsizetype> previous;
    previous.reserve(listedMovies_.size());
    for (qsizetype i = 0; i < listedMovies_.size(); ++i)
        previous.insert(listedMovies_[i].key, i);
    QList<ListedMovie> listed;
    listed.reserve(reply.entries().size());
    for (const MovieListReply::Entry &entry : reply.entries()) {
        if (const auto kept = previous.find(entry.key); kept != previous.end()) {
            listed.append(listedMovies_[*kept]);
            previous.erase(kept);
            continue;
        }
        if (auto movie = RemoteMovieFactory::makeMovie(*this, entry.entry)) {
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

    const MovieList current = remoteMovies();
    if (hasMovieList() && current.size() == movies.size()) {
        bool same = true;
        for (qsizetype i = 0; same && i < movies.size(); ++i)
            same = movies[i] == current[i] || movies[i]->isEqualTo(*current[i]);
        if (same)
            return;
    }
    listedMovies_ = std::move(listed);
    setRemoteMovies(movies);
    checkMovieToCopyQueue();
    updateRecentsAndPostNotification();
}

Remote::MovieList Remote::remoteMovies() const
{
    QMutexLocker locker(&listsLock_);
    return remoteMovies_;
}

bool Remote::hasMovieList() const
{
    QMutexLocker locker(&listsLock_);
    return hasMovieList_;
}

void Remote::setRemoteMovies(const MovieList &movies)
{
    QMutexLocker locker(&listsLock_);
    remoteMovies_ = movies;
    hasMovieList_ = true;
}

void Remote::clearMovieList()
{
    {
        QMutexLocker locker(&listsLock_);
        remoteMovies_.clear();
        hasMovieList_ = false;
    }
    listedMovies_.clear();
    lastMovieListEtag_ = QString();
}

Remote::MovieList Remote::recentMovies() const
{
    QMutexLocker locker(&listsLock_);
    return recentMovies_;
}

void Remote::setRecentMovies(const MovieList &movies)
{
    QMutexLocker locker(&listsLock_);
    recentMovies_ = movies;
    recentsComputed_ = true;
}

std::shared_ptr<RemoteMovieItem> Remote::movieWithClientId(const QString &clientId) const
{
    if (clientId.isEmpty())
        return nullptr;
    for (const auto &movie : remoteMovies()) {
        if (movie->clientId() == clientId)
            return movie;
    }
    return nullptr;
}

Remote::MovieList Remote::recentMovieDictionaries()
{
    bool computed;
    {
        QMutexLocker locker(&listsLock_);
        computed = recentsComputed_;
    }
    if (!computed)
        setRecentMovies(computeRecents(remoteMovies()));
    return recentMovies();
}

Remote::MovieList Remote::computeRecents(const MovieList &movies)
{
    MovieList rest = movies;
    MovieList result;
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

void Remote::updateRecentsAndPostNotification()
{
    if (!QSCloudDefaults::boolForKey(ShowRecentsKey)) {
        postMoviesUpdatedNotification();
        return;
    }
    // The copy is taken here, on the main thread, so that in-place removals cannot overlap it.
    const MovieList movies = remoteMovies();
    updateRecentsInBackgroundQueue_->async([this, movies] {
        setRecentMovies(computeRecents(movies));
        postMoviesUpdatedNotification();
    });
}

void Remote::postMoviesUpdatedNotification()
{
    NSNotificationCenterQS::postNotificationName(MoviesChangedNotification, this);
}

void Remote::waitForRecents()
{
    updateRecentsInBackgroundQueue_->waitForDone();
}

void Remote::addMovieToCopyQueue(const QString &clientId)
{
    moviesToCopy_.append(clientId);
}

void Remote::checkMovieToCopyQueue()
{
    if (moviesToCopy_.isEmpty())
        return;
    for (const auto &movie : remoteMovies()) {
        for (const QString &clientId : std::as_const(moviesToCopy_)) {
            const int status = movie->status();
            if (clientId == movie->clientId() && (status == 3 || status == 4)) {
                moviesToCopy_.removeOne(clientId);
                movie->startCopyToDevice();
                break;
            }
        }
    }
}

void Remote::removeMovieFromLists(const std::shared_ptr<RemoteMovieItem> &movie)
{
    if (!movie)
        return;
    auto matches = [&movie](const std::shared_ptr<RemoteMovieItem> &item) {
        return item == movie || item->isEqualTo(*movie);
    };
    {
        QMutexLocker locker(&listsLock_);
        remoteMovies_.removeIf(matches);
        recentMovies_.removeIf(matches);
    }
    listedMovies_.removeIf([&matches](const ListedMovie &listed) { return matches(listed.movie); });
    // The local list no longer matches the tag: the next list must be applied, so that a job the
    // helper still holds comes back.
    lastMovieListEtag_ = QString();
}

// ---- folders

QString Remote::currentDir()
{
    if (currentDir_.isNull()) {
        const QString stored = CentralAccessFactory::sharedFactory().savedRemotes()->currentDirForId(remoteId());
        QSLogDebug("new current dir : %@", stored);
        if (!stored.isNull())
            setCurrentDir(stored, false);
    }
    return currentDir_;
}

void Remote::setCurrentDir(const QString &path, bool notify)
{
    QSLogDebug("set dir: %@", path);
    if (path.isNull())
        return;
    QString folder = path;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    currentDir_ = folder;
    CentralAccessFactory::sharedFactory().savedRemotes()->setCurrentDir(folder, remoteId());
    const bool below = deepestDir_.startsWith(folder) && deepestDir_.mid(folder.size()).startsWith(QLatin1Char('/'));
    if (!below)
        deepestDir_ = folder;
    updateDirectories();
    if (notify)
        NSNotificationCenterQS::postNotificationName(DirectoryChangedNotification, this);
}

void Remote::updateDirectories()
{
    QStringList pages;
    QMap<QString, std::shared_ptr<DirectoryPage>> directories;
    QString path = deepestDir_;
    while (!path.isEmpty()) {
        pages.prepend(path);
        std::shared_ptr<DirectoryPage> page = directories_.value(path);
        if (!page) {
            page = DirectoryFactory::makePage(*this, path);
            if (page)
                page->startBrowse();
        }
        directories.insert(path, page);
        const QString parent = NSStringWinFile::winStringByDeletingLastPathComponent(path);
        if (parent == path)
            break;
        path = parent;
    }
    pathList_ = pages;
    directories_ = directories;
}

void Remote::reloadBrowsingInfo()
{
    directories_.clear();
    updateDirectories();
    NSNotificationCenterQS::postNotificationName(DirectoryChangedNotification, this);
}

void Remote::setSpecialDirectory(const QString &name)
{
    QPointer<Remote> self(this);
    send(
        QStringLiteral("secure?command=getpath&dir=") + NSStringQS::fullyEscapedStringForUrl(name), RequestOther,
        [self](HelperRequest *, const QVariant &reply) {
            if (!self)
                return;
            const QVariant root = reply.toMap().value(QStringLiteral("root"));
            if (root.isValid())
                self->setCurrentDir(root.toString(), true);
        },
        [](HelperRequest *request) {
            QSLogError("unable to get special dir: %@", request->description());
        });
}

int Remote::pageOfCurrentDirectory() const
{
    return int(pathList_.indexOf(currentDir_));
}

std::shared_ptr<DirectoryPage> Remote::directoryForPage(int index) const
{
    if (index < 0 || index >= pathList_.size())
        return nullptr;
    return directories_.value(pathList_.at(index));
}

QString Remote::urlForPathBrowse(const QString &path) const
{
    return QStringLiteral("secure?command=browse&dir=") + NSStringQS::fullyEscapedStringForUrl(path);
}

std::shared_ptr<QStringList> Remote::bookmarks()
{
    return CentralAccessFactory::sharedFactory().savedRemotes()->bookmarksForId(remoteId());
}

void Remote::saveBookmarks()
{
    CentralAccessFactory::sharedFactory().savedRemotes()->saveBookmarks();
}

// ---- jobs and files

QString Remote::queueVideo(const QString &path, const QString &type, const QString &name,
                           const std::shared_ptr<Params> &additionalParams)
{
    AnalyticsReporter::report(QStringLiteral("queueVideo"),
                              {{QStringLiteral("settings mode"),
                                NSUserDefaultsQS::integerForKey(QStringLiteral("QSReelcastPresetMode"))},
                               {QStringLiteral("helper version"), version()}});
    const QString clientId = NSStringQS::randomString(8);
    QSLogInfo("Generated video id: %@", clientId);
    if (version() > 3) {
        const auto params = CentralAccessFactory::sharedFactory().thePresets().params2ForVideoCreation(path, type, name);
        if (additionalParams)
            params->addEntriesFromParams(*additionalParams);
        params->setClientId(clientId);
        QPointer<Remote> self(this);
        send(
            QStringLiteral("secure?command=create2") + params->urlString(), RequestOther,
            [self](HelperRequest *, const QVariant &reply) {
                if (self)
                    NSNotificationCenterQS::postNotificationName(VideoQueuedNotification, self, reply.toMap());
            },
            [self](HelperRequest *request) {
                QSLogError("unable to queue video: %@", request->description());
                if (self)
                    NSNotificationCenterQS::postNotificationName(
                        VideoQueuedNotification, self,
                        {{QStringLiteral("errorMessage"),
                          QStringLiteral("Couldn't contact your computer - please try again")}});
            });
    } else {
        QSBlockAlertView::alertWithTitle(tr("Please update the Reelcast Helper"),
                                         tr("Please update this helper to the latest version"), tr("Ok"))
            ->show();
    }
    return clientId;
}

void Remote::getInfo(const QString &path)
{
    QSLogInfo("request info for path: %@", path);
    QPointer<Remote> self(this);
    send(
        QStringLiteral("secure?command=info&file=") + NSStringQS::fullyEscapedStringForUrl(path), RequestOther,
        [self](HelperRequest *, const QVariant &reply) {
            if (self)
                self->handleMovieInfo(reply);
        },
        [](HelperRequest *request) { QSLogError("unable to get movie info: %@", request->description()); });
}

void Remote::handleMovieInfo(const QVariant &reply)
{
    const QVariantMap map = reply.toMap();
    const QVariant file = map.value(QStringLiteral("file"));
    QSLogInfo("got info for path: %@", file.toString());
    const QVariant infoValue = map.value(QStringLiteral("info"));
    if (infoValue.isValid()) {
        QVariantMap info = infoValue.toMap();
        for (auto it = info.begin(); it != info.end(); ++it) {
            if (!it.key().startsWith(QLatin1String("tracks-")) || it.value().typeId() != QMetaType::QVariantList)
                continue;
            QVariantList tracks = it.value().toList();
            if (tracks.size() > 1) {
                std::stable_sort(tracks.begin(), tracks.end(), trackLess);
                it.value() = tracks;
            }
        }
        if (file.isValid())
            infoForMovies_.insert(file.toString(), info);
    } else {
        QSLogError("no movie info: %@", map.value(QStringLiteral("errorMessage")).toString());
    }
    NSNotificationCenterQS::postNotificationName(GotMovieInfoNotification, this);
}

void Remote::setValue(const QVariant &value, const QString &key, const std::shared_ptr<RemoteMovieItem> &movie)
{
    if (!movie)
        return;
    const QString json = QSJson::qsJsonString(QVariantMap{{key, value}});
    if (json.isNull()) {
        QSLogError("-JSONRepresentation failed. setValue:forKey");
        return;
    }
    QPointer<Remote> self(this);
    send(QStringLiteral("secure?command=modify&id=") + NSStringQS::fullyEscapedStringForUrl(movie->serverId())
             + QStringLiteral("&value=") + NSStringQS::fullyEscapedStringForUrl(json),
         RequestOther,
         [self](HelperRequest *, const QVariant &) {
             if (self)
                 self->updateMovieList();
         },
         {});
}

void Remote::renameMovie(const std::shared_ptr<RemoteMovieItem> &movie, const QString &name)
{
    setValue(name, QStringLiteral("name"), movie);
    removeMovieFromLists(movie);
    updateRecentsAndPostNotification();
}

void Remote::setTags(const QSet<QString> &tags, const std::shared_ptr<RemoteMovieItem> &movie)
{
    QVariantList list;
    for (const QString &tag : tags)
        list.append(tag);
    setValue(list, QStringLiteral("tags"), movie);
}

void Remote::deleteRemoteMovieById(const std::shared_ptr<RemoteMovieItem> &movie)
{
    if (!movie)
        return;
    QPointer<Remote> self(this);
    send(
        QStringLiteral("secure?command=delete&id=") + NSStringQS::fullyEscapedStringForUrl(movie->serverId()),
        RequestOther,
        [self](HelperRequest *, const QVariant &) {
            if (self)
                self->updateMovieList();
        },
        [self](HelperRequest *request) {
            QSLogError("failed deleting video: %@", request->description());
            if (self)
                self->updateMovieList();
        });
    removeMovieFromLists(movie);
    updateRecentsAndPostNotification();
}

void Remote::updateServerInfo()
{
    QPointer<Remote> self(this);
    send(
        QStringLiteral("secure?command=serverinfo"), RequestOther,
        [self](HelperRequest *, const QVariant &reply) {
            if (self)
                NSNotificationCenterQS::postNotificationName(GotServerInfoNotification, self, reply.toMap());
        },
        [](HelperRequest *request) { QSLogError("unable to get server info: %@", request->description()); });
}

// ---- password check

void Remote::checkPassword()
{
    sendPasswordCommand(QStringLiteral("secure?command=getpath&dir=")
                        + NSStringQS::fullyEscapedStringForUrl(QStringLiteral("...home...")));
}

void Remote::logout()
{
    setPassword(QString());
    sendPasswordCommand(QStringLiteral("secure?command=logout"));
}

void Remote::sendPasswordCommand(const QString &partialPath)
{
    // Only the newest check may say whether the password works: a reply to an older one (a
    // logout, a timed check) that arrives later must not flip the state back.
    const quint64 generation = ++passwordCheckGeneration_;
    QPointer<Remote> self(this);
    send(
        partialPath, RequestOther,
        [self](HelperRequest *, const QVariant &) {
            if (self)
                self->connected(true, true);
        },
        [self, generation](HelperRequest *request) {
            if (!self)
                return;
            if (generation != self->passwordCheckGeneration_) {
                QSLogInfo("superseded password check: %@", request->description());
                return;
            }
            self->defaultFailureWithOperation(request);
        });
}

QString Remote::description() const
{
    return QStringLiteral("<Remote %1 %2>").arg(name(), host_.isNull() ? cachedHost_ : host_);
}
