/*
 * Keeps a key-value map on this device and mirrors it through a shared cloud folder that holds one
 * JSON record per key. Changes go into held_ and get a version (time, device id). They are marked
 * dirty and a delayed synchronize is scheduled. synchronize pushes dirty keys under a lock file,
 * then pulls every record whose version differs, and reports changes that came from elsewhere
 * through a queued didChangeExternally. All held state sits in held_ under mutex_. It is loaded
 * lazily from a SettingsStore on first use and written back in batches by a delayed flush.
 */
#include "platform/CloudKeyValueStore.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/PlistCodec.h"
#include "platform/PlistEqual.h"
#include "platform/Scheduler.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QThread>
#include <QUuid>
#include <vector>

QS_DEFINE_LOGGING(CloudKeyValueStore, 7)

namespace {
// A push waits 1 s after a change, a pull 200 ms after a folder change, and a local state save 300
// ms. Each batches what arrives meanwhile. Taking the folder lock gives up after 5 s.
constexpr qint64 PushDelayMs = 1000;
constexpr qint64 PullDelayMs = 200;
constexpr qint64 StateDelayMs = 300;
constexpr int LockWaitMs = 5000;

const QString RecordsFolderName = QStringLiteral("KeyValueStore");
const QString RecordSuffix = QStringLiteral(".json");
const QString RecordFormat = QStringLiteral("ReelcastCloudRecord");

// Local state keys.
const QString StateDeviceId = QStringLiteral("deviceId");
const QString StateAccount = QStringLiteral("account");
const QString StateValues = QStringLiteral("values");
const QString StateKnown = QStringLiteral("known");
const QString StateDirty = QStringLiteral("dirty");
const QString StateInitialSyncDone = QStringLiteral("initialSyncDone");

// current is what defaultStore hands out. Retired stores stay allocated until
// resetDefaultForTesting deletes them. flushRegistered makes the exit routine register only once.
struct DefaultStores
{
    QMutex mutex;
    CloudKeyValueStore *current = nullptr;
    std::vector<CloudKeyValueStore *> retired;
    bool flushRegistered = false;
};

// Never destroyed: the store is synchronised by the application's exit routine, not by static
// destruction.
DefaultStores &defaultStores()
{
    static auto *stores = new DefaultStores;
    return *stores;
}

QString defaultStatePath()
{
    return Paths::preferencesDir() + QStringLiteral("/CloudKeyValueStore.json");
}

// The size counted against the quota is the key's UTF-8 length plus the archived value. For
// example, key "abc" with a value archiving to 40 bytes counts 43.
qint64 entrySize(const QString &key, const QVariant &value)
{
    return key.toUtf8().size() + PlistCodec::archive(value).size();
}
} // namespace

// Time decides first and the device id breaks ties, so two devices writing in the same millisecond
// still give one order that every device agrees on.
bool CloudKeyValueStore::Version::operator<(const Version &other) const
{
    return time != other.time ? time < other.time : device < other.device;
}

CloudKeyValueStore::CloudKeyValueStore(const QString &cloudFolder, const QString &localStateFile, QObject *parent)
    : QObject(parent)
    , cloudFolder_(cloudFolder)
    , state_(std::make_unique<SettingsStore>(localStateFile))
{
    // The watcher and the scheduled syncs belong to the main thread.
    QCoreApplication *app = QCoreApplication::instance();
    // Only a store without a parent is moved, since Qt refuses to move an object that has a
    // parent.
    if (app && !parent && thread() != app->thread())
        moveToThread(app->thread());
    // The watcher must be made on the main thread: directly when already there, otherwise queued
    // to the store, which now lives on the main thread.
    if (isMainThread())
        startWatching();
    else
        QMetaObject::invokeMethod(this, &CloudKeyValueStore::startWatching, Qt::QueuedConnection);
}

