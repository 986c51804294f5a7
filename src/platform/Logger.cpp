#include "platform/Logger.h"

#include "platform/Clock.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// One writer thread takes the queued messages in order and hands them to every sink, flushing the
// sinks after each batch. A message carries a sequence number; a caller that must wait (an error,
// flush()) waits until the writer has flushed past its number.
//
// The writer lives for the whole process: it is made on first use and never freed, so a log call
// from any thread or any static destructor never touches freed memory. At exit a static guard,
// made after the writer, drains the queue, flushes the sinks and stops the thread; later calls are
// dropped.
//
// Sinks are called on the writer thread with the sink list locked: a sink may log (it does not
// wait then) but must not add or remove sinks, nor wait for the main thread.
namespace {

// Producers wait while this many messages are queued, so a flood cannot exhaust memory.
constexpr std::size_t maxQueued = 1000;

thread_local bool onWriterThread = false;

class Writer
{
public:
    Writer()
        : thread_([this] { run(); })
    {
    }

    void enqueue(LogMessage message)
    {
        std::unique_lock<std::mutex> locker(lock_);
        // The writer itself (a sink that logs) must never wait for itself.
        if (!onWriterThread)
            space_.wait(locker, [this] { return queue_.size() < maxQueued || stopping_; });
        if (stopping_)
            return;
        const bool waitForIt = message.flag == LogFlagError && !onWriterThread;
        const quint64 sequence = ++enqueued_;
        queue_.push_back(std::move(message));
        wake_.notify_one();
        if (waitForIt)
            waitFor(locker, sequence);
    }

    void flush()
    {
        if (onWriterThread)
            return;
        std::unique_lock<std::mutex> locker(lock_);
        waitFor(locker, enqueued_);
    }

    void addSink(std::shared_ptr<LogSink> sink)
    {
        // What was logged before the sink came does not reach it.
        flush();
        std::lock_guard<std::mutex> locker(sinksLock_);
        if (sink && std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end())
            sinks_.push_back(std::move(sink));
    }

    void removeSink(const std::shared_ptr<LogSink> &sink)
    {
        // What was logged before the removal still reaches the sink.
        flush();
        std::shared_ptr<LogSink> removed;
        {
            std::lock_guard<std::mutex> locker(sinksLock_);
            auto it = std::find(sinks_.begin(), sinks_.end(), sink);
            if (it == sinks_.end())
                return;
            removed = std::move(*it);
            sinks_.erase(it);
        }
    }

    void removeAllSinks()
    {
        flush();
        std::vector<std::shared_ptr<LogSink>> removed;
        {
            std::lock_guard<std::mutex> locker(sinksLock_);
            removed.swap(sinks_);
        }
    }

    // Writes what is queued, then stops the thread.
    void shutdown()
    {
        {
            std::lock_guard<std::mutex> locker(lock_);
            if (stopping_)
                return;
            stopping_ = true;
        }
        wake_.notify_all();
        space_.notify_all();
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
            thread_.join();
    }

private:
    void waitFor(std::unique_lock<std::mutex> &locker, quint64 sequence)
    {
        done_.wait(locker, [&] { return written_ >= sequence || finished_; });
    }

    void run()
    {
        onWriterThread = true;
        std::unique_lock<std::mutex> locker(lock_);
        for (;;) {
            wake_.wait(locker, [this] { return !queue_.empty() || stopping_; });
            if (queue_.empty())
                break; // stopping, and everything is written
            std::deque<LogMessage> batch;
            batch.swap(queue_);
            const quint64 last = enqueued_;
            space_.notify_all();
            locker.unlock();
            {
                std::lock_guard<std::mutex> sinksLocker(sinksLock_);
                for (const LogMessage &message : batch)
                    for (const auto &sink : sinks_)
                        sink->write(message);
                for (const auto &sink : sinks_)
                    sink->flush();
            }
            locker.lock();
            written_ = last;
            done_.notify_all();
        }
        finished_ = true;
        done_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable wake_;  // the writer: work or stop
    std::condition_variable space_; // producers: room in the queue
    std::condition_variable done_;  // waiters: written_ moved on
    std::deque<LogMessage> queue_;
    quint64 enqueued_ = 0;
    quint64 written_ = 0;
    bool stopping_ = false;
    bool finished_ = false;

    std::mutex sinksLock_; // held by the writer while it writes a batch
    std::vector<std::shared_ptr<LogSink>> sinks_;

    std::thread thread_; // last: starts once the rest is ready
};

struct ExitGuard
{
    explicit ExitGuard(Writer *w)
        : writer(w)
    {
    }
    ~ExitGuard() { writer->shutdown(); }
    Writer *writer;
};

Writer &writer()
{
    static Writer *const instance = [] {
        // The sinks format dates and touch files while draining at exit; using those parts of Qt
        // once now makes their statics outlive the guard below, which is destroyed first.
        (void)QLocale::system();
        (void)QDateTime::currentDateTime().toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss:zzz"));
        (void)QFileInfo(QStringLiteral("/")).exists();
        return new Writer;
    }();
    static ExitGuard guard(instance);
    return *instance;
}

} // namespace

void Logger::log(const LogChannel &channel, int flag, const char *file, const char *function, int line,
                 const QString &text)
{
    if (!channel.enabled(flag))
        return;
    writer().enqueue({flag, channel.level(), channel.name(), QString::fromUtf8(file), QString::fromUtf8(function),
                      line, text, Clock::current().now()});
}

void Logger::logAlways(int flag, const char *file, const char *function, int line, const QString &text)
{
    writer().enqueue({flag, LogLevelDefault, QString(), QString::fromUtf8(file), QString::fromUtf8(function), line,
                      text, Clock::current().now()});
}

void Logger::addSink(std::shared_ptr<LogSink> sink)
{
    writer().addSink(std::move(sink));
}

void Logger::removeSink(const std::shared_ptr<LogSink> &sink)
{
    writer().removeSink(sink);
}

void Logger::removeAllSinks()
{
    writer().removeAllSinks();
}

void Logger::flush()
{
    writer().flush();
}
