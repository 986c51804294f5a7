#pragma once

#include "platform/KeychainStore.h"

#include <QList>
#include <QMutex>

// Keychain items held in memory for the life of the process (or of the object).
class MemoryKeychainStore final : public KeychainStore
{
public:
    int copyMatching(const KeychainQuery &query, QByteArray *data) override;
    int add(const KeychainQuery &attributes, const QByteArray &data) override;
    int update(const KeychainQuery &query, const QByteArray &data) override;
    int remove(const KeychainQuery &query) override;

    int count() const;

private:
    mutable QMutex mutex_;
    QList<KeychainItem> items_;
};
