#pragma once

#include "platform/LogFileManager.h"
#include "platform/Logger.h"

#include "platform/Guarded.h"

#include <QFile>
#include <memory>

// The rolling log file: each message becomes the line "<yyyy/MM/dd HH:mm:ss:SSS>  <text>" (local
// time) in the current file of its manager's folder. The file is rolled once it is older than the
// rolling frequency (measured on the messages' Clock time) or has reached the maximum size; old
// files beyond the manager's maximum are then deleted. At start the newest file is continued
// when it is still young and small enough. A folder that cannot be written is reported once on
// the platform log and through failed()/lastError(); its messages are dropped. Thread-safe: the
// logger's writer thread writes while other threads configure it and read its state.
class FileLogger final : public LogSink
{
public:
    static constexpr qint64 maximumFileSize = 1048576;
    static constexpr double defaultRollingFrequency = 86400;

    explicit FileLogger(std::shared_ptr<LogFileManager> manager);
    ~FileLogger() override;

    std::shared_ptr<LogFileManager> logFileManager() const { return manager_; }

    // Seconds; 0 or less turns rolling by age off.
    double rollingFrequency() const;
    void setRollingFrequency(double seconds);

    // The file being written, empty before the first message or after a failure.
    QString currentLogFilePath() const;
    // Whether the last attempt to open or write the file failed, and why.
    bool failed() const;
    QString lastError() const;

    void write(const LogMessage &message) override;
    void flush() override;

private:
    struct State
    {
        double rollingFrequency = defaultRollingFrequency;
        QFile file;
        QDateTime fileCreated; // UTC
        qint64 fileSize = 0;
        bool startChecked = false; // the newest existing file has been considered for continuing
        QString lastError;
        bool reported = false;
    };

    // The line written for a message, with its line feed.
    static QByteArray formatLine(const QDateTime &stamp, const QString &text);
    // These run with the state locked.
    bool ensureFile(State &state, const QDateTime &now) const;
    bool openFile(State &state, const QString &path) const;
    static void fail(State &state, const QString &error);

    const std::shared_ptr<LogFileManager> manager_;
    Guarded<State> state_;
};
