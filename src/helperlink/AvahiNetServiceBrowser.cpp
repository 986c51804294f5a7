/*
 * Browses one service type through the shared avahi connection and turns avahi's browse events
 * into the NetServiceBrowser base's instance reports. searchForServicesOfType() takes the
 * connection, subscribes to its running() and lost() signals and starts an avahi service browser
 * once the daemon answers. The C callback forwards new and removed instances; on failure it drops
 * the browser and every instance. The running() subscription restarts the browse after each return
 * of the daemon, daemonLost() clears everything in between, and stop() drops the browser, both
 * subscriptions and the connection.
 */
#include "helperlink/AvahiNetServiceBrowser.h"

#include "helperlink/AvahiConnection.h"
#include "helperlink/AvahiNetService.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>

QS_DEFINE_LOGGING(AvahiNetServiceBrowser, 7)

namespace {
QByteArray withoutFinalDot(const QString &text)
{
    // For example "_http._tcp." becomes "_http._tcp" and "local" stays as it is.
    QByteArray bytes = text.toUtf8();
    if (bytes.endsWith('.'))
        bytes.chop(1);
    return bytes;
}
} // namespace

struct AvahiNetServiceBrowser::Callbacks
{
    static void browse(AvahiServiceBrowser *browser, AvahiIfIndex interfaceIndex, AvahiProtocol protocol,
                       AvahiBrowserEvent event, const char *name, const char *type, const char *domain,
                       AvahiLookupResultFlags, void *userdata)
    {
        auto *self = static_cast<AvahiNetServiceBrowser *>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW:
            // Instances whose strings avahi leaves null are not reported.
            if (name && type && domain)
                self->instanceFound(QString::fromUtf8(name), interfaceIndex, protocol, QString::fromUtf8(type),
                                    QString::fromUtf8(domain));
            break;
        case AVAHI_BROWSER_REMOVE:
            if (name)
                self->instanceRemoved(QString::fromUtf8(name), interfaceIndex, protocol);
            break;
        case AVAHI_BROWSER_FAILURE: {
            const QString error = QString::fromUtf8(avahi_strerror(avahi_client_errno(avahi_service_browser_get_client(browser))));
            QSLogError("browsing %@ failed: %@", QString::fromUtf8(self->type_), error);
            // After a failure the signal connections stay, so the connection's next running()
            // starts the browse again.
            self->freeBrowser();
            self->allInstancesRemoved();
            self->reportDidNotSearch(error);
            break;
        }
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            break;
        }
    }
};

AvahiNetServiceBrowser::AvahiNetServiceBrowser() = default;

AvahiNetServiceBrowser::~AvahiNetServiceBrowser()
{
    freeBrowser();
}

bool AvahiNetServiceBrowser::searchForServicesOfType(const QString &type, const QString &domain)
{
    // Any earlier search, with its browser and signal connections, ends before the new one is set
    // up.
    stop();
    type_ = withoutFinalDot(type);
    domain_ = withoutFinalDot(domain);
    connection_ = AvahiConnection::shared();
    // With no client at all there is nothing to wait for, so the connection is dropped and false
    // returned.
    if (!connection_->hasClient()) {
        const QString error = connection_->error();
        connection_.reset();
        reportDidNotSearch(error);
        return false;
    }
    connect(connection_.get(), &AvahiConnection::running, this, [this] {
        if (startBrowsing())
            reportWillSearch();
    });
    connect(connection_.get(), &AvahiConnection::lost, this, &AvahiNetServiceBrowser::daemonLost);
    // A client waiting for the daemon still counts as a search: the running() handler above starts
    // it later, so this returns true.
    if (!connection_->isRunning()) {
        QSLogWarn("waiting for the avahi daemon: %@", connection_->error());
        reportDidNotSearch(connection_->error());
        return true;
    }
    if (!startBrowsing()) {
        stop();
        return false;
    }
    reportWillSearch();
    return true;
}

void AvahiNetServiceBrowser::stop()
{
    freeBrowser();
    if (connection_) {
        // Removing every connection from the connection object to this browser ensures
        // daemonLost() never runs once connection_ is null.
        disconnect(connection_.get(), nullptr, this, nullptr);
        connection_.reset();
    }
    NetServiceBrowser::stop();
}

std::shared_ptr<NetService> AvahiNetServiceBrowser::makeService(const QString &name, const QString &type,
                                                                const QString &domain)
{
    // Each service holds the same connection, keeping it alive while the service lives.
    return std::make_shared<AvahiNetService>(connection_, name, type, domain);
}

bool AvahiNetServiceBrowser::startBrowsing()
{
    freeBrowser();
    AvahiClient *client = connection_ ? connection_->client() : nullptr;
    if (!client)
        return false;
    // An empty domain passes null, which leaves the domain to avahi's default.
    browser_ = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type_.constData(),
                                         domain_.isEmpty() ? nullptr : domain_.constData(), AvahiLookupFlags(0),
                                         &Callbacks::browse, this);
    if (!browser_) {
        const QString error = QString::fromUtf8(avahi_strerror(avahi_client_errno(client)));
        QSLogError("cannot browse %@ in %@: %@", QString::fromUtf8(type_), QString::fromUtf8(domain_), error);
        reportDidNotSearch(error);
        return false;
    }
    QSLogInfo("browsing %@ in %@", QString::fromUtf8(type_), QString::fromUtf8(domain_));
    return true;
}

void AvahiNetServiceBrowser::freeBrowser()
{
    if (browser_) {
        avahi_service_browser_free(browser_);
        browser_ = nullptr;
    }
}

void AvahiNetServiceBrowser::daemonLost()
{
    // The services cannot be followed without the daemon: they all go, and come back as new
    // when the daemon does.
    freeBrowser();
    allInstancesRemoved();
    // connection_ is set here, as this slot is connected only while a connection is held.
    reportDidNotSearch(connection_->error());
}