CloudKeyValueStore::~CloudKeyValueStore()
{
    QMutexLocker locker(&mutex_);
    // Any state change still waiting for its delayed save is handed to the state store now.
    flushStateLocked(); // the state store writes it as it goes
}

// Reuses the current store while the cloud folder and state path are unchanged. Otherwise it
// retires the old one and makes a new store bound to the current data root.
CloudKeyValueStore &CloudKeyValueStore::defaultStore()
{
    DefaultStores &stores = defaultStores();
    QMutexLocker locker(&stores.mutex);
    if (!stores.flushRegistered) {
        stores.flushRegistered = true;
        qAddPostRoutine(&CloudKeyValueStore::flushDefault);
    }
    const QString cloud = Paths::cloudDir();
    const QString statePath = defaultStatePath();
    if (stores.current) {
        if (stores.current->cloudFolder_ == cloud && stores.current->state_->filePath() == statePath)
            return *stores.current;
        // The folders moved (tests): the old store stays alive for references still held.
        stores.current->retire();
        stores.retired.push_back(stores.current);
    }
    stores.current = new CloudKeyValueStore(cloud, statePath);
    {
        // The new store lives on the main thread, where its queued startWatching and first pull
        // may already be running when this is called from elsewhere.
        QMutexLocker storeLocker(&stores.current->mutex_); // its scheduled pull may already run
        // staleLocked compares against this root: once the data root moves, the next synchronize
        // retires this store for good.
        stores.current->held_.boundRoot = Paths::dataRoot();
    }
    stores.current->state_->bindToDataRoot();
    return *stores.current;
}

// At application exit: synchronizes first (which takes mutex_ itself), then locks the store to
// write pending state and push the state store to disk.
void CloudKeyValueStore::flushDefault()
{
    DefaultStores &stores = defaultStores();
    QMutexLocker locker(&stores.mutex);
    if (!stores.current)
        return;
    stores.current->synchronize();
    QMutexLocker storeLocker(&stores.current->mutex_);
    stores.current->flushStateLocked();
    stores.current->state_->synchronize();
}

void CloudKeyValueStore::resetDefaultForTesting()
{
    DefaultStores &stores = defaultStores();
    // The registry is emptied under its lock; each store is then synchronized and deleted outside
    // it.
    std::vector<CloudKeyValueStore *> doomed;
    {
        QMutexLocker locker(&stores.mutex);
        doomed.swap(stores.retired);
        if (stores.current)
            doomed.push_back(stores.current);
        stores.current = nullptr;
    }
    for (CloudKeyValueStore *store : doomed) {
        store->synchronize();
        delete store;
    }
}

QString CloudKeyValueStore::cloudFolder() const
{
    return cloudFolder_;
}

QString CloudKeyValueStore::deviceId() const
{
    QMutexLocker locker(&mutex_);
    ensureLoadedLocked();
    return held_.deviceId;
}

QVariant CloudKeyValueStore::objectForKey(const QString &key) const
{
    QMutexLocker locker(&mutex_);
    ensureLoadedLocked();
    return held_.values.value(key);
}

QVariantMap CloudKeyValueStore::dictionaryRepresentation() const
{
    QMutexLocker locker(&mutex_);
    ensureLoadedLocked();
    return held_.values;
}

