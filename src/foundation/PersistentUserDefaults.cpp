/*
 * Keeps settings as keychain items, one per key: a value is normalized to property-list form and
 * archived on write, and unarchived on read. Every read, write and delete builds the same query
 * from the service, the key's UTF-8 bytes and the access group, so any instance with the same
 * service and group reaches the same items. A write tries to add the item and updates it only when
 * the keychain reports a duplicate; a nil value deletes it. The shared store's group is built from
 * a team id, and the device identifier is made and saved there on first read.
 */
#include "foundation/PersistentUserDefaults.h"

#include "platform/PlistCodec.h"

#include <QUuid>

QS_FIXED_LOGGING(PersistentUserDefaults, 7)

PersistentUserDefaults::PersistentUserDefaults(const QString &keychainId, const QString &appGroup)
    : keychainId_(keychainId)
    , keychainGroup_(appGroup)
{
}

QString PersistentUserDefaults::sharedAccessGroup()
{
    // An empty variable counts as unset, so the built-in team id is used.
    QString team = qEnvironmentVariable("REELCAST_TEAM_ID");
    if (team.isEmpty())
        team = QString::fromLatin1(DefaultTeamId);
    return team + QLatin1Char('.') + QString::fromLatin1(SharedGroupSuffix);
}

PersistentUserDefaults PersistentUserDefaults::sharedDefaultsWithKeychainId(const QString &keychainId)
{
    return PersistentUserDefaults(keychainId, sharedAccessGroup());
}

PersistentUserDefaults PersistentUserDefaults::sharedQuellmoorDefaults()
{
    return sharedDefaultsWithKeychainId(QString::fromLatin1(SharedDefaultsService));
}

QString PersistentUserDefaults::qsDeviceId()
{
    PersistentUserDefaults shared = sharedQuellmoorDefaults();
    const QString key = QString::fromLatin1(DeviceIdKey);
    const QVariant stored = shared.objectForKey(key);
    // Only a non-empty string counts as an identifier; any other stored value is replaced by a new
    // one.
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
        return stored.toString();
    // Uppercase hex without braces, 36 characters in the 8-4-4-4-12 form.
    const QString deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The identifier is returned even when saving fails, so the next call makes a different one.
    if (!shared.checkSetObject(deviceId, key))
        QSLogError("Failed saving User Id - probably need to set shared keychain access group");
    return deviceId;
}

QVariant PersistentUserDefaults::objectForKey(const QString &key) const
{
    const QByteArray data = searchKeychainCopyMatching(key);
    // Null only when the search failed; an item found with no data arrives as an empty, non-null
    // array and goes on to the decoder.
    if (data.isNull())
        return {};
    bool ok = false;
    const QVariant value = PlistCodec::unarchive(data, &ok);
    if (!ok) {
        QSLogWarn("Keychain value for %@ is not an archive; read as nil", key);
        return {};
    }
    return value;
}

void PersistentUserDefaults::setObject(const QVariant &value, const QString &key)
{
    checkSetObject(value, key);
}

void PersistentUserDefaults::removeObject(const QString &key)
{
    deleteKeychainValue(key);
}

bool PersistentUserDefaults::synchronize()
{
    return true;
}

bool PersistentUserDefaults::checkSetObject(const QVariant &value, const QString &key)
{
    // An invalid QVariant is nil: storing nil deletes the item and always answers true, whatever
    // the keychain reports.
    if (!value.isValid()) {
        deleteKeychainValue(key);
        return true;
    }
    bool ok = false;
    const QVariant stored = PlistCodec::normalized(value, &ok);
    if (!ok) {
        QSLogError("Keychain value for %@ not stored: not a property-list value", key);
        return false;
    }
    return setKeychainValue(PlistCodec::archive(stored), key);
}

KeychainQuery PersistentUserDefaults::newSearchDictionary(const QString &key) const
{
    const QByteArray identifier = key.toUtf8();
    // The key's bytes fill both the account and the generic attribute, so keys differing only in
    // case give different items.
    return {keychainId_, identifier, keychainGroup_, identifier};
}

QByteArray PersistentUserDefaults::searchKeychainCopyMatching(const QString &key) const
{
    QByteArray data;
    if (KeychainStore::items().copyMatching(newSearchDictionary(key), &data) != KeychainStore::Success)
        return {};
    // A match with null data becomes an empty, non-null array, keeping "found but empty" apart
    // from "not found".
    return data.isNull() ? QByteArray("") : data;
}

int PersistentUserDefaults::createKeychainValue(const QByteArray &data, const QString &key)
{
    return KeychainStore::items().add(newSearchDictionary(key), data);
}

int PersistentUserDefaults::updateKeychainValue(const QByteArray &data, const QString &key)
{
    return KeychainStore::items().update(newSearchDictionary(key), data);
}

bool PersistentUserDefaults::setKeychainValue(const QByteArray &data, const QString &key)
{
    const int status = createKeychainValue(data, key);
    // Add comes first; only a duplicate-item answer leads to an update, and any other failure
    // answers false.
    if (status == KeychainStore::DuplicateItem)
        return updateKeychainValue(data, key) == KeychainStore::Success;
    return status == KeychainStore::Success;
}

void PersistentUserDefaults::deleteKeychainValue(const QString &key)
{
    KeychainStore::items().remove(newSearchDictionary(key));
}
