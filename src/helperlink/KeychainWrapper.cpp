#include "helperlink/KeychainWrapper.h"

#include "platform/PlistCodec.h"
#include "platform/PlistEqual.h"

QS_DEFINE_LOGGING(KeychainWrapper, 7)

KeychainWrapper::KeychainWrapper()
    : genericPasswordQuery_{ServiceName, AccountName, QString(), GenericAttribute}
{
    QByteArray data;
    const int status = KeychainStore::secrets().copyMatching(genericPasswordQuery_, &data);
    if (status == KeychainStore::Success) {
        keychainData_ = secItemFormatToDictionary(data);
        hasKeychainData_ = true;
        return;
    }
    if (status != KeychainStore::ItemNotFound)
        QSLogError("Password item could not be read (status %d): starting without it", status);
    resetKeychainItem();
}

QVariant KeychainWrapper::objectForKey(const QString &key) const
{
    return keychainData_.value(key);
}

void KeychainWrapper::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid())
        return;
    if (plistEqual(keychainData_.value(key), value))
        return;
    keychainData_.insert(key, value);
    writeToKeychain();
}

void KeychainWrapper::resetKeychainItem()
{
    if (hasKeychainData_) {
        const int status = KeychainStore::secrets().remove(genericPasswordQuery_);
        if (status != KeychainStore::Success && status != KeychainStore::ItemNotFound)
            QSLogError("Password item could not be deleted (status %d)", status);
    }
    keychainData_.clear();
    hasKeychainData_ = true;
    keychainData_.insert(LabelKey, ItemLabel);
    keychainData_.insert(ValueDataKey, PlaceholderValue);
}

QByteArray KeychainWrapper::dictionaryToSecItemFormat(const QVariantMap &dictionary)
{
    bool ok = false;
    const QVariant value = PlistCodec::normalized(dictionary.value(ValueDataKey), &ok);
    return ok ? PlistCodec::archive(value) : QByteArray();
}

QVariantMap KeychainWrapper::secItemFormatToDictionary(const QByteArray &data)
{
    QVariantMap dictionary{{LabelKey, ItemLabel}};
    bool ok = false;
    const QVariant value = PlistCodec::unarchive(data, &ok);
    if (ok)
        dictionary.insert(ValueDataKey, value);
    else
        QSLogError("Password item holds data that cannot be decoded: no passwords read from it");
    return dictionary;
}

void KeychainWrapper::writeToKeychain()
{
    KeychainStore &store = KeychainStore::secrets();
    const QByteArray data = dictionaryToSecItemFormat(keychainData_);
    if (data.isEmpty()) {
        QSLogError("Password item not written: its value is not a storable value");
        return;
    }
    int status = store.copyMatching(genericPasswordQuery_, nullptr);
    if (status == KeychainStore::Success)
        status = store.update(genericPasswordQuery_, data);
    else
        status = store.add(genericPasswordQuery_, data);
    if (status != KeychainStore::Success)
        QSLogError("Password item could not be written (status %d)", status);
}
