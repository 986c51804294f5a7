/*
 * Joins every file in Paths::logsDir(), each read as UTF-8, with nothing between them; a file that
 * cannot be opened is skipped.
 */
#include "support/ApplicationLog.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>

QString ApplicationLog::text()
{
    QString text;
    const QDir logs(Paths::logsDir());
    for (const QString &name : logs.entryList(QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}
