/*
 * Routes libvlc's log messages into the VlcLog channel. attach registers onMessage with an
 * instance, and libvlc then calls onMessage for each message. onMessage picks the log level,
 * formats the text and masks passwords in it, posts SoundOutputFailedNotification when the audio
 * output cannot be created, and logs the text with the module and object named by the message's
 * context.
 */
#include "player/vlc/VlcLog.h"

#include "foundation/NSNotificationCenterQS.h"
#include "platform/LogMasking.h"

#include <cstdio>
#include <vector>
#include <vlc/vlc.h>

QS_DEFINE_LOGGING(VlcLog, 7)

namespace {
// Tries a 512-byte buffer first. A longer message, say 700 characters, makes vsnprintf return 700,
// so it is formatted again into a 701-byte vector. A negative length, meaning formatting failed,
// gives an empty string.
QString formatted(const char *format, va_list args)
{
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    char line[512];
    const int length = std::vsnprintf(line, sizeof line, format, args);
    QString text;
    if (length >= 0 && size_t(length) < sizeof line) {
        text = QString::fromUtf8(line, length);
    } else if (length >= 0) {
        std::vector<char> whole(size_t(length) + 1);
        std::vsnprintf(whole.data(), whole.size(), format, again);
        text = QString::fromUtf8(whole.data(), length);
    }
    va_end(again);
    return text;
}
} // namespace

void VlcLog::attach(libvlc_instance_t *instance)
{
    libvlc_log_set(instance, &VlcLog::onMessage, nullptr);
}

void VlcLog::onMessage(void *, int level, const vlc_log_t *context, const char *format, va_list args)
{
    const bool error = level >= LIBVLC_ERROR;
    const int flag = error ? LogFlagWarning : LogFlagDebug;
    // Most of what libvlc says is debugging, and most of that is never written: not even formatted.
    if (!error && !logChannel().enabled(flag))
        return;
    // Passwords are masked before the comparison and before logging.
    const QString text = LogMasking::withoutPasswords(formatted(format, args));
    if (error && text == QLatin1String("failed to create audio output"))
        NSNotificationCenterQS::postNotificationName(SoundOutputFailedNotification, nullptr);
    const char *module = nullptr;
    libvlc_log_get_context(context, &module, nullptr, nullptr);
    const char *object = nullptr;
    libvlc_log_get_object(context, &object, nullptr, nullptr);
    QS_LOG_AT(flag, "libvlc %@ %@: %@", module, object, text);
}
