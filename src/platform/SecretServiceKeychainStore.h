#pragma once

#include "platform/KeychainStore.h"
#include "platform/Logger.h"

#include <QMutex>

// Keychain items in the desktop's Secret Service (gnome-keyring, KWallet, KeePassXC) through
// libsecret's synchronous calls, in the default collection, under a schema of our own with the
// attributes "service", "account" and "group" (and "generic" when set). Account and generic are
// bytes: they are stored base64-encoded so that matching stays exact. Nothing is cached here:
// every operation asks the service, so a new instance sees what an earlier process stored.
// Neither the data nor the account is ever logged. Safe to use from any thread: the object holds
// no state; the lock makes each operation's search and change one step against other threads.
class SecretServiceKeychainStore final : public KeychainStore
{
    QS_DECLARE_LOGGING
public:
    int copyMatching(const KeychainQuery &query, QByteArray *data) override;
    int add(const KeychainQuery &attributes, const QByteArray &data) override;
    int update(const KeychainQuery &query, const QByteArray &data) override;
    int remove(const KeychainQuery &query) override;

    // Whether a Secret Service answers on the session bus: opens a session with it and reads no
    // item. Fails fast when there is no session bus. Why not, when it does not answer.
    static bool serviceAnswers(QString *reason = nullptr);

    // The start-up choice for KeychainStore::secrets(): this store when a Secret Service answers,
    // else an in-memory store, said once in the log. Answers whether the Secret Service is used.
    // Only the first call chooses; later ones answer that choice.
    static bool installForSecrets();

private:
    QMutex mutex_; // one operation at a time
};
