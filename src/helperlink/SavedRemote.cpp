/*
 * Converts a saved remote to and from its archived JSON object. Null strings are left out on
 * write, and missing or null fields are read back as null strings.
 */
#include "helperlink/SavedRemote.h"

namespace {
const QString HostKey = QStringLiteral("host");
const QString NameKey = QStringLiteral("name");
const QString KeyKey = QStringLiteral("savedRemotePasswordKey");

void put(QJsonObject &object, const QString &key, const QString &value)
{
    // Only a null string is skipped. An empty one is written as "", so null and empty stay
    // distinct across a round trip.
    if (!value.isNull())
        object.insert(key, value);
}

// A missing or null field reads as a null string; any other non-string fails.
bool take(const QJsonObject &object, const QString &key, QString *value)
{
    const QJsonValue json = object.value(key);
    if (json.isUndefined() || json.isNull()) {
        *value = QString();
        return true;
    }
    if (!json.isString())
        return false;
    *value = json.toString();
    return true;
}
} // namespace

QJsonObject SavedRemote::toJson() const
{
    QJsonObject object;
    put(object, HostKey, host);
    put(object, NameKey, name);
    put(object, KeyKey, savedRemotePasswordKey);
    return object;
}

bool SavedRemote::fromJson(const QJsonValue &json, SavedRemote *remote)
{
    if (!json.isObject())
        return false;
    const QJsonObject object = json.toObject();
    // Fields are read into a local copy, so a failure partway through leaves *remote untouched.
    SavedRemote read;
    if (!take(object, HostKey, &read.host) || !take(object, NameKey, &read.name)
        || !take(object, KeyKey, &read.savedRemotePasswordKey))
        return false;
    *remote = read;
    return true;
}
