#pragma once

#include <QString>

// Sends the sound of the players a test starts to ALSA's null device, through an asound.conf
// written in `folder` (which must outlive the players): tests play silently on any machine.
namespace SilentSound {
bool routeToNull(const QString &folder);
}
