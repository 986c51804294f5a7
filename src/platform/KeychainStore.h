#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class LocalKeychainStore;

// Which generic-password items an operation concerns. service and account must match exactly;
// an empty accessGroup in a query matches every group (an item added without one is in the
// default group ""); generic, when not empty, must match too.
struct KeychainQuery
{
    QString service;
    QByteArray account;
    QString accessGroup;
    QByteArray generic;
};

// One stored generic-password item.
struct KeychainItem
{
    QString service;
    QByteArray account;
    QString accessGroup;
    QByteArray generic;
    QByteArray data;

    bool matches(const KeychainQuery &query) const;
};

// The keychain interface: generic-password items with the platform's status codes, asked without
// waiting. A keychain may take its time (the desktop's keyring may ask the person to unlock it
// first, or never answer), so callers start an operation and go on; the stores that answer at
// once (LocalKeychainStore: a file, memory) also offer the operations synchronously.
class KeychainStore
{
public:
    enum Status : int {
        Success = 0,
        IOError = -36,           // the store could not be read or written, or did not answer in time
        Param = -50,             // empty service or account
        DuplicateItem = -25299,
        ItemNotFound = -25300,
    };

    enum class Operation {
        CopyMatching, // the first matching item's data
        Add,          // a new item with the query's attributes and the data; DuplicateItem when one
                      // with the same service, account and access group exists
        Update,       // the data of every matching item
        Remove,       // every matching item
    };
    // An operation's answer: its status and, for a CopyMatching that found an item, its data.
    using Reply = std::function<void(int status, const QByteArray &data)>;

    virtual ~KeychainStore() = default;

    // Starts the operation and returns at once; `reply` runs later on the main thread, exactly
    // once, never within this call. Main thread only.
    virtual void start(Operation operation, const KeychainQuery &query, const QByteArray &data, Reply reply) = 0;

    // The store for items that are not secrets (device id, counters): a file in the data root.
    static LocalKeychainStore &items();
    // The store for secrets (password digests). Until a Secret Service backend is installed with
    // setSecrets(), secrets stay in memory for the life of the process.
    static KeychainStore &secrets();
    // Install a replacement (tests, or the Secret Service backend); nullptr restores the default.
    // The caller keeps ownership and must keep it alive while installed.
    static void setItems(LocalKeychainStore *store);
    static void setSecrets(KeychainStore *store);
};
