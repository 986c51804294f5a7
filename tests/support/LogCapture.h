#pragma once

#include "platform/Logger.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <memory>

// Records every log message while it lives (installed as a Logger sink), for tests that check
// what was logged. Reads flush the logger first, so asynchronous messages are there.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<LogMessage> messages() const;
    // The texts logged with that flag, in order.
    QStringList texts(int flag) const;
    QStringList errors() const { return texts(LogFlagError); }
    // Every text, whatever its flag.
    QStringList allTexts() const;
    // Each message as "<flag> <text>", in order; only that channel's when one is named.
    QStringList lines(const QString &channel = QString()) const;
    bool contains(const QString &fragment) const;
    void clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
};
