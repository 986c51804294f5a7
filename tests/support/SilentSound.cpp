/*
 * Writes an ALSA config whose default PCM is the null device and points ALSA_CONFIG_PATH at it;
 * false if either step fails.
 */
#include "support/SilentSound.h"

#include <QDir>
#include <QFile>

bool SilentSound::routeToNull(const QString &folder)
{
    QFile alsa(QDir(folder).filePath(QStringLiteral("asound.conf")));
    if (!alsa.open(QIODevice::WriteOnly) || alsa.write("pcm.!default { type null }\n") < 0)
        return false;
    alsa.close();
    return qputenv("ALSA_CONFIG_PATH", alsa.fileName().toLocal8Bit());
}
