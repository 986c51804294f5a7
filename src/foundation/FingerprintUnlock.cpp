/*
 * Connects LAContextQS to fprintd. Each instance records itself as the installed one and builds an
 * FprintdClient once it has a bus connection, then looks for a reader. A look asked for before the
 * client exists is held in lookWanted_, and looks asked for during a running one collapse into
 * lookAgain_, so only the newest answer is acted on. authenticate queues until the first answer.
 * Then it succeeds at once with no reader, fails while another verification runs, or verifies
 * behind a prompt that each retry status refreshes. Closures capture a QPointer and do nothing
 * once the instance is gone.
 */
#include "foundation/FingerprintUnlock.h"

#include "foundation/LAContextQS.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSBlockAlertView.h"
#include "platform/FprintdClient.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <utility>

QS_DEFINE_LOGGING(FingerprintUnlock, 7)

namespace {
// A later instance replaces an earlier one here.
FingerprintUnlock *installed = nullptr;

QString userText(const char *text)
{
    return QCoreApplication::translate("FingerprintUnlock", text);
}

// What the prompt asks for after a reading the person may repeat, by fprintd's status.
QString retryText(const QString &status)
{
    static const QHash<QString, const char *> texts{
        {QStringLiteral("verify-retry-scan"), QT_TRANSLATE_NOOP("FingerprintUnlock", "Your finger was not read. Touch the reader again.")},
        {QStringLiteral("verify-swipe-too-short"), QT_TRANSLATE_NOOP("FingerprintUnlock", "Swipe too short. Swipe your finger again.")},
        {QStringLiteral("verify-finger-not-centered"),
         QT_TRANSLATE_NOOP("FingerprintUnlock", "Finger not centred on the reader. Touch it again.")},
        {QStringLiteral("verify-remove-and-retry"), QT_TRANSLATE_NOOP("FingerprintUnlock", "Lift your finger and touch the reader again.")},
    };
    // An unknown status gets the generic text. QT_TRANSLATE_NOOP only marks the strings, and
    // userText translates at lookup time.
    return userText(texts.value(status, QT_TRANSLATE_NOOP("FingerprintUnlock", "Touch the reader again.")));
}
} // namespace

FingerprintUnlock::FingerprintUnlock()
{
    installed = this;
    // The first look waits here until connected() has built the client.
    lookWanted_ = true;
    QPointer<FingerprintUnlock> self(this);
    // Connecting waits for the bus to answer: never on the main thread.
    QThreadPool::globalInstance()->start([self] {
        const QDBusConnection bus = QDBusConnection::systemBus();
        runOnMain([self, bus] {
            if (self)
                self->connected(bus);
        });
    });
}

FingerprintUnlock::FingerprintUnlock(const QDBusConnection &connection)
{
    installed = this;
    lookWanted_ = true;
    connected(connection);
}

FingerprintUnlock::~FingerprintUnlock()
{
    // The pointer is cleared only when it still points here, so destroying a replaced instance
    // does not uninstall its successor.
    if (installed == this)
        installed = nullptr;
    dismissPrompt();
}

FingerprintUnlock *FingerprintUnlock::current()
{
    return installed;
}

void FingerprintUnlock::connected(const QDBusConnection &connection)
{
    // A client is still built on an unconnected bus; only the log records the problem.
    if (!connection.isConnected())
        QSLogInfo("no system bus: no fingerprint reader");
    client_ = std::make_unique<FprintdClient>(connection);
    client_->setServiceStartedHandler([this] { lookForReader(); });
    // std::exchange reads and clears the pending request in one step, so the deferred look runs
    // once.
    if (std::exchange(lookWanted_, false))
        lookForReader();
}

void FingerprintUnlock::lookForReader()
{
    if (!client_) {
        lookWanted_ = true; // once connected
        return;
    }
    if (looking_) {
        // For example, if two requests arrive while look A runs, lookAgain_ is set once. A's
        // answer is then discarded and a single new look starts.
        lookAgain_ = true;
        return;
    }
    looking_ = true;
    client_->findReader([this](bool found) {
        looking_ = false;
        if (std::exchange(lookAgain_, false)) {
            lookForReader(); // this answer may already be stale
            return;
        }
        answer(found);
    });
}

void FingerprintUnlock::answer(bool found)
{
    // The first answer counts as a change even when it is "no", so listeners always hear once.
    const bool changed = !answered_ || found != found_;
    answered_ = true;
    found_ = found;
    if (changed) {
        QSLogInfo("fingerprint reader with prints: %@", found ? QStringLiteral("yes") : QStringLiteral("no"));
        NSNotificationCenterQS::postNotificationName(LAContextQS::AvailabilityChangedNotification, this);
    }
    // waiting_ is emptied before replaying. answered_ is already true, so no attempt queues again,
    // and each runs in the order it was asked.
    for (Attempt &attempt : std::exchange(waiting_, {}))
        authenticate(attempt.reason, std::move(attempt.success), std::move(attempt.failure));
}

void FingerprintUnlock::authenticate(const QString &reason, Block success, Block failure)
{
    if (!answered_) {
        waiting_.append({reason, std::move(success), std::move(failure)});
        return;
    }
    if (!found_) {
        // With no reader, success runs synchronously and failure never runs.
        if (success)
            success();
        return;
    }
    if (client_->isVerifying()) {
        QSLogWarn("a fingerprint verification is already running: this one fails");
        // Queued, so failure runs after authenticate returns, as it would for a real outcome.
        QMetaObject::invokeMethod(
            this, [failure = std::move(failure)] { if (failure) failure(); }, Qt::QueuedConnection);
        return;
    }
    showPrompt(reason, userText("Touch the fingerprint reader"));
    QPointer<FingerprintUnlock> self(this);
    client_->verify(
        [self, reason](const QString &status) {
            if (self)
                self->showPrompt(reason, retryText(status));
        },
        [self, success = std::move(success), failure = std::move(failure)](FprintdClient::Outcome outcome) {
            if (!self)
                return;
            self->dismissPrompt();
            // Failed triggers a fresh look. Match runs success, and every other outcome runs
            // failure.
            if (outcome == FprintdClient::Outcome::Failed)
                self->lookForReader(); // the reader or the service may have gone
            const Block &then = outcome == FprintdClient::Outcome::Match ? success : failure;
            if (then)
                then();
        });
}

void FingerprintUnlock::showPrompt(const QString &reason, const QString &message)
{
    // The earlier prompt is closed first, so a retry status replaces the prompt rather than
    // stacking a second one.
    dismissPrompt();
    QPointer<FingerprintUnlock> self(this);
    prompt_ = QSBlockAlertView::alertWithTitle(reason, message, userText("Cancel"), [self] {
        if (!self)
            return;
        // prompt_ is cleared before cancelling, so the dismissPrompt run when the verification
        // ends finds nothing to close.
        self->prompt_.reset();
        if (self->client_)
            self->client_->cancel();
    });
    prompt_->show();
}

void FingerprintUnlock::dismissPrompt()
{
    // prompt_ is cleared even when the alert is already hidden; only a visible one is dismissed.
    if (const std::shared_ptr<QSBlockAlertView> shown = std::exchange(prompt_, nullptr); shown && shown->isVisible())
        shown->dismissWithoutActionAnimated(true);
}