// Returns false for an empty key, a value that is not a property-list value, or a change over
// quota. Removing a key that is absent does nothing and returns true.
bool CloudKeyValueStore::setObject(const QVariant &value, const QString &key)
{
    if (key.isEmpty())
        return false;
    bool ok = false;
    const QVariant stored = PlistCodec::normalized(value, &ok);
    if (!ok) {
        QSLogError("Not stored in the cloud: the value for %@ is not a property-list value", key);
        return false;
    }
    QMutexLocker locker(&mutex_);
    ensureLoadedLocked();
    // An invalid stored value means removal.
    if (!stored.isValid() && !held_.values.contains(key))
        return true;
    if (stored.isValid()) {
        // The old entry's size is replaced, not added. For example, with 1000 bytes held, the
        // key's old entry at 100 and the new one at 150, the total becomes 1050. The key count
        // grows only for a key not yet held.
        const qint64 bytes = held_.totalBytes - held_.sizes.value(key) + entrySize(key, stored);
        const qsizetype keys = held_.values.size() + (held_.values.contains(key) ? 0 : 1);
        if (bytes > QuotaBytes || keys > QuotaKeys) {
            QSLogError("Cloud store quota exceeded (%lld bytes, %lld keys): %@ not stored", bytes,
                       qint64(keys), key);
            // The quota violation is reported through the same queued signal as outside changes,
            // and nothing is stored.
            report({{QuotaViolationChange, {key}}});
            return false;
        }
    }
    setValueLocked(key, stored);
    const Version held = held_.known.value(key);
    // The new time is at least one past the held version, so it orders after it even if the clock
    // went back. For example, held 5000 and now 4000 gives 5001.
    held_.known.insert(key, {qMax(Clock::current().now().toMSecsSinceEpoch(), held.time + 1), held_.deviceId});
    // A dirty key is pushed on the next sync, and a pull leaves it alone until then.
    held_.dirty.insert(key);
    markStateDirtyLocked();
    schedulePushLocked();
    return true;
}

void CloudKeyValueStore::removeObject(const QString &key)
{
    setObject(QVariant(), key);
}

bool CloudKeyValueStore::synchronize()
{
    Reports reports;
    bool ok = false;
    {
        QMutexLocker locker(&mutex_);
        // A store whose data root has moved is retired before anything is read or written, and a
        // retired store never syncs again.
        if (staleLocked()) {
            held_.retired = true;
            state_->stopPersisting();
        }
        if (held_.retired)
            return false;
        ensureLoadedLocked();
        ok = syncLocked(&reports);
    }
    // Reports are emitted only after mutex_ is released.
    report(reports);
    return ok;
}

QString CloudKeyValueStore::recordsFolder() const
{
    return cloudFolder_ + QLatin1Char('/') + RecordsFolderName;
}

// Record file names come from the key's base64url text with no padding. For example, key "a" gives
// "YQ.json". Names over 200 characters become "h-" plus the 64-character SHA-256 hex.
QString CloudKeyValueStore::recordPath(const QString &key) const
{
    // The key itself is inside the record; the name only has to be unique and safe.
    const QByteArray utf8 = key.toUtf8();
    QString name = QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    if (name.size() > 200)
        name = QStringLiteral("h-")
               + QString::fromLatin1(QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex());
    return recordsFolder() + QLatin1Char('/') + name + RecordSuffix;
}

// Runs once per store. It rebuilds values through setValueLocked so sizes and totalBytes match
// what was saved.
void CloudKeyValueStore::ensureLoadedLocked() const
{
    if (held_.loaded)
        return;
    held_.loaded = true;
    held_.deviceId = state_->stringForKey(StateDeviceId);
    // The device id is made on first use and kept in the state file, so the versions this device
    // writes stay recognisable across runs.
    if (held_.deviceId.isEmpty()) {
        held_.deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        state_->setString(held_.deviceId, StateDeviceId);
    }
    const QVariantMap values = state_->dictionaryForKey(StateValues);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        setValueLocked(it.key(), it.value());
    const QVariantMap known = state_->dictionaryForKey(StateKnown);
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        const QVariantMap version = it.value().toMap();
        held_.known.insert(it.key(), {version.value(QStringLiteral("time")).toLongLong(),
                                 version.value(QStringLiteral("device")).toString()});
    }
    for (const QVariant &key : state_->arrayForKey(StateDirty))
        held_.dirty.insert(key.toString());
    held_.initialSyncDone = state_->boolForKey(StateInitialSyncDone);

    // The account is the cloud folder path. When a different non-empty one was saved, every held
    // value is dropped. Its keys are kept to be reported as AccountChange after the next
    // successful sync. An empty saved account (first run) keeps what was loaded.
    const QString account = state_->stringForKey(StateAccount);
    if (!account.isEmpty() && account != cloudFolder_) {
        // Another account: what this device held belongs to the old one.
        held_.accountChangedKeys = held_.values.keys();
        held_.values.clear();
        held_.sizes.clear();
        held_.totalBytes = 0;
        held_.known.clear();
        held_.dirty.clear();
        held_.initialSyncDone = false;
    }
    // Also true on first run, so the account is saved then too.
    if (account != cloudFolder_) {
        state_->setString(cloudFolder_, StateAccount);
        markStateDirtyLocked();
    }
}

