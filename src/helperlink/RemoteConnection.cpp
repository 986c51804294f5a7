/*
 * Tracks whether a remote's helper answers and accepts its password, and posts status and auth
 * notifications with the remote as their object. Lost connections are counted in setConnected, and
 * only the third failure in a row (FailuresToDrop) clears the connected flag and runs the dropped
 * callback. defaultFailureWithOperation turns a failed request into one of these state changes.
 * sendPasswordCommand stamps each password check or logout with a generation, so only the newest
 * one may report its outcome or mark a failure.
 */
#include "helperlink/RemoteConnection.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSStringQS.h"
#include "helperlink/BonjourService.h"
#include "helperlink/HelperRequest.h"
#include "helperlink/Remote.h"

#include <QPointer>

QS_LOGGING_AS(Remote)

RemoteConnection::RemoteConnection(Remote &remote, std::function<void()> dropped)
    : remote_(remote)
    , dropped_(std::move(dropped))
{
}

void RemoteConnection::connected(bool isConnected, bool isAuthed)
{
    setConnected(isConnected);
    // Any answer means the helper is reachable, so everConnected_ sticks from here even if later
    // failures drop the connection.
    if (isConnected) {
        everConnected_ = true;
        if (isAuthed) {
            setAuthed(true);
            setStatus(Remote::tr("Connected"));
        } else {
            setAuthed(false);
            // No stored password asks for one; a stored one means the helper refused it.
            setStatus(remote_.password().isEmpty() ? Remote::tr("Please enter your password")
                                                   : Remote::tr("Incorrect password, please try again"));
        }
        return;
    }
    // On a lost connection the Bonjour service, if any, is asked to test its addresses on this
    // port's "/t" path, expecting ProbeResponse as the answer.
    if (BonjourService *service = remote_.service())
        service->testAllAddressesWithUrl(QStringLiteral("http://%@:") + remote_.port() + QStringLiteral("/t"),
                                         Remote::ProbeResponse);
}

void RemoteConnection::setConnected(bool isConnected)
{
    // Repeated values return here, so failures are counted only while connected_ is still true.
    // Example: three failures in a row give counts 1, 2 and 3, and the third drops the remote; a
    // fourth returns here, and the next success resets the count to 0.
    if (isConnected == connected_)
        return;
    const bool was = connected_;
    if (isConnected) {
        failedConnections_ = 0;
        connected_ = true;
    } else {
        failedConnections_ += 1;
        if (failedConnections_ >= Remote::FailuresToDrop) {
            connected_ = false;
            dropped_();
        }
    }
    // Posted only when the flag really flipped, so the first two failures post nothing.
    if (connected_ != was)
        NSNotificationCenterQS::postNotificationName(Remote::StatusChangedNotification, &remote_);
}

void RemoteConnection::setAuthed(bool isAuthed)
{
    authed_ = isAuthed;
    NSNotificationCenterQS::postNotificationName(Remote::AuthChangedNotification, &remote_);
}

void RemoteConnection::setStatus(const QString &status)
{
    // Nullness is compared too, because QString's == treats null and empty as equal; switching
    // from null to empty still posts.
    if (status == status_ && status.isNull() == status_.isNull())
        return;
    status_ = status;
    NSNotificationCenterQS::postNotificationName(Remote::StatusChangedNotification, &remote_);
}

void RemoteConnection::updatePublicModeState(bool authorised)
{
    BonjourService *service = remote_.service();
    const QString mode = service ? service->txtRecordStringForKey(QStringLiteral("publicMode")) : QString();
    // 0 when no service or no publicMode entry, 3 or 2 when the entry is "1" (authorised or not),
    // 1 for any other value.
    if (mode.isNull()) {
        publicModeState_ = 0;
        QSLogError("QS_publicModeUndetermined - either remote is unresolved, or not supporting public mode");
    } else if (mode == QLatin1String("1")) {
        publicModeState_ = authorised ? 3 : 2;
    } else {
        publicModeState_ = 1;
    }
}

void RemoteConnection::defaultFailureWithOperation(HelperRequest *request)
{
    if (request->isCancelled()) {
        // Replaced by a newer request (or dropped on purpose): the helper did not fail.
        QSLogInfo("cancelled operation: %@", request->description());
        return;
    }
    if (request->httpStatus() == 401) {
        // A password replaced since the request left (typed at the login meanwhile) is not the
        // one refused: the answer says nothing of the password in use now.
        if (!request->asksWith(remote_.password())) {
            QSLogInfo("refused an earlier password: %@", request->description());
            return;
        }
        // A 401 is still an answer, so the helper counts as reachable but not authorised.
        connected(true, false);
        updatePublicModeState(false);
    } else {
        // Any other failure counts as one lost connection toward FailuresToDrop.
        connected(false, false);
    }
    QSLogError("failed operation: %@", request->description());
}

void RemoteConnection::checkPassword(PasswordChecked checked)
{
    sendPasswordCommand(QStringLiteral("secure?command=getpath&dir=")
                            + NSStringQS::fullyEscapedStringForUrl(QStringLiteral("...home...")),
                        std::move(checked));
}

void RemoteConnection::logout()
{
    // The stored digest is removed first, so the logout request below carries none; being sent
    // last, it supersedes any check started before it.
    remote_.setPassword(QString());
    sendPasswordCommand(QStringLiteral("secure?command=logout"));
}

void RemoteConnection::sendPasswordCommand(const QString &partialPath, PasswordChecked checked)
{
    // Only the newest check may say whether the password works: a reply to an older one (a
    // logout, a timed check) that arrives later must not flip the state back.
    const quint64 generation = ++passwordCheckGeneration_;
    // self guards the reply against a destroyed Remote; this is a member of that Remote, so it is
    // valid whenever self is.
    QPointer<Remote> self(&remote_);
    remote_.getJSONWithPartialPath(
        partialPath, Remote::RequestOther, true, QString(),
        [self, this, generation, checked](HelperRequest *, const QVariant &) {
            if (!self)
                return;
            // Success marks the remote connected and authorised even for an overtaken check; the
            // generation only decides whether the caller is told.
            self->connected(true, true);
            if (checked && generation == passwordCheckGeneration_)
                checked(nullptr);
        },
        [self, this, generation, checked](HelperRequest *request) {
            if (!self)
                return;
            // An overtaken check's failure changes no state, so a late refusal of an older
            // password cannot undo a newer success.
            if (generation != passwordCheckGeneration_) {
                QSLogInfo("superseded password check: %@", request->description());
                return;
            }
            defaultFailureWithOperation(request);
            // Cancelled requests are not reported, matching the early return in
            // defaultFailureWithOperation.
            if (checked && !request->isCancelled())
                checked(request);
        });
}
