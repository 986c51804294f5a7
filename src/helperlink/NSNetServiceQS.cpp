/*
 * Read-only helpers that take values from a resolved NetService: its TXT data decoded into a map,
 * its IPv4 addresses as text, and the first label of its host name.
 */
#include "helperlink/NSNetServiceQS.h"

#include "foundation/NSArrayQS.h"
#include "helperlink/NetService.h"

namespace NSNetServiceQS {

QVariantMap TXTRecordDictionary(const NetService &service)
{
    return NetService::dictionaryFromTXTRecordData(service.TXTRecordData());
}

QString ipV4Address(const NetService &service)
{
    // The service's address order is kept, so this is the first IPv4 address listed. A host with
    // only IPv6 addresses gives a null string.
    for (const QHostAddress &address : service.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return {};
}

QStringList ipV4Addresses(const NetService &service)
{
    QStringList addresses;
    for (const QHostAddress &address : service.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            addresses.append(address.toString());
    }
    // Repeated addresses are dropped by NSArrayQS before the list is returned.
    return NSArrayQS::arrayOfUniqueStrings(addresses);
}

QString computerName(const NetService &service)
{
    const QString host = service.hostName();
    if (host.isEmpty())
        return {};
    // For example "studio.local." gives "studio". A host name without a dot is returned whole.
    return host.section(QLatin1Char('.'), 0, 0);
}

} // namespace NSNetServiceQS
