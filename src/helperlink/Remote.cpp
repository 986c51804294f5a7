/*
 * Represents one helper computer, either found through a BonjourService or restored from a
 * SavedRemote, and sends HTTP requests to it. The host is either an explicit address or is built
 * from the service's IPv4 address and port TXT record, then cached until the service or its
 * address changes. Requests from getJSONWithPartialPath carry the password stored under remoteId
 * in the shared access factory. On success they call connected and updatePublicModeState before
 * the caller's callback runs. The connection, movie list, folder and job-command members are each
 * constructed with a reference to this object.
 */
#include "helperlink/Remote.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringQS.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"

QS_DEFINE_LOGGING(Remote, 31)

Remote::Remote()
    : connection_(*this,
                  [this] {
                      // The connection's callback empties the movie list and then updates the
                      // recents, posting a notification.
                      movieList_.clearMovieList();
                      movieList_.updateRecentsAndPostNotification();
                  })
    , movieList_(*this)
    , folders_(*this)
    , jobCommands_(*this, movieList_)
{
    NSNotificationCenterQS::addObserver(this, BonjourService::HostChangedNotification,
                                        [this](const Notification &notification) {
                                            // Only address changes of this remote's own service
                                            // clear the cached host; notifications from other
                                            // services are ignored.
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
    // The saved key becomes savedRemoteId_, so remoteId, and with it the stored password, stays
    // the same each time this remote is restored.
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
        // Remotes are matched by password key; an empty key never matches, so such a remote is
        // always appended.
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
    // Nothing is cached while the address is unresolved, so later calls try again.
    if (ip.isEmpty() || servicePort.isEmpty())
        return {};
    cachedHost_ = QStringLiteral("http://") + ip + QLatin1Char(':') + servicePort;
    return cachedHost_;
}

QString Remote::port() const
{
    const QString txt = service_ ? service_->txtRecordStringForKey(QStringLiteral("http")) : QString();
    // A service without an "http" TXT entry, or no service at all, falls back to DefaultPort.
    return txt.isEmpty() ? DefaultPort : txt;
}

QString Remote::name() const
{
    QString chosen = name_;
    if (chosen.isNull() && service_)
        chosen = service_->name();
    // A non-null but empty name_ is not replaced by the service name; it gives "Unnamed computer".
    return chosen.isEmpty() ? QStringLiteral("Unnamed computer") : chosen;
}

int Remote::version() const
{
    // Saved remotes, remotes without a service and services without a version entry all report 4;
    // a non-numeric version reads as 0 through toInt.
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
    // A saved remote gets a random 10-character key on first use, so its id is "saved-" plus that
    // key; a found remote's id follows its service name.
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
    // A new service may have a different address, so the cached host is dropped.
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

void Remote::setPassword(const QString &password, PasswordChecked checked)
{
    // The new password is stored under remoteId before the connection's check starts.
    CentralAccessFactory::sharedFactory().setPassword(password, remoteId());
    connection_.checkPassword(std::move(checked));
}

// ---- requests

HelperRequest *Remote::getJSONWithPartialPath(const QString &partialPath, int type, bool autostart,
                                              const QString &password, Success success, Failure failure)
{
    const QString base = host();
    // Without an address no request is made and nullptr is returned, so callers must handle a null
    // result.
    if (base.isEmpty()) {
        QSLogError("no host for request: %@", partialPath);
        return nullptr;
    }
    QPointer<Remote> self(this);
    // Without a caller failure handler, defaultFailureWithOperation handles failures, but only
    // while the remote still exists.
    if (!failure) {
        failure = [self](HelperRequest *request) {
            if (self)
                self->defaultFailureWithOperation(request);
        };
    }
    // The wrapper does nothing once the remote is gone; otherwise it calls connected and
    // updatePublicModeState with true before the caller's success runs.
    Success wrapped = [self, success = std::move(success)](HelperRequest *request, const QVariant &reply) {
        if (!self)
            return;
        self->connected(true, true);
        self->updatePublicModeState(true);
        if (success)
            success(request, reply);
    };
    // A null password means the stored one is used; an empty but non-null string is sent as given.
    const QString credential = password.isNull() ? this->password() : password;
    auto *request = new HelperRequest(QUrl(base + QLatin1Char('/') + partialPath), credential, type,
                                      std::move(wrapped), std::move(failure));
    // Parenting ties the request's lifetime to the remote through QObject ownership; operations_
    // also tracks it.
    request->setParent(this);
    operations_.add(request, this);
    if (autostart)
        startOperation(request);
    return request;
}

void Remote::startOperation(HelperRequest *request)
{
    if (request)
        request->start();
}

// ---- jobs and files

void Remote::handleMovieInfo(const QVariant &reply)
{
    movieInfo_.handleMovieInfo(reply);
    NSNotificationCenterQS::postNotificationName(GotMovieInfoNotification, this);
}

QString Remote::description() const
{
    // Shows the explicit host or the cached one without building it, so describing a remote never
    // queries the service.
    return QStringLiteral("<Remote %1 %2>").arg(name(), host_.isNull() ? cachedHost_ : host_);
}
