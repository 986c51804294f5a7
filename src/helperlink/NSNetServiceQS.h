#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class NetService;

// Readings of a network service's resolved values.
namespace NSNetServiceQS {

// The service's TXT data decoded: key → value data.
QVariantMap TXTRecordDictionary(const NetService &service);
// The first IPv4 address in dotted form; null when there is none.
QString ipV4Address(const NetService &service);
// Every IPv4 address in dotted form, each once, sorted as text ignoring case.
QStringList ipV4Addresses(const NetService &service);
// The host name up to its first "."; null without a host name.
QString computerName(const NetService &service);

} // namespace NSNetServiceQS
