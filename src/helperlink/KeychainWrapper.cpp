/*
 * Keeps the password item's contents in keychainData_ and moves them to and from the secrets
 * keychain through asynchronous KeychainStore operations, whose closures answer later. lookUp()
 * reads and decodes the item, and resetKeychainItem() removes it. setObject() changes one key,
 * then writeToKeychain() looks the item up again to choose between Update and Add. A lookup that
 * fails or finds nothing, and every reset, leaves the placeholder contents.
 */
#include "helperlink/KeychainWrapper.h"

#include "platform/MainThread.h"
#include "platform/PlistCodec.h"
#include "platform/PlistEqual.h"

QS_DEFINE_LOGGING(KeychainWrapper, 7)

KeychainWrapper::KeychainWrapper()
    : genericPasswordQuery_{ServiceName, AccountName, QString(), GenericAttribute}
{
    placeholder();
}

void KeychainWrapper::lookUp(Done done)
{
    // shared_from_this() keeps the wrapper alive until the answer arrives; it needs the wrapper to
    // be owned by a std::shared_ptr.
    auto found = [self = shared_from_this(), done = std::move(done)](int status, const QByteArray &data) {
        if (status == KeychainStore::Success) {
            self->keychainData_ = secItemFormatToDictionary(data);
        } else {
            // A missing item is the normal first-run case, so only other failures are logged.
            if (status != KeychainStore::ItemNotFound)
                QSLogError("Password item could not be read (status %d): starting without it", status);
            self->placeholder();
        }
        done(status);
    };
    KeychainStore::secrets().start(KeychainStore::Operation::CopyMatching, genericPasswordQuery_, QByteArray(),
                                   std::move(found));
}

QVariant KeychainWrapper::objectForKey(const QString &key) const
{
    return keychainData_.value(key);
}

void KeychainWrapper::setObject(const QVariant &value, const QString &key, Done done)
{
    // Nothing is written here, but `done` is still delivered later through runOnMain, never inside
    // this call.
    if (!value.isValid() || plistEqual(keychainData_.value(key), value)) {
        runOnMain([done = std::move(done)] { done(KeychainStore::Success); });
        return;
    }
    keychainData_.insert(key, value);
    writeToKeychain(std::move(done));
}

void KeychainWrapper::resetKeychainItem(Done done)
{
    auto removed = [self = shared_from_this(), done = std::move(done)](int status, const QByteArray &) {
        // Deleting an item that does not exist counts as success.
        if (status == KeychainStore::ItemNotFound)
            status = KeychainStore::Success;
        if (status != KeychainStore::Success)
            QSLogError("Password item could not be deleted (status %d)", status);
        self->placeholder();
        done(status);
    };
    KeychainStore::secrets().start(KeychainStore::Operation::Remove, genericPasswordQuery_, QByteArray(),
                                   std::move(removed));
}

void KeychainWrapper::placeholder()
{
    keychainData_ = {{LabelKey, ItemLabel}, {ValueDataKey, PlaceholderValue}};
}

QByteArray KeychainWrapper::dictionaryToSecItemFormat(const QVariantMap &dictionary)
{
    bool ok = false;
    // A value that cannot be normalized gives an empty archive, which writeToKeychain() reports as
    // Param without touching the keychain.
    const QVariant value = PlistCodec::normalized(dictionary.value(ValueDataKey), &ok);
    return ok ? PlistCodec::archive(value) : QByteArray();
}

QVariantMap KeychainWrapper::secItemFormatToDictionary(const QByteArray &data)
{
    // The label is always present; when the data does not decode, ValueDataKey is absent and
    // objectForKey() gives nil for it.
    QVariantMap dictionary{{LabelKey, ItemLabel}};
    bool ok = false;
    const QVariant value = PlistCodec::unarchive(data, &ok);
    if (ok)
        dictionary.insert(ValueDataKey, value);
    else
        QSLogError("Password item holds data that cannot be decoded: no passwords read from it");
    return dictionary;
}

void KeychainWrapper::writeToKeychain(Done done)
{
    const QByteArray data = dictionaryToSecItemFormat(keychainData_);
    if (data.isEmpty()) {
        QSLogError("Password item not written: its value is not a storable value");
        runOnMain([done = std::move(done)] { done(KeychainStore::Param); });
        return;
    }
    // The closures capture copies of the query and the data, not the wrapper, so the write goes on
    // after the wrapper is released.
    const KeychainQuery query = genericPasswordQuery_;
    auto found = [query, data, done = std::move(done)](int status, const QByteArray &) mutable {
        // Any status other than found or not found stops here, and nothing is written.
        if (status != KeychainStore::Success && status != KeychainStore::ItemNotFound) {
            QSLogError("Password item could not be written (status %d)", status);
            done(status);
            return;
        }
        const auto write =
            status == KeychainStore::Success ? KeychainStore::Operation::Update : KeychainStore::Operation::Add;
        KeychainStore::secrets().start(write, query, data, [done = std::move(done)](int written, const QByteArray &) {
            if (written != KeychainStore::Success)
                QSLogError("Password item could not be written (status %d)", written);
            done(written);
        });
    };
    KeychainStore::secrets().start(KeychainStore::Operation::CopyMatching, query, QByteArray(), std::move(found));
}
