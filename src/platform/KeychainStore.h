#pragma once

#include <QByteArray>
#include <QString>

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

// The keychain interface: generic-password items with the platform's status codes.
// Implementations are safe to use from any thread.
class KeychainStore
{
public:
    enum Status : int {
        Success = 0,
        IOError = -36,           // the store could not be read or written
        Param = -50,             // empty service or account
        DuplicateItem = -25299,
        ItemNotFound = -25300,
    };

    virtual ~KeychainStore() = default;

    // The first matching item's data.
    virtual int copyMatching(const KeychainQuery &query, QByteArray *data) = 0;
    // Adds an item with the query's attributes; DuplicateItem when one with the same service,
    // account and access group exists.
    virtual int add(const KeychainQuery &attributes, const QByteArray &data) = 0;
    // Replaces the data of every matching item.
    virtual int update(const KeychainQuery &query, const QByteArray &data) = 0;
    // Deletes every matching item.
    virtual int remove(const KeychainQuery &query) = 0;

    // The store for items that are not secrets (device id, counters): a file in the data root.
    static KeychainStore &items();
    // The store for secrets (password digests). Until a Secret Service backend is installed with
    // setSecrets(), secrets stay in memory for the life of the process.
    static KeychainStore &secrets();
    // Install a replacement (tests, or the Secret Service backend); nullptr restores the default.
    // The caller keeps ownership and must keep it alive while installed.
    static void setItems(KeychainStore *store);
    static void setSecrets(KeychainStore *store);
};
