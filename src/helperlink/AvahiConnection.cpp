#include "helperlink/AvahiConnection.h"

#include <avahi-client/client.h>
#include <avahi-common/error.h>
#include <avahi-glib/glib-watch.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

QS_DEFINE_LOGGING(AvahiConnection, 7)

namespace {
constexpr qint64 ReconnectDelayMs = 5000;

std::weak_ptr<AvahiConnection> &instance()
{
    static std::weak_ptr<AvahiConnection> connection;
    return connection;
}

QString avahiError(int error)
{
    return QString::fromUtf8(avahi_strerror(error));
}
} // namespace

struct AvahiConnection::Callbacks
{
    static void client(AvahiClient *client, AvahiClientState state, void *userdata)
    {
        static_cast<AvahiConnection *>(userdata)->clientStateChanged(client, int(state));
    }
};

std::shared_ptr<AvahiConnection> AvahiConnection::shared()
{
    std::shared_ptr<AvahiConnection> connection = instance().lock();
    if (!connection) {
        connection.reset(new AvahiConnection);
        instance() = connection;
    }
    if (!connection->client_)
        connection->connectClient();
    return connection;
}

AvahiConnection::AvahiConnection()
{
    // avahi's callbacks come through the GLib main context; without Qt's GLib event loop they
    // would never run.
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib"))
        QSLogError("the event loop is not GLib's: Bonjour discovery will not hear from avahi");
    poll_ = avahi_glib_poll_new(nullptr, G_PRIORITY_DEFAULT);
}

AvahiConnection::~AvahiConnection()
{
    if (reconnectTask_)
        Scheduler::current().cancel(reconnectTask_);
    if (client_)
        avahi_client_free(client_);
    if (poll_)
        avahi_glib_poll_free(poll_);
}

void AvahiConnection::connectClient()
{
    if (!poll_) {
        error_ = QStringLiteral("no GLib poll for avahi");
        return;
    }
    int error = 0;
    creating_ = true;
    // NO_FAIL: without a daemon the client waits for one instead of failing.
    AvahiClient *client = avahi_client_new(avahi_glib_poll_get(poll_), AVAHI_CLIENT_NO_FAIL, &Callbacks::client,
                                           this, &error);
    creating_ = false;
    if (!client) {
        client_ = nullptr;
        running_ = false;
        error_ = avahiError(error);
        QSLogError("cannot connect to the avahi daemon: %@", error_);
        // The bus itself may be restarting: whoever still holds this connection gets it back.
        if (!reconnectTask_) {
            reconnectTask_ = Scheduler::current().schedule(
                ReconnectDelayMs,
                [this] {
                    reconnectTask_ = 0;
                    if (!client_)
                        connectClient();
                },
                this);
        }
        return;
    }
    client_ = client;
    // The first state arrives from inside avahi_client_new, before client_ was set.
    clientStateChanged(client, int(avahi_client_get_state(client)));
}

void AvahiConnection::clientStateChanged(AvahiClient *client, int state)
{
    if (creating_ || client != client_)
        return;
    // A handler of the signals below may drop the last other holder of this connection.
    const std::shared_ptr<AvahiConnection> self = weak_from_this().lock();
    switch (AvahiClientState(state)) {
    case AVAHI_CLIENT_S_RUNNING:
    case AVAHI_CLIENT_S_REGISTERING:
    case AVAHI_CLIENT_S_COLLISION:
        error_.clear();
        if (!running_) {
            running_ = true;
            QSLogInfo("avahi daemon available");
            emit running();
        }
        break;
    case AVAHI_CLIENT_CONNECTING:
        error_ = QStringLiteral("the avahi daemon is not running");
        if (running_) {
            running_ = false;
            emit lost();
        }
        break;
    case AVAHI_CLIENT_FAILURE: {
        const int error = avahi_client_errno(client);
        error_ = avahiError(error);
        running_ = false;
        emit lost();
        avahi_client_free(client_);
        client_ = nullptr;
        if (error == AVAHI_ERR_DISCONNECTED) {
            // The daemon went away (a restart): a new client waits for it to come back.
            QSLogWarn("avahi daemon disconnected, waiting for it to come back");
            connectClient();
        } else {
            QSLogError("avahi client failed: %@", error_);
        }
        break;
    }
    }
}
