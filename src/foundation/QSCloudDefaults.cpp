/*
 * Mirrors settings between the standard settings and a cloud key-value store under prefixed keys.
 * Reads come from the standard settings, falling back to defaults registered here; a write goes to
 * the standard settings and, when asked, to the cloud, then posts a notification named by the
 * unprefixed key, skipped when the value is unchanged. Typed accessors go through a private
 * settings view over this class so their conversions match the standard settings. Once
 * startSyncing has connected the cloud's change reports, changed prefixed keys are copied into the
 * standard settings on the main thread without being written back to the cloud.
 */
#include "foundation/QSCloudDefaults.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSObjectQSJsonableDefaults.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/DefaultsStore.h"
#include "platform/MainThread.h"
#include "platform/PlistEqual.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QThread>

QS_DEFINE_LOGGING(QSCloudDefaults, 7)

namespace {

// The synced store seen through the settings interface, so that its typed reads and writes
// convert exactly as the standard settings' do.
class SyncedView final : public DefaultsStore
{
public:
    QVariant objectForKey(const QString &key) const override { return QSCloudDefaults::objectForKey(key); }
    void setObject(const QVariant &value, const QString &key) override { QSCloudDefaults::setObject(value, key); }
    void removeObject(const QString &key) override { QSCloudDefaults::setObject({}, key); }
    bool synchronize() override { return CloudKeyValueStore::defaultStore().synchronize(); }
};

// The view holds no state; each call forwards to static members of QSCloudDefaults.
SyncedView &view()
{
    static SyncedView instance;
    return instance;
}

SettingsStore &standard()
{
    return SettingsStore::standard();
}

CloudKeyValueStore &cloud()
{
    return CloudKeyValueStore::defaultStore();
}

} // namespace

QSCloudDefaults::QSCloudDefaults() = default;

QSCloudDefaults &QSCloudDefaults::sharedInstance()
{
    // Never released: it is the sender of every announcement and may be referred to at exit.
    static QSCloudDefaults *instance = [] {
        auto *created = new QSCloudDefaults;
        // It receives the cloud's reports, so it belongs to the main thread.
        if (QCoreApplication *app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        return created;
    }();
    return *instance;
}

void QSCloudDefaults::resetForTesting()
{
    stopSyncing();
    // Clears the registered-defaults map; defaults already registered with the standard settings
    // stay there.
    sharedInstance().defaults_.set(QVariantMap());
}

bool QSCloudDefaults::setJsonableObject(const QVariant &value, const QString &key)
{
    // Nil goes through setObject as a removal and always answers true.
    if (!value.isValid()) {
        setObject({}, key);
        return true;
    }
    // A value with no JSON-safe form comes back invalid and is refused, leaving the stored value
    // as it was.
    const QVariant safe = NSObjectQSJsonableDefaults::jsonifiedObject(value);
    if (!safe.isValid()) {
        QSLogError("Not stored: the value for %@ has no JSON-safe form", key);
        return false;
    }
    setObject(safe, key);
    return true;
}

QVariant QSCloudDefaults::jsonableObjectForKey(const QString &key)
{
    return NSObjectQSJsonableDefaults::deJsonifiedObject(objectForKey(key));
}

void QSCloudDefaults::setObject(const QVariant &value, const QString &key, bool updateCloud)
{
    // Compared without the default, so writing a value equal to the default still stores it; an
    // absent current value always counts as a change.
    const QVariant current = objectForKey(key, false);
    if (current.isValid() && plistEqual(current, value))
        return;
    const QString stored = cloudKey(key);
    // The standard settings take the value first, so reads see it even when updateCloud is false.
    standard().setObject(value, stored);
    if (updateCloud)
        cloud().setObject(value, stored);
    // The notification is named by the unprefixed key, with this singleton as sender.
    NSNotificationCenterQS::postNotificationName(key, &sharedInstance());
}

QVariant QSCloudDefaults::objectForKey(const QString &key, bool allowDefault)
{
    const QVariant value = standard().objectForKey(cloudKey(key));
    // With allowDefault false the caller gets only the stored value, nil when absent.
    if (value.isValid() || !allowDefault)
        return value;
    return defaultForKey(key);
}

bool QSCloudDefaults::toggleBoolForKey(const QString &key)
{
    const bool value = !boolForKey(key);
    setBool(value, key);
    return value;
}

void QSCloudDefaults::setBool(bool value, const QString &key)
{
    // The settings interface does the conversion; the result reaches this class's setObject
    // through the view.
    view().setBool(value, key);
}

bool QSCloudDefaults::boolForKey(const QString &key)
{
    return view().boolForKey(key);
}

void QSCloudDefaults::setFloat(float value, const QString &key)
{
    view().setFloat(value, key);
}

float QSCloudDefaults::floatForKey(const QString &key)
{
    return view().floatForKey(key);
}

void QSCloudDefaults::setDouble(double value, const QString &key)
{
    view().setDouble(value, key);
}

double QSCloudDefaults::doubleForKey(const QString &key)
{
    return view().doubleForKey(key);
}

void QSCloudDefaults::setInteger(qint64 value, const QString &key)
{
    view().setInteger(value, key);
}

qint64 QSCloudDefaults::integerForKey(const QString &key)
{
    return view().integerForKey(key);
}

void QSCloudDefaults::setString(const QString &value, const QString &key)
{
    view().setString(value, key);
}

QString QSCloudDefaults::stringForKey(const QString &key)
{
    return view().stringForKey(key);
}

void QSCloudDefaults::setData(const QByteArray &value, const QString &key)
{
    view().setData(value, key);
}

QByteArray QSCloudDefaults::dataForKey(const QString &key)
{
    return view().dataForKey(key);
}

void QSCloudDefaults::removeObjectForKey(const QString &storedKey)
{
    // The key is used as given, already prefixed; no notification is posted.
    standard().removeObject(storedKey);
    cloud().removeObject(storedKey);
}

void QSCloudDefaults::resetAllValues()
{
    // A snapshot, so removals do not disturb the loop; every cloud key is removed, prefixed or
    // not, while keys only in the standard settings stay.
    const QVariantMap snapshot = cloud().dictionaryRepresentation();
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it)
        removeObjectForKey(it.key());
    cloud().synchronize();
}

