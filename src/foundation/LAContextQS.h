#pragma once

#include <QString>
#include <functional>

// Biometric unlock. Linux offers none, so the device always answers "not supported" and the
// callers' path for such devices applies.
namespace LAContextQS {

bool supportsTouchId();
// Without biometric support the success closure runs at once, on the calling thread, with no
// prompt; the failure closure never runs.
void attemptTouchAuthForReason(const QString &reason, const std::function<void()> &success,
                               const std::function<void()> &failure);

} // namespace LAContextQS
