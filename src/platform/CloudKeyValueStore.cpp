#include "platform/CloudKeyValueStore.h"

#include "platform/SettingsStore.h"

#include <QFileSystemWatcher>

QS_DEFINE_LOGGING(CloudKeyValueStore, 7)

bool CloudKeyValueStore::Version::operator<(const Version &other) const
{
    return time != other.time ? time < other.time : device < other.device;
}

CloudKeyValueStore::CloudKeyValueStore(const QString &cloudFolder, const QString &localStateFile, QObject *parent)
    : QObject(parent)
    , cloudFolder_(cloudFolder)
    , state_(std::make_unique<SettingsStore>(localStateFile))
{
}

CloudKeyValueStore::~CloudKeyValueStore() = default;

CloudKeyValueStore &CloudKeyValueStore::defaultStore()
{
    static CloudKeyValueStore store{QString(), QString()};
    return store;
}

void CloudKeyValueStore::resetDefaultForTesting() {}

QVariant CloudKeyValueStore::objectForKey(const QString &key) const
{
    QMutexLocker locker(&mutex_);
    return values_.value(key);
}

bool CloudKeyValueStore::setObject(const QVariant &value, const QString &key)
{
    QMutexLocker locker(&mutex_);
    values_.insert(key, value);
    return true;
}

void CloudKeyValueStore::removeObject(const QString &key)
{
    QMutexLocker locker(&mutex_);
    values_.remove(key);
}

QVariantMap CloudKeyValueStore::dictionaryRepresentation() const
{
    QMutexLocker locker(&mutex_);
    return values_;
}

bool CloudKeyValueStore::synchronize()
{
    return true;
}

QString CloudKeyValueStore::cloudFolder() const
{
    return cloudFolder_;
}

QString CloudKeyValueStore::deviceId() const
{
    return deviceId_;
}
