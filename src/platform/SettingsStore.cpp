/*
 * Holds a settings map read lazily from a JSON file and written back after changes, with
 * registered defaults as an unsaved fallback. Every public method takes the store's mutex; a
 * change marks the state dirty and schedules one save SaveDelayMs later on the current Scheduler,
 * while synchronize, destruction and the post routine write at once. Shared stores live per role
 * in a never-destroyed registry, and a store whose data root has moved stops writing for good. An
 * unreadable file is renamed aside and the store starts empty; if the rename fails, the file is
 * never overwritten.
 */
#include "platform/SettingsStore.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/PlistCodec.h"
#include "platform/PlistEqual.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <vector>

QS_DEFINE_LOGGING(SettingsStore, 7)

namespace {
// Changes within this delay share one write: three setObject calls 100 ms apart give a single
// save.
constexpr qint64 SaveDelayMs = 500;
const QString FormatKey = QStringLiteral("format");
const QString FormatName = QStringLiteral("ReelcastSettings");
const QString VersionKey = QStringLiteral("version");
const QString ValuesKey = QStringLiteral("values");

struct SharedStores
{
    QMutex mutex;
    std::map<QString, std::unique_ptr<SettingsStore>> current; // by role
    // Replaced stores stay here, not persisting, so references handed out earlier never dangle.
    std::vector<std::unique_ptr<SettingsStore>> retired;
    bool flushRegistered = false;
};

// Never destroyed: the stores are written by the application's exit routine, not by static
// destruction, when the logger may already be gone.
SharedStores &sharedStores()
{
    static auto *stores = new SharedStores;
    return *stores;
}

// The suffix carries the clock's time down to milliseconds, so several damaged files kept aside
// get distinct names; Clock::current lets tests fix it.
QString asideName(const QString &path)
{
    return path + QStringLiteral(".damaged-")
           + Clock::current().now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
}
} // namespace

SettingsStore::SettingsStore(const QString &filePath)
    : filePath_(filePath)
    , saveContext_(std::make_unique<QObject>())
{
}

SettingsStore::~SettingsStore()
{
    QMutexLocker locker(&mutex_);
    // Writes only pending changes of a store still persisting and still under the data root it was
    // bound to.
    if (state_.dirty && state_.persisting && !staleLocked())
        saveLocked();
}

QString SettingsStore::standardDomainName()
{
    return QStringLiteral("com.quellmoorSoftware.Reelcast");
}

SettingsStore &SettingsStore::standard()
{
    return shared(QStringLiteral("standard"),
                  Paths::preferencesDir() + QLatin1Char('/') + standardDomainName() + QStringLiteral(".json"));
}

SettingsStore &SettingsStore::suite(const QString &name)
{
    return shared(QStringLiteral("suite:") + name,
                  Paths::groupDir(name) + QStringLiteral("/Library/Preferences/") + name + QStringLiteral(".json"));
}

SettingsStore &SettingsStore::shared(const QString &role, const QString &filePath)
{
    SharedStores &stores = sharedStores();
    QMutexLocker locker(&stores.mutex);
    if (!stores.flushRegistered) {
        stores.flushRegistered = true;
        // Registered once; Qt runs post routines while the application object is destroyed,
        // writing every current store.
        qAddPostRoutine(&SettingsStore::flushShared);
    }
    auto it = stores.current.find(role);
    if (it != stores.current.end()) {
        // Same role and path: the existing object is returned, so repeated calls share one store.
        if (it->second->filePath() == filePath)
            return *it->second;
        // The data root moved (tests): keep the old object alive for references still held, but
        // never write it again into a folder that is no longer ours.
        it->second->stopPersisting();
        stores.retired.push_back(std::move(it->second));
        stores.current.erase(it);
    }
    auto store = std::make_unique<SettingsStore>(filePath);
    store->bindToDataRoot();
    SettingsStore &result = *store;
    stores.current.emplace(role, std::move(store));
    return result;
}

void SettingsStore::flushShared()
{
    SharedStores &stores = sharedStores();
    QMutexLocker locker(&stores.mutex);
    for (auto &entry : stores.current)
        entry.second->synchronize();
}

