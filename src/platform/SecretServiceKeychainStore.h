#pragma once

#include "platform/KeychainStore.h"
#include "platform/Logger.h"

#include <QString>
#include <functional>

// Keychain items in the desktop's Secret Service (gnome-keyring, KWallet, KeePassXC) through
// libsecret's asynchronous calls, in the default collection, under a schema of our own with the
// attributes "service", "account" and "group" (and "generic" when set). Account and generic are
// bytes: they are stored base64-encoded so that matching stays exact. Nothing is cached here:
// every operation asks the service, so a new instance sees what an earlier process stored.
// Neither the data nor the account is ever logged.
//
// A keyring that is locked asks the person to unlock it (its own prompt, which may never show or
// never be answered), so no call is waited for: each runs on the main thread's GLib main context
// (Qt's event loop on Linux), answers through its reply, and is given up after CallLimitMs on the
// current Scheduler, its GCancellable cancelled (the keyring then dismisses its prompt). The
// object holds no state: a call outlives the instance that started it. Main thread only.
class SecretServiceKeychainStore final : public KeychainStore
{
    QS_DECLARE_LOGGING
public:
    // How long one operation may take, a person's answer to the keyring's prompt included.
    static constexpr qint64 CallLimitMs = 60000;

    void start(Operation operation, const KeychainQuery &query, const QByteArray &data, Reply reply) override;

    // Asks whether a Secret Service answers on the session bus (opens a session with it, reads no
    // item) without waiting: `answer` gets, later on the main thread, whether one does and, when
    // not, why. Without a session bus libsecret is not even opened.
    static void askService(std::function<void(bool answers, const QString &reason)> answer);

    // The start-up choice for KeychainStore::secrets(), made without waiting for the service:
    // without a session bus an in-memory store at once; with one this store at once, while
    // askService() checks in the background; when no Secret Service answers, an in-memory store
    // takes over. The choice is said once in the log. Only the first call chooses.
    static void installForSecrets();

    // Cancels every call still waiting and drops its reply: the program is ending.
    static void cancelAll();
    // Calls waiting for their answer.
    static int pendingCount();
};
