/*
 * Reads fprintd's replies and signal arguments into checked values. Each function first tests the
 * argument count and types, and answers nothing (or an empty list) when they differ from what the
 * interface promises. verifyStatus sorts a status string into a kind, devicePath refuses an empty
 * or root path, and enrolledFingers drops empty names.
 */
#include "platform/FprintdReplies.h"

#include <QDBusObjectPath>

namespace FprintdReplies {

namespace {
// The readings the person can repeat: fprintd keeps verifying after each of these.
const QStringList RetryResults{QStringLiteral("verify-retry-scan"), QStringLiteral("verify-swipe-too-short"),
                               QStringLiteral("verify-finger-not-centered"),
                               QStringLiteral("verify-remove-and-retry")};
} // namespace

std::optional<VerifyStatus> verifyStatus(const QVariantList &arguments)
{
    if (arguments.size() != 2 || arguments.at(0).typeId() != QMetaType::QString ||
        arguments.at(1).typeId() != QMetaType::Bool)
        return std::nullopt;
    VerifyStatus status;
    status.result = arguments.at(0).toString();
    const bool done = arguments.at(1).toBool();
    // Match and no-match are tested before `done`, so a match sent with done true still counts as
    // Match. Any other result with done true is Failed, even a retry reading. Example:
    // ("verify-swipe-too-short", false) gives Retry; the same with true gives Failed.
    if (status.result == MatchResult)
        status.kind = VerifyStatus::Kind::Match;
    else if (status.result == NoMatchResult)
        status.kind = VerifyStatus::Kind::NoMatch;
    else if (done)
        status.kind = VerifyStatus::Kind::Failed; // over, whatever the reason
    else if (RetryResults.contains(status.result))
        status.kind = VerifyStatus::Kind::Retry;
    else
        status.kind = VerifyStatus::Kind::Pending;
    return status;
}

std::optional<QString> devicePath(const QVariantList &arguments)
{
    if (arguments.size() != 1 || arguments.at(0).typeId() != qMetaTypeId<QDBusObjectPath>())
        return std::nullopt;
    const QString path = arguments.at(0).value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return std::nullopt;
    return path;
}

QStringList enrolledFingers(const QVariantList &arguments)
{
    if (arguments.size() != 1 || arguments.at(0).typeId() != QMetaType::QStringList)
        return {};
    QStringList fingers = arguments.at(0).toStringList();
    fingers.removeAll(QString());
    return fingers;
}

} // namespace FprintdReplies
