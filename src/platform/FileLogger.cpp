/*
 * Appends timestamped lines to a log file chosen by LogFileManager, all under the Guarded<State>
 * lock. write() closes the current file when its age reaches the rolling frequency or its size
 * reaches the maximum. ensureFile() then opens another: on the first open it may continue the
 * manager's newest file, and otherwise it asks the manager for a new one. Each successful open
 * clears the error and has the manager delete old files. Failures are stored in lastError and
 * warned about once until the next successful open.
 */
#include "platform/FileLogger.h"

#include "platform/Clock.h"

#include <QFileInfo>
#include <QtGlobal>

FileLogger::FileLogger(std::shared_ptr<LogFileManager> manager)
    : manager_(std::move(manager))
{
}

FileLogger::~FileLogger() = default;

double FileLogger::rollingFrequency() const
{
    return state_.get(&State::rollingFrequency);
}

void FileLogger::setRollingFrequency(double seconds)
{
    state_.set(&State::rollingFrequency, seconds);
}

QString FileLogger::currentLogFilePath() const
{
    return state_.with([](const State &s) { return s.file.isOpen() ? s.file.fileName() : QString(); });
}

bool FileLogger::failed() const
{
    return state_.with([](const State &s) { return !s.lastError.isEmpty(); });
}

QString FileLogger::lastError() const
{
    return state_.get(&State::lastError);
}

QByteArray FileLogger::formatLine(const QDateTime &stamp, const QString &text)
{
    return (stamp.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss:zzz")) + QStringLiteral("  ") + text
            + QLatin1Char('\n'))
        .toUtf8();
}

void FileLogger::write(const LogMessage &message)
{
    state_.with([&](State &s) {
        // A message without a valid timestamp is stamped with the current Clock time.
        const QDateTime now = message.timestamp.isValid() ? message.timestamp : Clock::current().now();
        // Age is compared in milliseconds. At the default 86400 s, a file closes once 86,400,000
        // ms have passed since fileCreated.
        if (s.file.isOpen() && s.rollingFrequency > 0 &&
            s.fileCreated.msecsTo(now) >= qint64(s.rollingFrequency * 1000))
            s.file.close();
        if (!ensureFile(s, now))
            return;
        const QByteArray line = formatLine(now, message.text);
        // A short write counts as a failure. Closing the file makes the next message open a new
        // one, because the start check has already been done.
        if (s.file.write(line) != line.size()) {
            fail(s, QStringLiteral("cannot write the log file %1: %2").arg(s.file.fileName(), s.file.errorString()));
            s.file.close();
            return;
        }
        s.fileSize += line.size();
        // Full: the next message starts a new file.
        if (s.fileSize >= maximumFileSize)
            s.file.close();
    });
}

void FileLogger::flush()
{
    state_.with([](State &s) {
        if (s.file.isOpen() && !s.file.flush()) {
            fail(s, QStringLiteral("cannot write the log file %1: %2").arg(s.file.fileName(), s.file.errorString()));
            s.file.close();
        }
    });
}

bool FileLogger::ensureFile(State &s, const QDateTime &now) const
{
    if (s.file.isOpen())
        return true;
    // Continuing an existing file is considered only once per logger, at its first open.
    if (!s.startChecked) {
        s.startChecked = true;
        // A relaunch continues the newest file while it is young and small enough, so that one kept
        // file still holds what happened before the relaunch.
        const QStringList paths = manager_->sortedLogFilePaths();
        if (!paths.isEmpty()) {
            const QFileInfo newest(paths.first());
            const QDateTime created = manager_->creationDateFromFileName(newest.fileName()).toUTC();
            const qint64 ageMs = created.msecsTo(now);
            // A creation time after the message time gives a negative age, which never counts as
            // young.
            const bool young =
                ageMs >= 0 && (s.rollingFrequency <= 0 || ageMs < qint64(s.rollingFrequency * 1000));
            // If the newest file cannot be continued, the code falls through to creating a new
            // file.
            if (young && newest.size() < maximumFileSize && openFile(s, newest.filePath())) {
                s.fileCreated = created;
                return true;
            }
        }
    }
    QString error;
    const QString path = manager_->createNewLogFile(now, &error);
    if (path.isEmpty()) {
        fail(s, error);
        return false;
    }
    if (!openFile(s, path)) {
        fail(s, QStringLiteral("cannot open the log file %1: %2").arg(path, s.file.errorString()));
        return false;
    }
    s.fileCreated = now;
    return true;
}

bool FileLogger::openFile(State &s, const QString &path) const
{
    s.file.setFileName(path);
    if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // When appending to a continued file, the size starts from the bytes already in it, so the
    // size limit covers the whole file.
    s.fileSize = s.file.size();
    s.lastError.clear();
    // Reset so that the next failure after a successful open is warned about again.
    s.reported = false;
    manager_->deleteOldLogFiles(path);
    return true;
}

void FileLogger::fail(State &s, const QString &error)
{
    s.lastError = error;
    // Only the first failure since the last successful open reaches qWarning. Later ones only
    // replace lastError.
    if (!s.reported) {
        s.reported = true;
        qWarning("Log file: %s", qUtf8Printable(error));
    }
}
