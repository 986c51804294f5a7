#pragma once

#include "platform/KeychainStore.h"

// A keychain store that answers at once: its items live in this process or in a local file. Its
// operations are offered synchronously too; start() runs one at once and answers on the next turn
// of the main loop. Implementations are safe to use from any thread (start() excepted).
class LocalKeychainStore : public KeychainStore
{
public:
    // The first matching item's data.
    virtual int copyMatching(const KeychainQuery &query, QByteArray *data) = 0;
    // Adds an item with the query's attributes; DuplicateItem when one with the same service,
    // account and access group exists.
    virtual int add(const KeychainQuery &attributes, const QByteArray &data) = 0;
    // Replaces the data of every matching item.
    virtual int update(const KeychainQuery &query, const QByteArray &data) = 0;
    // Deletes every matching item.
    virtual int remove(const KeychainQuery &query) = 0;

    void start(Operation operation, const KeychainQuery &query, const QByteArray &data, Reply reply) override;
};