// At most one delayed save is pending. A retired store schedules none, but stateDirty is still set
// so a later flush writes it.
void CloudKeyValueStore::markStateDirtyLocked() const
{
    held_.stateDirty = true;
    if (held_.stateSaveScheduled || held_.retired)
        return;
    held_.stateSaveScheduled = true;
    // The local copy is written in one go a little later, so a burst of changes costs one copy.
    Scheduler::current().schedule(
        StateDelayMs,
        [this] {
            QMutexLocker locker(&mutex_);
            held_.stateSaveScheduled = false;
            flushStateLocked();
        },
        const_cast<CloudKeyValueStore *>(this));
}

// Writes nothing unless something changed since the last flush. The dirty keys are sorted so the
// saved list does not depend on set order.
void CloudKeyValueStore::flushStateLocked() const
{
    if (!held_.stateDirty)
        return;
    held_.stateDirty = false;
    QVariantMap known;
    for (auto it = held_.known.cbegin(); it != held_.known.cend(); ++it)
        known.insert(it.key(), QVariantMap{{QStringLiteral("time"), it.value().time},
                                           {QStringLiteral("device"), it.value().device}});
    QStringList dirty(held_.dirty.cbegin(), held_.dirty.cend());
    dirty.sort();
    state_->setObject(held_.values, StateValues);
    state_->setObject(known, StateKnown);
    state_->setObject(dirty, StateDirty);
    state_->setBool(held_.initialSyncDone, StateInitialSyncDone);
}

void CloudKeyValueStore::setValueLocked(const QString &key, const QVariant &value) const
{
    // take returns 0 for an absent key, so totalBytes always equals the sum of sizes.
    held_.totalBytes -= held_.sizes.take(key);
    if (value.isValid()) {
        const qint64 size = entrySize(key, value);
        held_.values.insert(key, value);
        held_.sizes.insert(key, size);
        held_.totalBytes += size;
    } else {
        held_.values.remove(key);
    }
}

// A pending account change comes first. Before the first full sync, changes count as the initial
// sync, and afterwards as server changes.
int CloudKeyValueStore::changeReasonLocked() const
{
    if (!held_.accountChangedKeys.isEmpty())
        return AccountChange;
    return held_.initialSyncDone ? ServerChange : InitialSyncChange;
}

// Pushes before pulling, so local changes reach the folder first. When either step fails, nothing
// is marked done: account-change keys and initialSyncDone wait for a later successful sync.
bool CloudKeyValueStore::syncLocked(Reports *reports)
{
    if (!Paths::ensureDir(recordsFolder())) {
        QSLogError("Cloud folder %@ cannot be used", recordsFolder());
        return false;
    }
    const bool pushed = pushLocked(reports);
    const bool pulled = pullLocked(reports);
    if (!pushed || !pulled)
        return false;
    if (!held_.accountChangedKeys.isEmpty()) {
        // Account-change keys join any already reported for that reason, each key once.
        QStringList &keys = (*reports)[AccountChange];
        for (const QString &key : std::as_const(held_.accountChangedKeys)) {
            if (!keys.contains(key))
                keys.append(key);
        }
        held_.accountChangedKeys.clear();
    }
    if (!held_.initialSyncDone) {
        held_.initialSyncDone = true;
        markStateDirtyLocked();
    }
    return true;
}