void SettingsStore::resetSharedForTesting()
{
    SharedStores &stores = sharedStores();
    std::map<QString, std::unique_ptr<SettingsStore>> current;
    std::vector<std::unique_ptr<SettingsStore>> retired;
    {
        QMutexLocker locker(&stores.mutex);
        // Swapped out under the registry lock, then destroyed outside it when these locals go out
        // of scope, since each destructor takes its own store's mutex and may write a file.
        current.swap(stores.current);
        retired.swap(stores.retired);
    }
    // Destruction writes what is pending for the stores whose data root is still in place.
}

QString SettingsStore::filePath() const
{
    return filePath_;
}

QVariant SettingsStore::objectForKey(const QString &key) const
{
    // A null key is ignored; an empty but non-null key is accepted.
    if (key.isNull())
        return {};
    QMutexLocker locker(&mutex_);
    ensureLoadedLocked();
    auto it = state_.values.constFind(key);
    if (it != state_.values.constEnd())
        return it.value();
    // Falls back to a registered default, or an invalid QVariant when neither has the key.
    return state_.registered.value(key);
}

void SettingsStore::setObject(const QVariant &value, const QString &key)
{
    if (key.isNull())
        return;
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    bool ok = false;
    const QVariant stored = PlistCodec::normalized(value, &ok);
    if (!ok) {
        QSLogError("Not stored: the value for %@ is not a property-list value (%@)", key,
                   QString::fromLatin1(value.typeName()));
        return;
    }
    QMutexLocker locker(&mutex_);
    ensureLoadedLocked();
    // Values refreshed on a timer (the player's playing flag) would otherwise rewrite the file each time.
    const auto existing = state_.values.constFind(key);
    // plistEqual compares the normalized forms, so an unchanged value neither marks the store
    // dirty nor schedules a save.
    if (existing != state_.values.constEnd() && plistEqual(existing.value(), stored))
        return;
    state_.values.insert(key, stored);
    state_.dirty = true;
    scheduleSaveLocked();
}

void SettingsStore::removeObject(const QString &key)
{
    if (key.isNull())
        return;
    QMutexLocker locker(&mutex_);
    ensureLoadedLocked();
    // Removing a missing key changes nothing and schedules no save.
    if (state_.values.remove(key) == 0)
        return;
    state_.dirty = true;
    scheduleSaveLocked();
}

bool SettingsStore::synchronize()
{
    QMutexLocker locker(&mutex_);
    if (!state_.dirty)
        return true;
    // Once stale, the store stops persisting for good, and synchronize answers false while changes
    // stay pending.
    if (staleLocked())
        state_.persisting = false;
    if (!state_.persisting)
        return false;
    return saveLocked();
}

void SettingsStore::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker locker(&mutex_);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        bool ok = false;
        const QVariant value = PlistCodec::normalized(it.value(), &ok);
        // Defaults are never marked dirty and never written to the file.
        if (!ok || !value.isValid()) {
            QSLogError("Default not registered: the value for %@ is not a property-list value", it.key());
            continue;
        }
        state_.registered.insert(it.key(), value);
    }
}

QVariantMap SettingsStore::registeredDefaults() const
{
    QMutexLocker locker(&mutex_);
    return state_.registered;
}

QVariantMap SettingsStore::persistentDomain() const
{
    QMutexLocker locker(&mutex_);
    ensureLoadedLocked();
    return state_.values;
}

QVariantMap SettingsStore::dictionaryRepresentation() const
{
    QMutexLocker locker(&mutex_);
    ensureLoadedLocked();
    QVariantMap all = state_.registered;
    // Stored values override registered defaults with the same key.
    all.insert(state_.values);
    return all;
}

void SettingsStore::removePersistentDomain()
{
    QMutexLocker locker(&mutex_);
    ensureLoadedLocked();
    state_.values.clear();
    state_.dirty = true;
    scheduleSaveLocked();
}

