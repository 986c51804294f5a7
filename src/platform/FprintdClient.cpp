#include "platform/FprintdClient.h"

#include "platform/FprintdReplies.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <optional>

QS_DEFINE_LOGGING(FprintdClient, 7)

namespace {
// A guard against a service that never answers; opening a reader may take seconds.
constexpr int CallTimeoutMs = 30000;
const QString BusService = QStringLiteral("org.freedesktop.DBus");
const QString BusPath = QStringLiteral("/org/freedesktop/DBus");
// fprintd's word for the user the calling process runs as.
const QString ThisUser = QLatin1String("");
const QString AnyFinger = QStringLiteral("any");
const QString VerifyStatusSignal = QStringLiteral("VerifyStatus");
} // namespace

// One verification, from finding the reader to releasing it.
struct FprintdClient::Session
{
    std::function<void(const QString &)> retry;
    std::function<void(Outcome)> done;
    QString owner;  // the unique bus name that answered for the service
    QString device; // the reader's object path, once found
    bool callPending = false;
    bool claimed = false;
    bool verifying = false;
    bool cancelRequested = false;
    std::optional<Outcome> outcome; // set once decided; the session then winds down
};

FprintdClient::FprintdClient(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , connection_(connection)
{
    // Any sender matches here (naming the bus would make Qt ask it for its owner, and wait);
    // the slot keeps only what the bus itself sent.
    connection_.connect(QString(), BusPath, BusService, QStringLiteral("NameOwnerChanged"), {Service}, QString(), this,
                        SLOT(nameOwnerChanged(QDBusMessage)));
}

FprintdClient::~FprintdClient()
{
    connection_.disconnect(QString(), BusPath, BusService, QStringLiteral("NameOwnerChanged"), {Service}, QString(),
                           this, SLOT(nameOwnerChanged(QDBusMessage)));
    if (!session_)
        return;
    if (!session_->device.isEmpty())
        connection_.disconnect(QString(), session_->device, DeviceInterface, VerifyStatusSignal, this,
                               SLOT(verifyStatus(QDBusMessage)));
    // Nobody waits for these answers; the service also releases a reader whose claimer leaves.
    if (session_->verifying)
        connection_.send(QDBusMessage::createMethodCall(session_->owner, session_->device, DeviceInterface,
                                                        QStringLiteral("VerifyStop")));
    if (session_->claimed)
        connection_.send(QDBusMessage::createMethodCall(session_->owner, session_->device, DeviceInterface,
                                                        QStringLiteral("Release")));
}

void FprintdClient::call(const QString &path, const QString &interface, const QString &method,
                         const QVariantList &arguments, std::function<void(const QDBusMessage &)> answer)
{
    // The service's own name starts it on demand; later calls go to the instance that answered.
    const QString destination = session_ && !session_->owner.isEmpty() ? session_->owner : Service;
    QDBusMessage message = QDBusMessage::createMethodCall(destination, path, interface, method);
    message.setArguments(arguments);
    ask(message, [method, answer = std::move(answer)](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ErrorMessage)
            QSLogInfo("fingerprint service: %@ refused: %@ %@", method, reply.errorName(), reply.errorMessage());
        answer(reply);
    });
}

void FprintdClient::ask(const QDBusMessage &message, std::function<void(const QDBusMessage &)> answer)
{
    if (!connection_.isConnected()) {
        // Qt reports nothing at all for a call on a connection that is not there.
        const QDBusMessage refusal = message.createErrorReply(QDBusError::Disconnected, QStringLiteral("no bus"));
        QMetaObject::invokeMethod(
            this, [refusal, answer = std::move(answer)] { answer(refusal); }, Qt::QueuedConnection);
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answer = std::move(answer)] {
        watcher->deleteLater();
        answer(watcher->reply());
    });
}

void FprintdClient::findReader(std::function<void(bool)> answer)
{
    const QDBusMessage message =
        QDBusMessage::createMethodCall(Service, ManagerPath, ManagerInterface, QStringLiteral("GetDefaultDevice"));
    ask(message, [this, answer = std::move(answer)](const QDBusMessage &reply) {
        const std::optional<QString> device = FprintdReplies::devicePath(reply.arguments());
        if (reply.type() != QDBusMessage::ReplyMessage || !device) {
            QSLogInfo("no fingerprint reader: %@", reply.errorName().isEmpty() ? QStringLiteral("no device named")
                                                                             : reply.errorName());
            answer(false);
            return;
        }
        QDBusMessage list = QDBusMessage::createMethodCall(reply.service(), *device, DeviceInterface,
                                                           QStringLiteral("ListEnrolledFingers"));
        list << ThisUser;
        ask(list, [answer](const QDBusMessage &listed) {
            const bool found = !FprintdReplies::enrolledFingers(listed.arguments()).isEmpty();
            if (!found)
                QSLogInfo("fingerprint reader without prints of this user: %@", listed.errorName());
            answer(found);
        });
    });
}

void FprintdClient::verify(std::function<void(const QString &)> retry, std::function<void(Outcome)> done)
{
    if (session_) {
        QSLogWarn("a fingerprint verification is already running");
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(Outcome::Failed); }, Qt::QueuedConnection);
        return;
    }
    session_ = std::make_unique<Session>();
    session_->retry = std::move(retry);
    session_->done = std::move(done);
    advance();
}

