/*
 * Lists, reads and deletes the report files in the reports folder, and logs a warning for each
 * file it cannot read or remove.
 */
#include "analytics/CrashReportStore.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QS_DEFINE_LOGGING(CrashReportStore, 7)

QString CrashReportStore::reportsFolder()
{
    return Paths::appSupportDir() + QStringLiteral("/CrashReports");
}

QStringList CrashReportStore::pendingReports()
{
    QDir folder(reportsFolder());
    QStringList paths;
    // The names start with the process's start time, so by name is oldest first.
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.crash")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files)
        paths.append(file.absoluteFilePath());
    return paths;
}

QByteArray CrashReportStore::readReport(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QSLogWarn("Cannot read crash report %@: %@", path, file.errorString());
        return {};
    }
    QByteArray text = file.readAll();
    // An empty file gives an empty but non-null array, so a null result only means that opening
    // the file failed.
    return text.isNull() ? QByteArray("") : text;
}

bool CrashReportStore::removeReport(const QString &path)
{
    if (QFile::remove(path))
        return true;
    QSLogWarn("Cannot remove crash report %@", path);
    return false;
}

void CrashReportStore::trimPending()
{
    const QStringList paths = pendingReports();
    // With 23 reports and MaxPending 20, i runs from 0 to 2, which deletes the three oldest
    // reports.
    for (qsizetype i = 0; i + MaxPending < paths.size(); ++i)
        removeReport(paths.at(i));
}
