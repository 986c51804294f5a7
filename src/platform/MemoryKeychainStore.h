#pragma once

#include "platform/LocalKeychainStore.h"

#include <QList>
#include <QMutex>

// Keychain items held in memory for the life of the process (or of the object). Safe to use
// from any thread: every operation runs whole under the one lock (a lookup and the change it
// decides, as in add(), cannot interleave with another thread's).
class MemoryKeychainStore final : public LocalKeychainStore
{
public:
    int copyMatching(const KeychainQuery &query, QByteArray *data) override;
    int add(const KeychainQuery &attributes, const QByteArray &data) override;
    int update(const KeychainQuery &query, const QByteArray &data) override;
    int remove(const KeychainQuery &query) override;

    int count() const;

private:
    mutable QMutex mutex_;
    QList<KeychainItem> items_; // guarded by mutex_
};
