#include "platform/Logger.h"

#include "platform/Clock.h"

#include <QMutex>
#include <vector>

// Minimal synchronous writer; replaced by the threaded writer.
namespace {
QMutex sinksLock;
std::vector<std::shared_ptr<LogSink>> &sinks()
{
    static std::vector<std::shared_ptr<LogSink>> list;
    return list;
}

void dispatch(LogMessage message)
{
    QMutexLocker locker(&sinksLock);
    for (auto &s : sinks())
        s->write(message);
}
} // namespace

void Logger::log(const LogChannel &channel, int flag, const char *file, const char *function, int line,
                 const QString &text)
{
    dispatch({flag, channel.level(), channel.name(), QString::fromUtf8(file), QString::fromUtf8(function), line,
              text, Clock::current().now()});
}

void Logger::logAlways(int flag, const char *file, const char *function, int line, const QString &text)
{
    dispatch({flag, LogLevelDefault, QString(), QString::fromUtf8(file), QString::fromUtf8(function), line, text,
              Clock::current().now()});
}

void Logger::addSink(std::shared_ptr<LogSink> sink)
{
    QMutexLocker locker(&sinksLock);
    sinks().push_back(std::move(sink));
}

void Logger::removeSink(const std::shared_ptr<LogSink> &sink)
{
    QMutexLocker locker(&sinksLock);
    std::erase(sinks(), sink);
}

void Logger::removeAllSinks()
{
    QMutexLocker locker(&sinksLock);
    sinks().clear();
}

void Logger::flush()
{
    QMutexLocker locker(&sinksLock);
    for (auto &s : sinks())
        s->flush();
}
