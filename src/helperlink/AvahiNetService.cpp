/*
 * Resolves one service found through avahi in two stages, then hands the result to the NetService
 * base. resolve() starts an avahi service resolver limited to IPv4, and its C callback passes
 * host, port, TXT bytes and one address to resolverFound(). That method frees the resolver and
 * browses the host's A records; each new address is added once, and all-for-now or a browse
 * failure ends in finish(). Every failure, including the connection's lost() while a lookup is
 * live, goes through fail(), and both ends free every lookup before reporting.
 */
#include "helperlink/AvahiNetService.h"

#include "helperlink/AvahiConnection.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>

#include <QtEndian>
#include <cstring>

QS_DEFINE_LOGGING(AvahiNetService, 7)

namespace {
// A TXT record is at most 65535 bytes on the wire.
constexpr qsizetype MaxTXTRecordSize = 65535;

// avahi keeps TXT strings newest first: the wire order is the list reversed.
QByteArray wireTXTRecord(AvahiStringList *txt)
{
    QList<QByteArray> entries;
    for (AvahiStringList *item = txt; item; item = avahi_string_list_get_next(item)) {
        const size_t size = avahi_string_list_get_size(item);
        // Each wire entry has a one-byte length prefix, so an entry over 255 bytes cannot be
        // encoded and is dropped rather than cut.
        if (size > 255)
            continue;
        entries.prepend(QByteArray(reinterpret_cast<const char *>(avahi_string_list_get_text(item)), qsizetype(size)));
    }
    QByteArray data;
    for (const QByteArray &entry : std::as_const(entries)) {
        // Entries are copied until the next one, with its length byte, would pass 65535 bytes. For
        // example, avahi's list "b=2", "a=1" gives the entries "a=1", "b=2" and data of length
        // byte 3, "a=1", length byte 3, "b=2": eight bytes.
        if (data.size() + 1 + entry.size() > MaxTXTRecordSize)
            break;
        data.append(char(entry.size()));
        data.append(entry);
    }
    return data;
}

QString clientError(AvahiClient *client)
{
    return QString::fromUtf8(avahi_strerror(client ? avahi_client_errno(client) : AVAHI_ERR_DISCONNECTED));
}
} // namespace

struct AvahiNetService::Callbacks
{
    static void resolved(AvahiServiceResolver *resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                         const char *, const char *, const char *, const char *hostName, const AvahiAddress *address,
                         uint16_t port, AvahiStringList *txt, AvahiLookupResultFlags, void *userdata)
    {
        auto *self = static_cast<AvahiNetService *>(userdata);
        // Any event other than FOUND, or a FOUND without a host name, ends the resolve with the
        // client's current error.
        if (event != AVAHI_RESOLVER_FOUND || !hostName) {
            self->fail(clientError(avahi_service_resolver_get_client(resolver)));
            return;
        }
        QHostAddress ipv4;
        if (address && address->proto == AVAHI_PROTO_INET)
            ipv4 = QHostAddress(qFromBigEndian(address->data.ipv4.address));
        self->resolverFound(hostName, port, wireTXTRecord(txt), ipv4);
    }

    static void record(AvahiRecordBrowser *, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char *,
                       uint16_t clazz, uint16_t type, const void *rdata, size_t size, AvahiLookupResultFlags,
                       void *userdata)
    {
        auto *self = static_cast<AvahiNetService *>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW:
            // Only a 4-byte IN A record is an IPv4 address. Duplicates, such as the address the
            // resolver already gave, are skipped.
            if (clazz == AVAHI_DNS_CLASS_IN && type == AVAHI_DNS_TYPE_A && rdata && size == 4) {
                quint32 raw = 0;
                std::memcpy(&raw, rdata, 4);
                const QHostAddress address(qFromBigEndian(raw));
                if (!self->foundAddresses_.contains(address))
                    self->foundAddresses_.append(address);
            }
            break;
        case AVAHI_BROWSER_REMOVE:
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_FAILURE:
            // A failed address browse still leaves the resolver's address.
            self->finish();
            break;
        }
    }
};

