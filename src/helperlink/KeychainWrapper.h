#pragma once

#include "platform/KeychainStore.h"
#include "platform/Logger.h"

#include <QVariantMap>
#include <functional>
#include <memory>

// The password item: one generic-password item of the secrets keychain holding the table of
// password digests (remote key → MD5 hex). Made for each read or write and dropped after it.
// keychainData holds the item's label under LabelKey and its value under ValueDataKey; the
// value travels as a type-preserving archive, so it comes back as the table that was stored.
// Neither the value nor its archive is ever logged.
// The keychain is never waited for (it may first ask the person to unlock it): each operation
// answers later through its closure, on the main thread. Made with std::make_shared, so that it
// lives until its answers came. Main thread only.
class KeychainWrapper : public std::enable_shared_from_this<KeychainWrapper>
{
    QS_DECLARE_LOGGING
public:
    static inline const QString LabelKey = QStringLiteral("label");
    static inline const QString ValueDataKey = QStringLiteral("valueData");
    // The generic attribute that finds the item: these 24 bytes, no terminator.
    static inline const QByteArray GenericAttribute = QByteArrayLiteral("com.apple.dts.KeychainUI");
    // Our keychain wants a service and an account on every item.
    static inline const QString ServiceName = QStringLiteral("Reelcast");
    static inline const QByteArray AccountName = QByteArrayLiteral("passwordStore");
    // The label of an item this program creates.
    static inline const QString ItemLabel = QStringLiteral("Name");
    // The value of a new item: a text, not a table, so readers start with an empty table.
    static inline const QString PlaceholderValue = QStringLiteral("empty");

    // The keychain's status of an operation.
    using Done = std::function<void(int status)>;

    // Starts as resetKeychainItem() leaves it, until lookUp() reads the item.
    KeychainWrapper();

    // Looks the item up; once it answers keychainData holds what was found, or (without an item,
    // or when the lookup fails) the placeholder, and `done` gets the lookup's status.
    void lookUp(Done done);
    // keychainData's value for the key; nil when none, and when the item's data cannot be decoded.
    QVariant objectForKey(const QString &key) const;
    // Nil does nothing; a value equal to the stored one writes nothing (both answer Success);
    // otherwise stores it and writes the item: `done` gets the write's status.
    void setObject(const QVariant &value, const QString &key, Done done);
    // Deletes the item, then sets the label and the placeholder value. Writes nothing else.
    // `done` gets the deletion's status (Success also when there was no item).
    void resetKeychainItem(Done done);

    QVariantMap keychainData() const { return keychainData_; }
    KeychainQuery genericPasswordQuery() const { return genericPasswordQuery_; }

private:
    // The item's data: the archive of keychainData's value.
    static QByteArray dictionaryToSecItemFormat(const QVariantMap &dictionary);
    // keychainData for an item whose data was read.
    static QVariantMap secItemFormatToDictionary(const QByteArray &data);
    void placeholder();
    // Updates the item when there is one, else adds it.
    void writeToKeychain(Done done);

    QVariantMap keychainData_;
    KeychainQuery genericPasswordQuery_;
};
