#pragma once

#include <QString>
#include <functional>

// Biometric unlock: the desktop's fingerprint reader, through the installed FingerprintUnlock.
// Without one, or without a reader holding this user's prints, the device counts as having no
// biometrics, and the callers' path for such devices applies.
namespace LAContextQS {

// Posted (sender: the FingerprintUnlock) each time supportsTouchId()'s answer may have changed.
inline const QString AvailabilityChangedNotification = QStringLiteral("QSTouchIdAvailabilityChanged");

bool supportsTouchId();
// Without biometric support the success closure runs at once, on the calling thread, with no
// prompt; the failure closure never runs. With it, one of the two runs later on the main thread:
// success only when an enrolled finger was read.
void attemptTouchAuthForReason(const QString &reason, const std::function<void()> &success,
                               const std::function<void()> &failure);
// Looks for a reader again; a changed answer is posted as AvailabilityChangedNotification.
void lookForReader();

} // namespace LAContextQS
