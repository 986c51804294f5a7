#pragma once

#include <QList>
#include <QString>
#include <atomic>

// Log flags; a level is a set of them.
enum LogFlag : int {
    LogFlagError = 1,
    LogFlagWarning = 2,
    LogFlagInfo = 4,
    LogFlagDebug = 8,
    LogFlagVerbose = 16,
};

constexpr int LogLevelDefault = LogFlagError | LogFlagWarning | LogFlagInfo; // 7

// The level of one class (or one source file). Listed channels are the ones the logging screen
// can show and change; fixed ones (small stores, platform extensions) keep their level.
class LogChannel
{
public:
    LogChannel(const char *name, int initialLevel, bool listed = true);
    ~LogChannel();
    LogChannel(const LogChannel &) = delete;
    LogChannel &operator=(const LogChannel &) = delete;

    QString name() const { return name_; }
    bool listed() const { return listed_; }
    int level() const { return level_.load(std::memory_order_relaxed); }
    void setLevel(int level) { level_.store(level, std::memory_order_relaxed); }
    bool enabled(int flag) const { return (level() & flag) != 0; }

    // The listed channels, sorted by name.
    static QList<LogChannel *> listedChannels();
    static LogChannel *find(const QString &name);

private:
    QString name_;
    std::atomic<int> level_;
    bool listed_;
};
