#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// What fprintd, the desktop's fingerprint service, sends: replies and signals read without
// trusting their shape. Arguments other than the interface promises read as nothing.
namespace FprintdReplies {

inline const QString MatchResult = QStringLiteral("verify-match");
inline const QString NoMatchResult = QStringLiteral("verify-no-match");

// One status of a verification, from the device's VerifyStatus(s result, b done) signal.
struct VerifyStatus
{
    enum class Kind {
        Match,   // the finger matched an enrolled print
        NoMatch, // the finger was read and did not match
        Retry,   // the reading failed (too short, off centre...) and the person may try again
        Failed,  // the verification ended without a comparison (reader gone, service fault)
        Pending, // a status we do not know, sent while the verification goes on
    };
    Kind kind = Kind::Failed;
    QString result; // as sent, e.g. "verify-swipe-too-short"
};

// The status a VerifyStatus signal carries, or nothing when its arguments are not (string, bool).
std::optional<VerifyStatus> verifyStatus(const QVariantList &arguments);
// The object path a GetDefaultDevice reply names, or nothing.
std::optional<QString> devicePath(const QVariantList &arguments);
// The finger names a ListEnrolledFingers reply lists; empty when it lists none or is no list of
// names.
QStringList enrolledFingers(const QVariantList &arguments);

} // namespace FprintdReplies