bool CloudKeyValueStore::pushLocked(Reports *reports)
{
    if (held_.dirty.isEmpty())
        return true; // no lock file: taking one would wake every watcher for nothing
    // The lock file keeps devices from writing records at the same time. One older than 30 s
    // counts as stale and is taken over.
    QLockFile lock(recordsFolder() + QStringLiteral("/.lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(LockWaitMs)) {
        QSLogError("Cloud folder %@ stays locked; changes not pushed", recordsFolder());
        return false;
    }
    // Sorted so keys are written in a fixed order. A failed write returns at once and leaves that
    // key and the rest dirty for the next sync.
    QStringList keys(held_.dirty.cbegin(), held_.dirty.cend());
    keys.sort();
    for (const QString &key : std::as_const(keys)) {
        const QString path = recordPath(key);
        Record existing;
        // The record is only taken as the same key when its stored key matches. An equal or older
        // version is overwritten by the local value.
        if (QFile::exists(path) && readRecord(path, &existing) && existing.key == key
            && held_.known.value(key) < existing.version) {
            // Another device wrote later: its value wins.
            held_.dirty.remove(key);
            adoptLocked(existing, reports);
            continue;
        }
        // A removed key has no value, so it is written as a record marked removed.
        if (!writeRecord({key, held_.values.value(key), held_.known.value(key)}))
            return false;
        held_.dirty.remove(key);
        markStateDirtyLocked();
    }
    return true;
}

// Reads every record file in name order and skips unreadable or damaged ones. It also skips keys
// with a push pending and records whose version equals the known one. Any other version, newer or
// older, is adopted.
bool CloudKeyValueStore::pullLocked(Reports *reports)
{
    QDir folder(recordsFolder());
    if (!folder.exists())
        return false;
    const QStringList names = folder.entryList({QLatin1Char('*') + RecordSuffix}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        Record record;
        if (!readRecord(folder.filePath(name), &record))
            continue;
        if (held_.dirty.contains(record.key) || held_.known.value(record.key) == record.version)
            continue;
        adoptLocked(record, reports);
    }
    return true;
}

// Every adopted record updates the value and the known version. A key is reported only when its
// value really changed, by type or by content, and the version came from another device.
void CloudKeyValueStore::adoptLocked(const Record &record, Reports *reports)
{
    const QVariant old = held_.values.value(record.key);
    setValueLocked(record.key, record.value);
    held_.known.insert(record.key, record.version);
    markStateDirtyLocked();
    const bool changed = old.typeId() != record.value.typeId() || !plistEqual(old, record.value);
    if (changed && record.version.device != held_.deviceId) {
        QStringList &keys = (*reports)[changeReasonLocked()];
        if (!keys.contains(record.key))
            keys.append(record.key);
    }
}

// A record needs the format tag, a string key, a numeric time and a string device. One marked
// removed yields an invalid value, and a value that fails to decode counts as damaged.
bool CloudKeyValueStore::readRecord(const QString &path, Record *record) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QSLogWarn("Cloud record %@ unreadable: %@", path, file.errorString());
        return false;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    bool ok = root.value(QStringLiteral("format")).toString() == RecordFormat
              && root.value(QStringLiteral("key")).isString() && root.value(QStringLiteral("time")).isDouble()
              && root.value(QStringLiteral("device")).isString();
    QVariant value;
    if (ok && !root.value(QStringLiteral("removed")).toBool())
        value = PlistCodec::decode(root.value(QStringLiteral("value")), &ok);
    if (!ok) {
        QSLogWarn("Cloud record %@ damaged; skipped", path);
        return false;
    }
    record->key = root.value(QStringLiteral("key")).toString();
    record->value = value;
    // JSON numbers are doubles, exact for millisecond times up to 2^53.
    record->version = {qint64(root.value(QStringLiteral("time")).toDouble()),
                       root.value(QStringLiteral("device")).toString()};
    return true;
}

