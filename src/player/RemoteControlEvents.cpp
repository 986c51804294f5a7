/*
 * Routes player commands that arrive over MPRIS on the session bus to a single receiver. Beginning
 * to receive stores the owner and closure, then publishes the MPRIS object and a bus name. Ending
 * clears them and takes both off the bus. The MPRIS player adaptor turns each incoming command
 * into a code, which is wrapped in a RemoteControlEvent and handed to the receiver if one is still
 * registered.
 */
#include "player/RemoteControlEvents.h"

#include "player/MprisPlayerAdaptor.h"
#include "player/MprisRootAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <utility>

QS_DEFINE_LOGGING(RemoteControlEvents, 7)

RemoteControlEvents &RemoteControlEvents::sharedInstance()
{
    // Built on the first call and never deleted, so the MPRIS object parented to it stays alive
    // for the whole run.
    static RemoteControlEvents *const instance = new RemoteControlEvents();
    return *instance;
}

RemoteControlEvents::RemoteControlEvents() = default;

void RemoteControlEvents::beginReceivingRemoteControlEvents(QObject *owner, Receiver receiver)
{
    owner_ = owner;
    receiver_ = std::move(receiver);
    publish();
}

void RemoteControlEvents::endReceivingRemoteControlEvents(QObject *owner)
{
    // An owner that has since been destroyed leaves the QPointer null, so any caller may then
    // clear the stale receiver and unpublish.
    if (owner_ != owner && !owner_.isNull())
        return;
    owner_.clear();
    receiver_ = nullptr;
    unpublish();
}

void RemoteControlEvents::deliver(const RemoteControlEvent &event)
{
    if (owner_.isNull() || !receiver_) {
        QSLogInfo("remote event %d with nobody receiving", event.subtype);
        return;
    }
    // A copy: the receiver may end receiving while it runs.
    const Receiver receiver = receiver_;
    receiver(event);
}

void RemoteControlEvents::deliverCode(int code)
{
    deliver(RemoteControlEvent{RemoteControlEvent::Type::RemoteControl, code});
}

void RemoteControlEvents::publish()
{
    if (isPublished())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QSLogInfo("no session bus: no remote-control events");
        return;
    }
    // The object and its two adaptors are built once, parented to this, and kept across later
    // publish and unpublish cycles.
    if (!mprisObject_) {
        mprisObject_ = new QObject(this);
        new MprisRootAdaptor(mprisObject_);
        new MprisPlayerAdaptor(mprisObject_, [this](int code) { deliverCode(code); });
    }
    if (!bus.registerObject(ObjectPath, mprisObject_, QDBusConnection::ExportAdaptors)) {
        QSLogWarn("could not register the remote-control object: %@", bus.lastError().message());
        return;
    }
    // Another Reelcast on the same desktop (another data folder) may hold the plain name: this one
    // then takes a name of its own, as MPRIS names each further instance of a player.
    const QString instanceName = ServiceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    // The plain name is tried first; for process 4242 the fallback is the plain name followed by
    // .instance4242.
    for (const QString &name : {ServiceName, instanceName}) {
        if (bus.registerService(name)) {
            publishedName_ = name;
            return;
        }
    }
    QSLogWarn("could not take the name %@: %@", instanceName, bus.lastError().message());
    // Neither name could be taken, so the object comes off the bus and a later publish starts
    // over.
    bus.unregisterObject(ObjectPath);
}

void RemoteControlEvents::unpublish()
{
    if (!isPublished())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // std::exchange empties publishedName_ whatever the unregister returns, so isPublished reads
    // false afterwards.
    bus.unregisterService(std::exchange(publishedName_, QString()));
    bus.unregisterObject(ObjectPath);
}
