/*
 * Collects every message in a sink that is registered with Logger for the capture's lifetime. The
 * sink's mutex guards its list between the logger's writes and the test's reads.
 */
#include "support/LogCapture.h"

class LogCapture::Sink final : public LogSink
{
public:
    void write(const LogMessage &message) override
    {
        QMutexLocker locker(&lock);
        messages.append(message);
    }

    mutable QMutex lock;
    QList<LogMessage> messages;
};

LogCapture::LogCapture()
    : sink_(std::make_shared<Sink>())
{
    Logger::addSink(sink_);
}

LogCapture::~LogCapture()
{
    Logger::removeSink(sink_);
}

QList<LogMessage> LogCapture::messages() const
{
    // Flushing first lets pending messages reach the sink before the copy is taken under the lock.
    Logger::flush();
    QMutexLocker locker(&sink_->lock);
    return sink_->messages;
}

QStringList LogCapture::texts(int flag) const
{
    QStringList out;
    // Each reader calls messages(), so each one flushes and works on a fresh copy.
    for (const LogMessage &m : messages())
        if (m.flag == flag)
            out << m.text;
    return out;
}

QStringList LogCapture::allTexts() const
{
    QStringList out;
    for (const LogMessage &m : messages())
        out << m.text;
    return out;
}

QStringList LogCapture::lines(const QString &channel) const
{
    QStringList out;
    for (const LogMessage &m : messages())
        if (channel.isNull() || m.channel == channel)
            out << QStringLiteral("%1 %2").arg(m.flag).arg(m.text);
    return out;
}

bool LogCapture::contains(const QString &fragment) const
{
    for (const LogMessage &m : messages())
        if (m.text.contains(fragment))
            return true;
    return false;
}

void LogCapture::clear()
{
    // Flushed first so that messages logged before the clear cannot arrive afterwards and survive
    // it.
    Logger::flush();
    QMutexLocker locker(&sink_->lock);
    sink_->messages.clear();
}
