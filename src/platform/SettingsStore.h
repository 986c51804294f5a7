#pragma once

#include "platform/DefaultsStore.h"
#include "platform/Logger.h"

#include <QMutex>
#include <QObject>
#include <QVariantMap>
#include <memory>

// The standard settings stand-in: typed values in memory over a volatile registration layer,
// persisted atomically in a type-preserving file (see PlistCodec). The file is read at first use
// and written shortly after each change (synchronize() writes at once) and when the application
// quits. Safe to use from any thread.
//
// A damaged or unreadable file is logged, moved aside ("<file>.damaged-<time>") and the store
// starts empty; if it cannot be moved aside the store keeps its values in memory only and reports
// every write as failed, so the user's file is never overwritten. A failed write leaves the old
// file intact, is logged and makes synchronize() answer false; the changes stay pending.
class SettingsStore final : public DefaultsStore
{
    QS_DECLARE_LOGGING
public:
    // A store persisted in filePath (its folder is created when first written).
    explicit SettingsStore(const QString &filePath);
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;
    ~SettingsStore() override; // writes pending changes

    // The process-wide standard settings: "<Paths::preferencesDir()>/<standardDomainName()>.json".
    static SettingsStore &standard();
    // The settings suite of an application group, shared with the group's other programs:
    // "<Paths::groupDir(name)>/Library/Preferences/<name>.json".
    static SettingsStore &suite(const QString &name);
    // The name of the standard settings' persistent domain (the application's identifier).
    static QString standardDomainName();
    // Test-only: writes and drops the shared stores. The shared stores also follow a change of the
    // data root by themselves: the previous instances stay alive (references stay valid) but are
    // no longer written to disk.
    static void resetSharedForTesting();

    QString filePath() const;

    QVariant objectForKey(const QString &key) const override;
    void setObject(const QVariant &value, const QString &key) override;
    void removeObject(const QString &key) override;
    bool synchronize() override;

    // The registration layer: never persisted; reads fall back to it. registerDefaults adds the
    // given entries to it (replacing those with the same keys).
    void registerDefaults(const QVariantMap &defaults);
    QVariantMap registeredDefaults() const;
    // The stored values only (without the registration layer).
    QVariantMap persistentDomain() const;
    // Stored values over registered defaults, as one dictionary.
    QVariantMap dictionaryRepresentation() const;
    // Removes every stored value (the registration layer stays); written like any other change.
    void removePersistentDomain();

    // From now on the store is written only while Paths::dataRoot() is the one in force at this
    // call (tests move the data root; a store of a former root must not recreate its folder).
    void bindToDataRoot();
    // Keeps working in memory but never writes to disk again.
    void stopPersisting();

private:
    void ensureLoadedLocked() const;
    void loadLocked() const;
    void scheduleSaveLocked();
    bool saveLocked();
    bool staleLocked() const;
    static SettingsStore &shared(const QString &role, const QString &filePath);
    static void flushShared();

    // What the store holds; any thread reads and writes it, always under mutex_.
    struct State
    {
        bool loaded = false;
        bool readOnly = false; // the file could not be read nor moved aside
        QVariantMap values;
        QVariantMap registered;
        bool dirty = false;
        bool saveScheduled = false;
        bool persisting = true;
        QString boundRoot; // see bindToDataRoot(); empty when not bound
    };

    const QString filePath_;
    mutable QMutex mutex_;
    mutable State state_; // loaded lazily, also by const readers
    std::unique_ptr<QObject> saveContext_; // scheduled writes die with it
};
