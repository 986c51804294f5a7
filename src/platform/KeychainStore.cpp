/*
 * Chooses the process-wide keychain stores. An installed store, held in an atomic pointer so any
 * thread may read or swap it, wins. Otherwise a default built on first use serves: a file store
 * for items, and for secrets an in-memory store that warns once when it is made.
 */
#include "platform/KeychainStore.h"

#include "platform/FileKeychainStore.h"
#include "platform/Logger.h"
#include "platform/MemoryKeychainStore.h"

#include <atomic>

QS_FIXED_LOGGING(KeychainStore, 7)

namespace {
std::atomic<LocalKeychainStore *> installedItems{nullptr};
std::atomic<KeychainStore *> installedSecrets{nullptr};
} // namespace

bool KeychainItem::matches(const KeychainQuery &query) const
{
    // An empty accessGroup or generic in the query matches any value of the item; service and
    // account must always be equal.
    return service == query.service && account == query.account
           && (query.accessGroup.isEmpty() || accessGroup == query.accessGroup)
           && (query.generic.isEmpty() || generic == query.generic);
}

LocalKeychainStore &KeychainStore::items()
{
    if (LocalKeychainStore *store = installedItems.load())
        return *store;
    static FileKeychainStore fileStore;
    return fileStore;
}

KeychainStore &KeychainStore::secrets()
{
    if (KeychainStore *store = installedSecrets.load())
        return *store;
    static MemoryKeychainStore *memoryStore = [] {
        QSLogWarn("No secret store installed: secrets are kept in memory until the program ends");
        return new MemoryKeychainStore;
    }();
    return *memoryStore;
}

void KeychainStore::setItems(LocalKeychainStore *store)
{
    installedItems.store(store);
}

void KeychainStore::setSecrets(KeychainStore *store)
{
    installedSecrets.store(store);
}