AvahiNetService::AvahiNetService(std::shared_ptr<AvahiConnection> connection, const QString &name,
                                 const QString &type, const QString &domain)
    : NetService(name, type, domain)
    , connection_(std::move(connection))
{
    // lost() is emitted before the connection frees its client, so live lookups are freed here
    // through fail(). With none live there is nothing to report.
    connect(connection_.get(), &AvahiConnection::lost, this, [this] {
        if (resolver_ || records_)
            fail(connection_->error());
    });
}

AvahiNetService::~AvahiNetService()
{
    freeLookups();
}

void AvahiNetService::resolve()
{
    freeLookups();
    AvahiClient *client = connection_->client();
    if (!client) {
        reportNotResolved(connection_->error());
        return;
    }
    // The address is asked for over IPv4: avahi does not publish A records over IPv6 by default.
    // An instance seen over IPv4 gives the interface; without one any interface will do.
    AvahiIfIndex interfaceIndex = AVAHI_IF_UNSPEC;
    for (const QPair<int, int> &instance : instances()) {
        if (instance.second == AVAHI_PROTO_INET) {
            interfaceIndex = instance.first;
            break;
        }
    }
    // The found values are reset here because resolverFound and the record callback only add to
    // them.
    foundHostName_.clear();
    foundPort_ = -1;
    foundTxtRecordData_.clear();
    foundAddresses_.clear();
    const QByteArray name = this->name().toUtf8();
    const QByteArray type = this->type().toUtf8();
    const QByteArray domain = this->domain().toUtf8();
    // The first AVAHI_PROTO_INET picks the transport, the second the address family asked for.
    resolver_ = avahi_service_resolver_new(client, interfaceIndex, AVAHI_PROTO_INET, name.constData(),
                                           type.constData(), domain.constData(), AVAHI_PROTO_INET,
                                           AvahiLookupFlags(0), &Callbacks::resolved, this);
    if (!resolver_)
        fail(clientError(client));
}

void AvahiNetService::stop()
{
    freeLookups();
}

void AvahiNetService::resolverFound(const char *hostName, int port, const QByteArray &txtRecordData,
                                    const QHostAddress &address)
{
    // The resolver is freed inside its own callback, and resolver_ is cleared so freeLookups and
    // the lost handler do not free it again.
    avahi_service_resolver_free(resolver_);
    resolver_ = nullptr;
    foundHostName_ = QString::fromUtf8(hostName);
    foundPort_ = port;
    foundTxtRecordData_ = txtRecordData;
    if (!address.isNull())
        foundAddresses_.append(address);
    AvahiClient *client = connection_->client();
    // Without a running client, no browser is made and the service finishes with what the resolver
    // gave.
    if (client)
        records_ = avahi_record_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, hostName, AVAHI_DNS_CLASS_IN,
                                            AVAHI_DNS_TYPE_A, AvahiLookupFlags(0), &Callbacks::record, this);
    if (!records_) {
        QSLogWarn("cannot browse the addresses of %@: %@", foundHostName_, clientError(client));
        finish();
    }
}

void AvahiNetService::finish()
{
    // Freeing first means no record callback can add addresses after the values reach the base.
    freeLookups();
    setResolvedValues(foundHostName_, foundPort_, foundTxtRecordData_, foundAddresses_);
    QSLogDebug("%@ resolved to %@ port %d, %d addresses", name(), foundHostName_, foundPort_,
               foundAddresses_.size());
    reportResolved();
}

void AvahiNetService::fail(const QString &error)
{
    freeLookups();
    QSLogWarn("cannot resolve %@: %@", name(), error);
    reportNotResolved(error);
}

void AvahiNetService::freeLookups()
{
    // Each pointer is cleared after freeing, so the call can repeat safely across the destructor,
    // stop(), finish() and fail().
    if (resolver_) {
        avahi_service_resolver_free(resolver_);
        resolver_ = nullptr;
    }
    if (records_) {
        avahi_record_browser_free(records_);
        records_ = nullptr;
    }
}
