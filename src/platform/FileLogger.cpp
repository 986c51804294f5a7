#include "platform/FileLogger.h"

#include "platform/Clock.h"

#include <QFileInfo>
#include <QtGlobal>

FileLogger::FileLogger(std::shared_ptr<LogFileManager> manager)
    : manager_(std::move(manager))
{
}

FileLogger::~FileLogger()
{
    QMutexLocker locker(&lock_);
    closeFile();
}

double FileLogger::rollingFrequency() const
{
    QMutexLocker locker(&lock_);
    return rollingFrequency_;
}

void FileLogger::setRollingFrequency(double seconds)
{
    QMutexLocker locker(&lock_);
    rollingFrequency_ = seconds;
}

QString FileLogger::currentLogFilePath() const
{
    QMutexLocker locker(&lock_);
    return file_.isOpen() ? file_.fileName() : QString();
}

bool FileLogger::failed() const
{
    QMutexLocker locker(&lock_);
    return !lastError_.isEmpty();
}

QString FileLogger::lastError() const
{
    QMutexLocker locker(&lock_);
    return lastError_;
}

QByteArray FileLogger::formatLine(const QDateTime &stamp, const QString &text)
{
    return (stamp.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss:zzz")) + QStringLiteral("  ") + text
            + QLatin1Char('\n'))
        .toUtf8();
}

void FileLogger::write(const LogMessage &message)
{
    QMutexLocker locker(&lock_);
    const QDateTime now = message.timestamp.isValid() ? message.timestamp : Clock::current().now();
    if (file_.isOpen() && rollingFrequency_ > 0 && fileCreated_.msecsTo(now) >= qint64(rollingFrequency_ * 1000))
        closeFile();
    if (!ensureFile(now))
        return;
    const QByteArray line = formatLine(now, message.text);
    if (file_.write(line) != line.size()) {
        fail(QStringLiteral("cannot write the log file %1: %2").arg(file_.fileName(), file_.errorString()));
        closeFile();
        return;
    }
    fileSize_ += line.size();
    // Full: the next message starts a new file.
    if (fileSize_ >= maximumFileSize)
        closeFile();
}

void FileLogger::flush()
{
    QMutexLocker locker(&lock_);
    if (file_.isOpen() && !file_.flush()) {
        fail(QStringLiteral("cannot write the log file %1: %2").arg(file_.fileName(), file_.errorString()));
        closeFile();
    }
}

bool FileLogger::ensureFile(const QDateTime &now)
{
    if (file_.isOpen())
        return true;
    if (!startChecked_) {
        startChecked_ = true;
        // A relaunch continues the newest file while it is young and small enough, so that one kept
        // file still holds what happened before the relaunch.
        const QStringList paths = manager_->sortedLogFilePaths();
        if (!paths.isEmpty()) {
            const QFileInfo newest(paths.first());
            const QDateTime created = manager_->creationDateFromFileName(newest.fileName()).toUTC();
            const qint64 ageMs = created.msecsTo(now);
            const bool young = ageMs >= 0 && (rollingFrequency_ <= 0 || ageMs < qint64(rollingFrequency_ * 1000));
            if (young && newest.size() < maximumFileSize && openFile(newest.filePath())) {
                fileCreated_ = created;
                return true;
            }
        }
    }
    QString error;
    const QString path = manager_->createNewLogFile(now, &error);
    if (path.isEmpty()) {
        fail(error);
        return false;
    }
    if (!openFile(path)) {
        fail(QStringLiteral("cannot open the log file %1: %2").arg(path, file_.errorString()));
        return false;
    }
    fileCreated_ = now;
    return true;
}

bool FileLogger::openFile(const QString &path)
{
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    fileSize_ = file_.size();
    lastError_.clear();
    reported_ = false;
    manager_->deleteOldLogFiles(path);
    return true;
}

void FileLogger::closeFile()
{
    if (file_.isOpen())
        file_.close();
}

void FileLogger::fail(const QString &error)
{
    lastError_ = error;
    if (!reported_) {
        reported_ = true;
        qWarning("Log file: %s", qUtf8Printable(error));
    }
}
