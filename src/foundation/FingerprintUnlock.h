#pragma once

#include "platform/Logger.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class FprintdClient;
class QSBlockAlertView;

// Biometric unlock on a desktop: the fingerprint reader that fprintd serves. While one lives it
// answers LAContextQS. It looks for a reader holding this user's prints at once, again when asked,
// when the service starts or restarts, and after a verification that failed without a comparison;
// each change of the answer is posted as LAContextQS's availability notification. A verification
// shows its own prompt (the reason, what to do, and "Cancel") until the reader decides. The
// connection is the system bus unless one is given: reached off the main thread, which never
// waits on D-Bus. Main thread only.
class FingerprintUnlock final : public QObject
{
    QS_DECLARE_LOGGING
public:
    using Block = std::function<void()>;

    // Installs itself as the one LAContextQS answers through, for its lifetime.
    FingerprintUnlock();
    explicit FingerprintUnlock(const QDBusConnection &connection);
    ~FingerprintUnlock() override;
    FingerprintUnlock(const FingerprintUnlock &) = delete;
    FingerprintUnlock &operator=(const FingerprintUnlock &) = delete;

    // The installed one, or null.
    static FingerprintUnlock *current();

    // Whether the first look for a reader has answered.
    bool hasAnswered() const { return answered_; }
    // Whether a reader with prints of this user answered the last look.
    bool readerFound() const { return found_; }
    void lookForReader();

    // Without a reader the success closure runs at once, on this thread, with no prompt. With one,
    // a verification runs behind the prompt, and the success closure runs only on a match; no
    // match, a cancel or a failure of the service runs the failure closure. Asked before the first
    // look has answered, the answer is waited for.
    void authenticate(const QString &reason, Block success, Block failure);

private:
    struct Attempt
    {
        QString reason;
        Block success;
        Block failure;
    };

    void connected(const QDBusConnection &connection);
    void answer(bool found);
    void showPrompt(const QString &reason, const QString &message);
    void dismissPrompt();

    std::unique_ptr<FprintdClient> client_;
    bool answered_ = false;
    bool found_ = false;
    bool lookWanted_ = false;
    bool looking_ = false;
    bool lookAgain_ = false;
    QList<Attempt> waiting_; // asked before the first answer
    std::shared_ptr<QSBlockAlertView> prompt_;
};
