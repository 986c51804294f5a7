/*
 * Builds an already-resolved _reelcast._tcp. service in local. from a TXT map. The public
 * constructor first fills in a missing "http" entry, while asRecorded() passes the map through
 * unchanged via a private tagged constructor.
 */
#include "support/FakeNetService.h"

#include "support/RefusedPort.h"

namespace {
const QString HttpKey = QStringLiteral("http");

QVariantMap withPort(QVariantMap txt)
{
    if (!txt.contains(HttpKey))
        txt.insert(HttpKey, QByteArray::number(RefusedPort::forTheProgram().port()));
    return txt;
}
} // namespace

FakeNetService::FakeNetService(const QVariantMap &txt, const QString &name, const QString &hostName, int port,
                               const QList<QHostAddress> &addresses)
    : FakeNetService(AsRecorded{}, withPort(txt), name, hostName, port, addresses)
{
}

FakeNetService::FakeNetService(AsRecorded, const QVariantMap &txt, const QString &name, const QString &hostName,
                               int port, const QList<QHostAddress> &addresses)
    : NetService(name, QStringLiteral("_reelcast._tcp."), QStringLiteral("local."))
{
    setResolvedValues(hostName, port, dataFromTXTRecordDictionary(txt), addresses);
}

std::shared_ptr<FakeNetService> FakeNetService::asRecorded(const QVariantMap &txt, const QString &name,
                                                          const QString &hostName, int port)
{
    // The constructor is private, so std::make_shared cannot reach it; the object is made with new
    // and handed to shared_ptr.
    return std::shared_ptr<FakeNetService>(
        new FakeNetService(AsRecorded{}, txt, name, hostName, port, {QHostAddress(QStringLiteral("127.0.0.1"))}));
}