void FprintdClient::cancel()
{
    if (!session_ || session_->outcome)
        return;
    session_->cancelRequested = true;
    advance();
}

// Takes the next step of the session when no call is waiting for its answer: forward (find,
// claim, start) until the outcome is decided, then back (stop, release) and report.
void FprintdClient::advance()
{
    Session &s = *session_;
    if (s.callPending)
        return;
    if (!s.outcome && s.cancelRequested)
        s.outcome = Outcome::Cancelled;
    const auto step = [this](const QString &path, const QString &interface, const QString &method,
                             const QVariantList &arguments, void (FprintdClient::*then)(const QDBusMessage &)) {
        session_->callPending = true;
        call(path, interface, method, arguments, [this, then](const QDBusMessage &reply) {
            session_->callPending = false;
            (this->*then)(reply);
            advance();
        });
    };
    if (!s.outcome) {
        if (s.device.isEmpty())
            step(ManagerPath, ManagerInterface, QStringLiteral("GetDefaultDevice"), {}, &FprintdClient::deviceFound);
        else if (!s.claimed)
            step(s.device, DeviceInterface, QStringLiteral("Claim"), {ThisUser}, &FprintdClient::claimed);
        else if (!s.verifying)
            step(s.device, DeviceInterface, QStringLiteral("VerifyStart"), {AnyFinger}, &FprintdClient::verifyStarted);
        return; // then the statuses decide
    }
    if (s.verifying)
        step(s.device, DeviceInterface, QStringLiteral("VerifyStop"), {}, &FprintdClient::verifyStopped);
    else if (s.claimed)
        step(s.device, DeviceInterface, QStringLiteral("Release"), {}, &FprintdClient::released);
    else
        finish();
}

void FprintdClient::deviceFound(const QDBusMessage &reply)
{
    const std::optional<QString> device = FprintdReplies::devicePath(reply.arguments());
    if (reply.type() != QDBusMessage::ReplyMessage || !device) {
        if (!session_->outcome)
            session_->outcome = Outcome::Failed;
        return;
    }
    session_->owner = reply.service();
    session_->device = *device;
    // Listened to before the verification starts, so that no status is missed; any sender
    // matches here (naming the service would make Qt ask for its owner, and wait).
    connection_.connect(QString(), session_->device, DeviceInterface, VerifyStatusSignal, this,
                        SLOT(verifyStatus(QDBusMessage)));
}

void FprintdClient::claimed(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        session_->claimed = true;
    else if (!session_->outcome)
        session_->outcome = Outcome::Failed;
}

void FprintdClient::verifyStarted(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        session_->verifying = true;
    else if (!session_->outcome)
        session_->outcome = Outcome::Failed;
}

void FprintdClient::verifyStopped(const QDBusMessage &)
{
    session_->verifying = false; // stopped, or nothing left to stop
}

void FprintdClient::released(const QDBusMessage &)
{
    session_->claimed = false;
}

void FprintdClient::finish()
{
    std::unique_ptr<Session> ended = std::move(session_);
    if (!ended->device.isEmpty())
        connection_.disconnect(QString(), ended->device, DeviceInterface, VerifyStatusSignal, this,
                               SLOT(verifyStatus(QDBusMessage)));
    const Outcome outcome = *ended->outcome;
    QMetaObject::invokeMethod(
        this, [done = std::move(ended->done), outcome] { done(outcome); }, Qt::QueuedConnection);
}

void FprintdClient::verifyStatus(const QDBusMessage &message)
{
    if (!session_ || session_->outcome || session_->owner.isEmpty() || message.service() != session_->owner ||
        message.path() != session_->device)
        return;
    const std::optional<FprintdReplies::VerifyStatus> status = FprintdReplies::verifyStatus(message.arguments());
    if (!status) {
        QSLogWarn("fingerprint service: a verification status of another shape, ignored: %@", message.signature());
        return;
    }
    using Kind = FprintdReplies::VerifyStatus::Kind;
    switch (status->kind) {
    case Kind::Match:
        session_->outcome = Outcome::Match;
        break;
    case Kind::NoMatch:
        session_->outcome = Outcome::NoMatch;
        break;
    case Kind::Failed:
        QSLogInfo("fingerprint verification ended: %@", status->result);
        session_->outcome = Outcome::Failed;
        break;
    case Kind::Retry:
        if (session_->retry)
            session_->retry(status->result);
        return;
    case Kind::Pending:
        return;
    }
    advance();
}

void FprintdClient::nameOwnerChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    if (message.service() != BusService || arguments.size() != 3)
        return;
    const QString name = arguments.at(0).toString();
    const QString oldOwner = arguments.at(1).toString();
    const QString newOwner = arguments.at(2).toString();
    if (name != Service)
        return;
    if (session_ && !session_->owner.isEmpty() && oldOwner == session_->owner) {
        QSLogInfo("the fingerprint service left during a verification");
        // Nothing is held any more, and nobody is left to tell.
        session_->claimed = false;
        session_->verifying = false;
        if (!session_->outcome)
            session_->outcome = Outcome::Failed;
        advance();
    }
    if (!newOwner.isEmpty() && serviceStarted_)
        serviceStarted_();
}