void QSCloudDefaults::addDefault(const QVariant &value, const QString &key)
{
    // Nil is refused, because defaultForKey answers nil for a key with no default.
    if (!value.isValid()) {
        QSLogError("No default registered for %@: the value is nil", key);
        return;
    }
    sharedInstance().defaults_.with([&](QVariantMap &defaults) { defaults.insert(key, value); });
    // Also registered under the prefixed key, so the standard settings answer it directly.
    standard().registerDefaults({{cloudKey(key), value}});
}

QVariant QSCloudDefaults::defaultForKey(const QString &key)
{
    return sharedInstance().defaults_.with([&](const QVariantMap &defaults) { return defaults.value(key); });
}

QVariantMap QSCloudDefaults::defaults() const
{
    return defaults_.get();
}

QString QSCloudDefaults::cloudKey(const QString &key)
{
    // The prefix is prepended as is; deCloudedKeyFor strips it back off.
    return QLatin1String(KeyPrefix) + key;
}

void QSCloudDefaults::startSyncing()
{
    QSCloudDefaults &shared = sharedInstance();
    CloudKeyValueStore &store = cloud();
    // Reconnects only when the store differs, so repeated starts add no second connection;
    // synchronize runs on every call.
    if (shared.syncedStore_ != &store) {
        QObject::disconnect(shared.syncConnection_);
        shared.syncedStore_ = &store;
        shared.syncConnection_ = connect(&store, &CloudKeyValueStore::didChangeExternally, &shared,
                                         &QSCloudDefaults::receiveUpdatesFromiCloud);
    }
    if (store.synchronize())
        QSLogInfo("iCloud sync success");
    else
        QSLogError("iCloud synchronize failed");
}

void QSCloudDefaults::stopSyncing()
{
    QSCloudDefaults &shared = sharedInstance();
    QObject::disconnect(shared.syncConnection_);
    shared.syncConnection_ = {};
    shared.syncedStore_ = nullptr;
}

QString QSCloudDefaults::deCloudedKeyFor(const QString &storedKey) const
{
    // Keys without the prefix come back unchanged.
    return isCloudKey(storedKey) ? storedKey.mid(qsizetype(qstrlen(KeyPrefix))) : storedKey;
}

bool QSCloudDefaults::isCloudKey(const QString &storedKey) const
{
    return storedKey.startsWith(QLatin1String(KeyPrefix));
}

void QSCloudDefaults::receiveUpdatesFromiCloud(int reason, const QStringList &changedKeys)
{
    // Reports may arrive on another thread; updates are applied on the main thread, and the
    // QPointer skips them if the instance is gone.
    if (isMainThread()) {
        applyUpdatesFromiCloud(reason, changedKeys);
        return;
    }
    runOnMain([self = QPointer<QSCloudDefaults>(this), reason, changedKeys] {
        if (self)
            self->applyUpdatesFromiCloud(reason, changedKeys);
    });
}

void QSCloudDefaults::applyUpdatesFromiCloud(int reason, const QStringList &changedKeys)
{
    // An account change is only logged; its keys are then applied like any other report.
    if (reason == CloudKeyValueStore::AccountChange)
        QSLogInfo("iCloud NSUbiquitousKeyValueStoreAccountChange");
    if (reason == CloudKeyValueStore::QuotaViolationChange) {
        QSLogError("iCloud NSUbiquitousKeyValueStoreQuotaViolationChange");
        // The keys reported are the writes the cloud refused: its copy is the old one, and taking
        // it back would undo the user's latest local change. The local values stay as they are.
        return;
    }
    for (const QString &storedKey : changedKeys) {
        // Keys without the prefix are ignored.
        if (!isCloudKey(storedKey))
            continue;
        const QVariant value = cloud().objectForKey(storedKey);
        const QString key = deCloudedKeyFor(storedKey);
        // Values may carry stream addresses with their credentials: the key only.
        QSLogInfo("fromCloud: %@", key);
        // updateCloud is false so a value from the cloud is not written back; a value equal to the
        // local one posts nothing.
        setObject(value, key, false);
    }
}
