#pragma once

#include "platform/LogChannel.h"
#include "platform/QsFormat.h"

#include <QDateTime>
#include <memory>

struct LogMessage
{
    int flag = LogFlagInfo;
    int level = LogLevelDefault; // the level in force for the source
    QString channel;
    QString file;
    QString function;
    int line = 0;
    QString text;
    QDateTime timestamp; // UTC, from Clock
};

// Where messages go: the rolling file, the crash reporter's sink, test recorders.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void write(const LogMessage &message) = 0;
    virtual void flush() {}
};

// The logging framework: per-channel levels, sinks fed on a writer thread of their own.
// Errors are written and flushed before log() returns; other messages are written asynchronously.
class Logger
{
public:
    static void log(const LogChannel &channel, int flag, const char *file, const char *function, int line,
                    const QString &text);
    // Written whatever the channel levels are (the start lines of the log).
    static void logAlways(int flag, const char *file, const char *function, int line, const QString &text);

    static void addSink(std::shared_ptr<LogSink> sink);
    static void removeSink(const std::shared_ptr<LogSink> &sink);
    static void removeAllSinks();
    // Waits until every message logged so far has reached the sinks.
    static void flush();
};

// In a class declaration: the class-level log level operations the logging screen uses.
#define QS_DECLARE_LOGGING                                                                          \
public:                                                                                             \
    static int logLevel();                                                                          \
    static void setLogLevel(int level);                                                             \
    static LogChannel &logChannel();

// In the class's source file.
#define QS_DEFINE_LOGGING(Class, initialLevel)                                                      \
    LogChannel &Class::logChannel()                                                                 \
    {                                                                                               \
        /* never destroyed: objects destroyed at exit may still log */                              \
        static LogChannel *channel = new LogChannel(#Class, initialLevel);                          \
        return *channel;                                                                            \
    }                                                                                               \
    int Class::logLevel() { return logChannel().level(); }                                         \
    void Class::setLogLevel(int level) { logChannel().setLevel(level); }                           \
    [[maybe_unused]] static LogChannel &qs_logChannelRegistration_##Class = Class::logChannel();

// In a source file whose code logs at a fixed level without level operations.
#define QS_FIXED_LOGGING(Name, level)                                                               \
    namespace {                                                                                     \
    LogChannel &logChannel()                                                                        \
    {                                                                                               \
        static LogChannel *channel = new LogChannel(#Name, level, false);                           \
        return *channel;                                                                            \
    }                                                                                               \
    }

// In a source file of a part of Owner: the part logs on Owner's channel, so that one level governs
// the whole of it.
#define QS_LOGGING_AS(Owner)                                                                        \
    namespace {                                                                                     \
    LogChannel &logChannel()                                                                        \
    {                                                                                               \
        return Owner::logChannel();                                                                 \
    }                                                                                               \
    }

#define QS_LOG_AT(flag, ...)                                                                        \
    do {                                                                                            \
        const LogChannel &qs_log_channel_ = logChannel();                                           \
        if (qs_log_channel_.enabled(flag))                                                          \
            Logger::log(qs_log_channel_, flag, __FILE__, __func__, __LINE__, qsFormat(__VA_ARGS__)); \
    } while (false)

#define QSLogError(...) QS_LOG_AT(LogFlagError, __VA_ARGS__)
#define QSLogWarn(...) QS_LOG_AT(LogFlagWarning, __VA_ARGS__)
#define QSLogInfo(...) QS_LOG_AT(LogFlagInfo, __VA_ARGS__)
#define QSLogDebug(...) QS_LOG_AT(LogFlagDebug, __VA_ARGS__)
#define QSLogVerbose(...) QS_LOG_AT(LogFlagVerbose, __VA_ARGS__)
