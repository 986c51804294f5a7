#pragma once

#include "platform/LocalKeychainStore.h"
#include "platform/Logger.h"

#include <QList>
#include <QMutex>

// Keychain items kept in a JSON file readable only by the user (mode 0600), rewritten atomically
// on every change and read anew for every operation (another process may have changed it).
// For items that are not secrets: the data is stored in the clear.
// A damaged file is logged and moved aside ("<file>.damaged-<time>"); the store then starts empty.
// Safe to use from any thread: the object holds no state of its own beyond its path, and one
// operation at a time reads, changes and rewrites the file.
class FileKeychainStore final : public LocalKeychainStore
{
    QS_DECLARE_LOGGING
public:
    // An empty path means "<Paths::dataRoot()>/keychain.json", looked up on every operation.
    explicit FileKeychainStore(const QString &filePath = QString());

    QString filePath() const;

    int copyMatching(const KeychainQuery &query, QByteArray *data) override;
    int add(const KeychainQuery &attributes, const QByteArray &data) override;
    int update(const KeychainQuery &query, const QByteArray &data) override;
    int remove(const KeychainQuery &query) override;

private:
    bool load(const QString &path, QList<KeychainItem> *items);
    bool save(const QString &path, const QList<KeychainItem> &items);

    const QString filePath_;
    QMutex mutex_; // held for a whole read-change-write of the file
};
