#pragma once

#include "platform/Logger.h"

#include <QString>
#include <cstdarg>

struct libvlc_instance_t;
struct vlc_log_t;

// libvlc's messages go into our log, not to the terminal: its errors as warnings, everything
// else at debug level, each with the module and the object that said it, passwords masked.
// libvlc calls from its own threads. A decoder that cannot open a sound output (a machine without
// a sound card) tries again for every block of sound; the first failure is told to the players
// (SoundOutputFailedNotification, on the main thread), which play on in silence.
class VlcLog final
{
    QS_DECLARE_LOGGING
public:
    static inline const QString SoundOutputFailedNotification = QStringLiteral("VlcSoundOutputFailed");

    // From now on the instance's messages come here.
    static void attach(libvlc_instance_t *instance);

private:
    static void onMessage(void *data, int level, const vlc_log_t *context, const char *format, va_list args);
};
