#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>

// The log files of one application in one folder: naming, listing (newest first) and pruning.
// A file is named "<application> yyyy-MM-dd HH-mm.log" after its creation time (local time);
// a second file in the same minute gets " 2" before the extension, a third " 3", and so on.
// Files of other names in the folder are never touched. Thread-safe.
class LogFileManager
{
public:
    // An empty application name means QCoreApplication::applicationName().
    explicit LogFileManager(const QString &logsDirectory, const QString &applicationName = QString());

    QString logsDirectory() const { return logsDirectory_; }
    QString applicationName() const { return applicationName_; }

    // How many log files are kept (5 unless set); 0 keeps them all.
    int maximumNumberOfLogFiles() const { return maximumNumberOfLogFiles_.load(); }
    void setMaximumNumberOfLogFiles(int count);

    // Full paths of this application's log files, newest first.
    QStringList sortedLogFilePaths() const;
    // The creation minute written in a log file's name (local time), invalid for other names.
    QDateTime creationDateFromFileName(const QString &fileName) const;

    // Makes a new, empty log file for a file created at `now` (UTC), making the folder when
    // missing. Never opens an existing file. Answers its path, or an empty string and *error.
    QString createNewLogFile(const QDateTime &now, QString *error) const;
    // Deletes the oldest log files beyond the maximum; `keep` (the file being written) stays.
    void deleteOldLogFiles(const QString &keep) const;

private:
    struct NameParts
    {
        QString stamp;    // "yyyy-MM-dd HH-mm"; empty when the name is not one of our log files
        QDateTime minute; // the stamp as local time
        int attempt = 1;
    };
    NameParts parse(const QString &fileName) const;
    QString filePath(const QString &stamp, int attempt) const;

    QString logsDirectory_;
    QString applicationName_;
    std::atomic<int> maximumNumberOfLogFiles_{5};
};