void SettingsStore::ensureLoadedLocked() const
{
    if (!state_.loaded) {
        // Marked loaded before reading, so a failed load is not tried again on the next call.
        state_.loaded = true;
        loadLocked();
    }
}

void SettingsStore::loadLocked() const
{
    QFile file(filePath_);
    // A missing file is no error: the store starts empty and the first save creates it.
    if (!file.exists())
        return;
    QString problem;
    QVariantMap loaded;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
        const QJsonObject root = document.object();
        // On a parse error document.object() is empty, so the parse error is checked before the
        // format fields.
        if (parseError.error != QJsonParseError::NoError)
            problem = parseError.errorString();
        else if (root.value(FormatKey).toString() != FormatName || !root.value(ValuesKey).isObject())
            problem = QStringLiteral("not a settings file");
        else {
            const QJsonObject values = root.value(ValuesKey).toObject();
            // Stops at the first bad value; the partial map is discarded and the whole file
            // treated as damaged.
            for (auto it = values.begin(); it != values.end() && problem.isEmpty(); ++it) {
                bool ok = false;
                const QVariant value = PlistCodec::decode(it.value(), &ok);
                if (!ok || !value.isValid())
                    problem = QStringLiteral("bad value for ") + it.key();
                else
                    loaded.insert(it.key(), value);
            }
        }
        file.close();
    }
    if (problem.isEmpty()) {
        state_.values = loaded;
        return;
    }
    // Keep the user's file: move it aside before anything can replace it.
    const QString aside = asideName(filePath_);
    // The file is moved aside before any save could replace it; when the rename fails, readOnly
    // makes every later save refuse.
    if (QFile::rename(filePath_, aside)) {
        QSLogError("Settings file %@ could not be read (%@); kept as %@, starting empty", filePath_, problem, aside);
    } else {
        state_.readOnly = true;
        QSLogError("Settings file %@ could not be read (%@) nor moved aside; changes will not be saved",
                   filePath_, problem);
    }
}

void SettingsStore::scheduleSaveLocked()
{
    // At most one save is pending; changes made before it fires are written by that same save.
    if (state_.saveScheduled || !state_.persisting)
        return;
    state_.saveScheduled = true;
    Scheduler::current().schedule(
        SaveDelayMs,
        [this] {
            QMutexLocker locker(&mutex_);
            state_.saveScheduled = false;
            // Staleness is checked again when the timer fires, as the data root may have moved
            // during the delay.
            if (staleLocked())
                state_.persisting = false;
            if (state_.dirty && state_.persisting)
                saveLocked();
        },
        saveContext_.get());
}

bool SettingsStore::staleLocked() const
{
    // An empty bound root means the store was never bound, and such a store never counts as stale.
    return !state_.boundRoot.isEmpty() && state_.boundRoot != Paths::dataRoot();
}

bool SettingsStore::saveLocked()
{
    if (state_.readOnly) {
        QSLogError("Settings not saved: %@ could not be read earlier and is left as it was", filePath_);
        return false;
    }
    QJsonObject values;
    for (auto it = state_.values.cbegin(); it != state_.values.cend(); ++it)
        values.insert(it.key(), PlistCodec::encode(it.value()));
    // The file holds a format tag, version 1 and the encoded values; loadLocked accepts only this
    // format tag and an object of values.
    const QJsonObject root{{FormatKey, FormatName}, {VersionKey, 1}, {ValuesKey, values}};
    const AtomicFileWriter::Result written =
        AtomicFileWriter::write(filePath_, QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!written.ok()) {
        QSLogError("Settings not saved: %@", written.errorString);
        return false;
    }
    // Dirty is cleared only after a successful write, so a failed save is tried again by the next
    // synchronize or scheduled save.
    state_.dirty = false;
    return true;
}

void SettingsStore::bindToDataRoot()
{
    QMutexLocker locker(&mutex_);
    state_.boundRoot = Paths::dataRoot();
}

void SettingsStore::stopPersisting()
{
    QMutexLocker locker(&mutex_);
    // A save already scheduled still fires, but finds persisting false and writes nothing.
    state_.persisting = false;
}
