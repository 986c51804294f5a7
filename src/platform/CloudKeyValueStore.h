#pragma once

#include "platform/Logger.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class QFileSystemWatcher;
class SettingsStore;

// The cloud key-value store stand-in. A shared folder is the account; every data root holding a
// store on that folder is one device. Values live locally (in memory and in a local state file)
// and travel through the folder: local changes are pushed shortly after they are made and on
// synchronize(); other devices' changes are pulled when the folder changes (watched, debounced)
// and on synchronize(), then reported by didChangeExternally. A device's own writes are never
// reported back to it.
//
// Folder format: "<cloud folder>/KeyValueStore/<encoded key>.json", one file per key, each written
// atomically, holding the key, its value (type-tagged, see PlistCodec) or a removal mark, the
// writing device and a version time. Pushes take a lock file in that folder; the later version
// wins per key (a write always gets a version above the one it replaces, so a change made after
// seeing another device's value beats it even when the two clocks agree).
//
// Quota: 1 MiB over all keys and values and 1024 keys. A write past it is refused: the value stays
// as it was and didChangeExternally reports QuotaViolationChange with the refused key.
// Safe to use from any thread; the object itself lives on the main thread.
class CloudKeyValueStore final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    enum ChangeReason : int {
        ServerChange = 0,
        InitialSyncChange = 1,
        QuotaViolationChange = 2,
        AccountChange = 3,
    };
    static constexpr qint64 QuotaBytes = 1024 * 1024;
    static constexpr int QuotaKeys = 1024;

    // A device using cloudFolder as its account, keeping its local copy in localStateFile.
    CloudKeyValueStore(const QString &cloudFolder, const QString &localStateFile, QObject *parent = nullptr);
    ~CloudKeyValueStore() override;

    // The process-wide store: account Paths::cloudDir(), local state
    // "<Paths::preferencesDir()>/CloudKeyValueStore.json". It follows a change of those folders
    // (tests): the previous instance stays alive but stops syncing.
    static CloudKeyValueStore &defaultStore();
    // Test-only: synchronises and drops the process-wide store(s).
    static void resetDefaultForTesting();

    QVariant objectForKey(const QString &key) const;
    // A nil value removes the key. Answers false when the write is refused: over quota, or not a
    // property-list value.
    bool setObject(const QVariant &value, const QString &key);
    void removeObject(const QString &key);
    QVariantMap dictionaryRepresentation() const;
    // Pushes local changes to the folder and pulls other devices' changes; false when the folder
    // could not be read or written (local changes then stay pending).
    bool synchronize();

    QString cloudFolder() const;
    QString deviceId() const;

Q_SIGNALS:
    // Other devices' changes (ServerChange, InitialSyncChange on the first pull, AccountChange when
    // the account folder differs from the one of the local copy) and refused writes
    // (QuotaViolationChange). Always emitted on the main thread, never from inside a call to the
    // store, so a handler may use the store freely.
    void didChangeExternally(int reason, const QStringList &changedKeys);

private:
    struct Version
    {
        qint64 time = 0;
        QString device;
        bool operator<(const Version &other) const;
        bool operator==(const Version &other) const = default;
    };
    struct Record
    {
        QString key;
        QVariant value; // nil for a removal
        Version version;
    };
    using Reports = QMap<int, QStringList>;

    QString recordsFolder() const;
    QString recordPath(const QString &key) const;
    void ensureLoadedLocked() const;
    void markStateDirtyLocked() const;
    void flushStateLocked() const;
    void setValueLocked(const QString &key, const QVariant &value) const;
    bool syncLocked(Reports *reports);
    bool pushLocked(Reports *reports);
    bool pullLocked(Reports *reports);
    void adoptLocked(const Record &record, Reports *reports);
    int changeReasonLocked() const;
    bool readRecord(const QString &path, Record *record) const;
    bool writeRecord(const Record &record) const;
    void report(const Reports &reports);
    void schedulePushLocked();
    void schedulePullLocked();
    void startWatching();
    bool staleLocked() const;
    void retire();
    static void flushDefault();

    // What the store holds; any thread reads and writes it, always under mutex_.
    struct Held
    {
        bool loaded = false;
        QString deviceId;
        QVariantMap values;
        QHash<QString, qint64> sizes;  // per key: bytes counted against the quota
        qint64 totalBytes = 0;
        QHash<QString, Version> known; // per key: the version this device holds
        QSet<QString> dirty;           // keys changed here and not yet pushed
        bool initialSyncDone = false;
        QStringList accountChangedKeys; // reported at the first sync after an account change
        bool stateDirty = false;
        bool stateSaveScheduled = false;
        bool retired = false;
        bool pushScheduled = false;
        bool pullScheduled = false;
        QString boundRoot; // the default store's data root; empty for other stores
        QFileSystemWatcher *watcher = nullptr; // made and deleted on the main thread
    };

    const QString cloudFolder_;
    const std::unique_ptr<SettingsStore> state_; // the local copy on disk
    mutable QMutex mutex_;
    mutable Held held_; // loaded lazily, also by const readers
};
