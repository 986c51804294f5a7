/*
 * Names, lists, creates and prunes the log files in one folder. A file is named after the
 * application and the local minute it was made. A second or later file in the same minute also
 * carries an attempt number. parse() reads a name back into its parts; listing, creation and
 * pruning all order files by those parts, newest minute first and then highest attempt.
 */
#include "platform/LogFileManager.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {
const QString stampFormat = QStringLiteral("yyyy'-'MM'-'dd' 'HH'-'mm");
// Gives up on a minute after this many names taken (only a runaway loop gets there).
constexpr int maxAttempts = 10000;
} // namespace

LogFileManager::LogFileManager(const QString &logsDirectory, const QString &applicationName)
    : logsDirectory_(QDir::cleanPath(logsDirectory))
    , applicationName_(applicationName.isEmpty() ? QCoreApplication::applicationName() : applicationName)
{
}

void LogFileManager::setMaximumNumberOfLogFiles(int count)
{
    // A negative count becomes 0, which deleteOldLogFiles reads as "keep every file".
    maximumNumberOfLogFiles_.store(std::max(0, count));
}

LogFileManager::NameParts LogFileManager::parse(const QString &fileName) const
{
    // Never destroyed: the log writer rolls files on its own thread and may still be draining its
    // queue while the statics are torn down at exit (a pattern destroyed mid-match crashes).
    static const QRegularExpression &tail =
        *new QRegularExpression(QStringLiteral("^ (\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2})(?: (\\d+))?\\.log$"));
    NameParts parts;
    // The name must begin with the application name; the pattern then matches the rest: a space,
    // the stamp, an optional space and number, and ".log".
    if (!fileName.startsWith(applicationName_))
        return parts;
    const QRegularExpressionMatch match = tail.match(QStringView(fileName).mid(applicationName_.size()));
    if (!match.hasMatch())
        return parts;
    const QDateTime minute = QDateTime::fromString(match.captured(1), stampFormat);
    if (!minute.isValid())
        return parts;
    parts.stamp = match.captured(1);
    parts.minute = minute;
    if (match.hasCaptured(2))
        parts.attempt = std::max(1, match.captured(2).toInt());
    return parts;
}

QString LogFileManager::filePath(const QString &stamp, int attempt) const
{
    QString name = applicationName_ + QLatin1Char(' ') + stamp;
    if (attempt > 1)
        name += QLatin1Char(' ') + QString::number(attempt);
    return logsDirectory_ + QLatin1Char('/') + name + QStringLiteral(".log");
}

QDateTime LogFileManager::creationDateFromFileName(const QString &fileName) const
{
    return parse(fileName).minute;
}

QStringList LogFileManager::sortedLogFilePaths() const
{
    struct Entry
    {
        NameParts parts;
        QString path;
    };
    std::vector<Entry> entries;
    const QStringList names = QDir(logsDirectory_).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        NameParts parts = parse(name);
        // Names that are not this application's log files leave the stamp empty and are skipped.
        // The path is rebuilt from the parts rather than taken from the name.
        if (!parts.stamp.isEmpty())
            entries.push_back({parts, filePath(parts.stamp, parts.attempt)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Newest minute first and, within a minute, highest attempt first, so the first path is
        // the latest file.
        if (a.parts.minute != b.parts.minute)
            return a.parts.minute > b.parts.minute;
        return a.parts.attempt > b.parts.attempt;
    });
    QStringList paths;
    for (const Entry &e : entries)
        paths << e.path;
    return paths;
}

QString LogFileManager::createNewLogFile(const QDateTime &now, QString *error) const
{
    if (!Paths::ensureDir(logsDirectory_)) {
        *error = QStringLiteral("cannot make the log folder %1").arg(logsDirectory_);
        return QString();
    }
    const QString stamp = now.toLocalTime().toString(stampFormat);
    // Continue the numbering of the minute, so the new file always sorts after the ones before it.
    int attempt = 1;
    const QStringList names = QDir(logsDirectory_).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const NameParts parts = parse(name);
        if (parts.stamp == stamp)
            attempt = std::max(attempt, parts.attempt + 1);
    }
    for (int tries = 0; tries < maxAttempts; ++tries, ++attempt) {
        const QString path = filePath(stamp, attempt);
        QFile file(path);
        // NewOnly fails when the file already exists, so two writers cannot take the same name.
        // The file is closed when `file` leaves scope, so it is left empty.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // The open failed, yet no file has this name. The cause is not a taken name, so trying the
        // next number would not help.
        if (!QFileInfo::exists(path)) {
            *error = QStringLiteral("cannot create the log file %1: %2").arg(path, file.errorString());
            return QString();
        }
    }
    *error = QStringLiteral("no free log file name in %1").arg(logsDirectory_);
    return QString();
}

void LogFileManager::deleteOldLogFiles(const QString &keep) const
{
    const int maximum = maximumNumberOfLogFiles();
    if (maximum <= 0)
        return;
    const QStringList paths = sortedLogFilePaths();
    // The file to keep always survives and counts toward the maximum. The others are kept newest
    // first until the maximum is reached. Example: with a maximum of 3 and five files including
    // keep, keep and the two newest others remain, and two are removed.
    int kept = paths.contains(keep) ? 1 : 0;
    for (const QString &path : paths) {
        if (path == keep)
            continue;
        if (kept < maximum)
            ++kept;
        else
            QFile::remove(path);
    }
}
