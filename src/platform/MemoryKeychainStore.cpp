#include "platform/MemoryKeychainStore.h"

int MemoryKeychainStore::copyMatching(const KeychainQuery &query, QByteArray *data)
{
    QMutexLocker locker(&mutex_);
    for (const KeychainItem &item : std::as_const(items_)) {
        if (item.matches(query)) {
            if (data)
                *data = item.data;
            return Success;
        }
    }
    return ItemNotFound;
}

int MemoryKeychainStore::add(const KeychainQuery &attributes, const QByteArray &data)
{
    if (attributes.service.isEmpty() || attributes.account.isEmpty())
        return Param;
    QMutexLocker locker(&mutex_);
    for (const KeychainItem &item : std::as_const(items_)) {
        if (item.service == attributes.service && item.account == attributes.account
            && item.accessGroup == attributes.accessGroup)
            return DuplicateItem;
    }
    items_.append({attributes.service, attributes.account, attributes.accessGroup, attributes.generic, data});
    return Success;
}

int MemoryKeychainStore::update(const KeychainQuery &query, const QByteArray &data)
{
    QMutexLocker locker(&mutex_);
    bool found = false;
    for (KeychainItem &item : items_) {
        if (item.matches(query)) {
            item.data = data;
            found = true;
        }
    }
    return found ? Success : ItemNotFound;
}

int MemoryKeychainStore::remove(const KeychainQuery &query)
{
    QMutexLocker locker(&mutex_);
    const qsizetype removed = items_.removeIf([&](const KeychainItem &item) { return item.matches(query); });
    return removed > 0 ? Success : ItemNotFound;
}

int MemoryKeychainStore::count() const
{
    QMutexLocker locker(&mutex_);
    return int(items_.size());
}