bool CloudKeyValueStore::writeRecord(const Record &record) const
{
    QJsonObject root{{QStringLiteral("format"), RecordFormat},
                     {QStringLiteral("key"), record.key},
                     {QStringLiteral("time"), double(record.version.time)},
                     {QStringLiteral("device"), record.version.device}};
    if (record.value.isValid())
        root.insert(QStringLiteral("value"), PlistCodec::encode(record.value));
    else
        root.insert(QStringLiteral("removed"), true);
    // Written atomically, so other devices reading the folder see either the old record or the
    // whole new one.
    const AtomicFileWriter::Result written =
        AtomicFileWriter::write(recordPath(record.key), QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!written.ok()) {
        QSLogError("Cloud record not written: %@", written.errorString);
        return false;
    }
    return true;
}

// One queued signal per reason that has keys, emitted on the store's thread after the caller has
// let go of mutex_.
void CloudKeyValueStore::report(const Reports &reports)
{
    for (auto it = reports.cbegin(); it != reports.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const int reason = it.key();
        const QStringList keys = it.value();
        QMetaObject::invokeMethod(
            this, [this, reason, keys] { Q_EMIT didChangeExternally(reason, keys); }, Qt::QueuedConnection);
    }
}

void CloudKeyValueStore::schedulePushLocked()
{
    // One scheduled push at a time. The flag is cleared before synchronize, so a change made
    // during that sync schedules another.
    if (held_.pushScheduled || held_.retired)
        return;
    held_.pushScheduled = true;
    Scheduler::current().schedule(
        PushDelayMs,
        [this] {
            {
                QMutexLocker locker(&mutex_);
                held_.pushScheduled = false;
            }
            synchronize();
        },
        this);
}

void CloudKeyValueStore::schedulePullLocked()
{
    // Folder changes in a burst lead to one pull, 200 ms after the first of them.
    if (held_.pullScheduled || held_.retired)
        return;
    held_.pullScheduled = true;
    Scheduler::current().schedule(
        PullDelayMs,
        [this] {
            {
                QMutexLocker locker(&mutex_);
                held_.pullScheduled = false;
            }
            synchronize();
        },
        this);
}

void CloudKeyValueStore::startWatching()
{
    QMutexLocker locker(&mutex_);
    // Makes the watcher once per store, and never for a retired one. When the folder cannot be
    // made, no watcher is made.
    if (held_.retired || held_.watcher)
        return;
    if (!Paths::ensureDir(recordsFolder())) {
        QSLogError("Cloud folder %@ cannot be used; changes of other devices arrive only on synchronize",
                   recordsFolder());
        return;
    }
    held_.watcher = new QFileSystemWatcher(this);
    connect(held_.watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        QMutexLocker innerLocker(&mutex_);
        schedulePullLocked();
    });
    if (!held_.watcher->addPath(recordsFolder()))
        QSLogWarn("Cloud folder %@ cannot be watched; changes of other devices arrive only on synchronize",
                  recordsFolder());
    // Changes made while this device was away.
    schedulePullLocked();
}

bool CloudKeyValueStore::staleLocked() const
{
    // Only a store given a bound root (the default store) can go stale.
    return !held_.boundRoot.isEmpty() && held_.boundRoot != Paths::dataRoot();
}

// After this, the store schedules no pushes, pulls or state saves, and its state store stops
// persisting.
void CloudKeyValueStore::retire()
{
    QMutexLocker locker(&mutex_);
    held_.retired = true;
    state_->stopPersisting();
    if (held_.watcher) {
        // Deleted on its own thread; it must stop waking this store at once.
        held_.watcher->disconnect(this);
        held_.watcher->deleteLater();
        held_.watcher = nullptr;
    }
}
