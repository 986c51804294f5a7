/*
 * Base for one network service. It holds the name, type and domain from construction. A backend
 * stores what it resolved with setResolvedValues, then reports through reportResolved or
 * reportNotResolved to the delegate, if one is set. It also converts TXT records between the DNS
 * wire form (strings each prefixed by a length byte) and a key-to-value map.
 */
#include "helperlink/NetService.h"

#include <QSet>

NetService::NetService(const QString &name, const QString &type, const QString &domain)
    : name_(name)
    , type_(type)
    , domain_(domain)
{
}

NetService::~NetService() = default;

QVariantMap NetService::dictionaryFromTXTRecordData(const QByteArray &data)
{
    QVariantMap dictionary;
    qsizetype pos = 0;
    while (pos < data.size()) {
        // The length byte is read unsigned, so lengths from 128 to 255 do not become negative.
        const qsizetype length = quint8(data.at(pos));
        ++pos;
        // For example, data "\x05ab" claims 5 bytes but only 2 follow, so reading stops; entries
        // read before it are kept.
        if (pos + length > data.size())
            break; // runs past the end: the rest is not a record
        const QByteArray entry = data.mid(pos, length);
        pos += length;
        // Only the first "=" splits the entry: "path=/a=b" gives key "path" and value "/a=b".
        const qsizetype eq = entry.indexOf('=');
        const QByteArray keyBytes = eq < 0 ? entry : entry.left(eq);
        if (keyBytes.isEmpty())
            continue;
        const QString key = QString::fromLatin1(keyBytes);
        if (dictionary.contains(key))
            continue;
        // An entry without "=" gets an empty, non-null value, the same as "key=" with nothing
        // after it.
        dictionary.insert(key, eq < 0 ? QByteArray("") : entry.mid(eq + 1));
    }
    return dictionary;
}

QByteArray NetService::dataFromTXTRecordDictionary(const QVariantMap &dictionary)
{
    QByteArray data;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        // QString values are written as UTF-8; any other value goes through QVariant::toByteArray.
        const QByteArray value =
            it.value().typeId() == QMetaType::QString ? it.value().toString().toUtf8() : it.value().toByteArray();
        const QByteArray entry = it.key().toLatin1() + '=' + value;
        // The entry, including its "=", must fit in one length byte, so at most 255 bytes. Entries
        // with an empty key are left out.
        if (it.key().isEmpty() || entry.size() > 255)
            continue;
        data.append(char(entry.size()));
        data.append(entry);
    }
    if (data.isEmpty())
        data.append('\0');
    return data;
}

void NetService::setResolvedValues(const QString &hostName, int port, const QByteArray &txtRecordData,
                                   const QList<QHostAddress> &addresses)
{
    hostName_ = hostName;
    port_ = port;
    txtRecordData_ = txtRecordData;
    addresses_.clear();
    // Addresses are compared by their text form; null addresses are dropped and the order of first
    // appearance is kept.
    QSet<QString> seen;
    for (const QHostAddress &address : addresses) {
        if (!address.isNull() && !seen.contains(address.toString())) {
            seen.insert(address.toString());
            addresses_.append(address);
        }
    }
}

void NetService::reportResolved()
{
    // Without a delegate the report is dropped.
    if (delegate_)
        delegate_->netServiceDidResolveAddress(this);
}

void NetService::reportNotResolved(const QString &error)
{
    if (delegate_)
        delegate_->netServiceDidNotResolve(this, error);
}
