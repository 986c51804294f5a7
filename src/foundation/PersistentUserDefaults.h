#pragma once

#include "platform/DefaultsStore.h"
#include "platform/LocalKeychainStore.h"
#include "platform/Logger.h"

#include <QString>

// Settings kept as keychain items, so that they outlive a reinstallation and are shared by the
// maker's applications: one generic-password item per key (service keychainId, account and
// generic attribute the key's UTF-8 bytes, the access group when set), its data the value in a
// type-preserving archive. The items are not secrets and live in KeychainStore::items().
// The usage counters of NSUserDefaultsQS work on it as on any settings object.
// A small value made where it is needed: each one is used by one thread at a time, like a QString.
class PersistentUserDefaults final : public DefaultsStore
{
public:
    // The shared store's service and the developer team that prefixes its access group.
    static constexpr const char *SharedDefaultsService = "qs_sharedDefaults";
    static constexpr const char *DefaultTeamId = "QSRC7N4T2Q";
    static constexpr const char *SharedGroupSuffix = "QuellmoorFamily";
    static constexpr const char *DeviceIdKey = "QS_SharedUserId";

    PersistentUserDefaults(const QString &keychainId, const QString &appGroup);

    // "<team id>.QuellmoorFamily"; the team id is REELCAST_TEAM_ID when set, else DefaultTeamId.
    static QString sharedAccessGroup();
    // A store for service in the shared access group.
    static PersistentUserDefaults sharedDefaultsWithKeychainId(const QString &keychainId);
    // sharedDefaultsWithKeychainId("qs_sharedDefaults"): every one reaches the same items.
    static PersistentUserDefaults sharedQuellmoorDefaults();
    // The device identifier kept in the shared store under "QS_SharedUserId"; made and stored on
    // first use. Not cached: every call reads the keychain.
    static QString qsDeviceId();

    QString keychainId() const { return keychainId_; }
    void setKeychainId(const QString &keychainId) { keychainId_ = keychainId; }
    QString keychainGroup() const { return keychainGroup_; }
    void setKeychainGroup(const QString &keychainGroup) { keychainGroup_ = keychainGroup; }

    // The unarchived value, or nil (no item, or data that is not an archive).
    QVariant objectForKey(const QString &key) const override;
    // checkSetObject with the result dropped; a nil value deletes the item.
    void setObject(const QVariant &value, const QString &key) override;
    // Deletes the key's item.
    void removeObject(const QString &key) override;
    // Every change is written at once: nothing to do.
    bool synchronize() override;

    // Stores value under key; false when the keychain refused it (or value is not a property-list
    // value). A nil value deletes the item.
    bool checkSetObject(const QVariant &value, const QString &key);
    // The attributes that find the key's item.
    KeychainQuery newSearchDictionary(const QString &key) const;
    // The item's data; null when there is none.
    QByteArray searchKeychainCopyMatching(const QString &key) const;
    int createKeychainValue(const QByteArray &data, const QString &key);
    int updateKeychainValue(const QByteArray &data, const QString &key);
    // Adds the item, or updates it when it exists; true on success.
    bool setKeychainValue(const QByteArray &data, const QString &key);
    void deleteKeychainValue(const QString &key);

private:
    QString keychainId_;
    QString keychainGroup_;
};
