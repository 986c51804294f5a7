/*
 * Keeps every live LogChannel in one registry guarded by a mutex. Each channel adds itself when
 * built and removes itself when destroyed, and lookups walk the registry under the lock.
 */
#include "platform/LogChannel.h"

#include <QMutex>
#include <algorithm>

namespace {
// These are function-local statics, so the lock and the list exist before any channel built during
// static initialisation registers.
QMutex &registryLock()
{
    static QMutex lock;
    return lock;
}
QList<LogChannel *> &registry()
{
    static QList<LogChannel *> channels;
    return channels;
}
} // namespace

LogChannel::LogChannel(const char *name, int initialLevel, bool listed)
    : name_(QString::fromLatin1(name))
    , level_(initialLevel)
    , listed_(listed)
{
    QMutexLocker locker(&registryLock());
    registry().append(this);
}

LogChannel::~LogChannel()
{
    QMutexLocker locker(&registryLock());
    registry().removeAll(this);
}

QList<LogChannel *> LogChannel::listedChannels()
{
    QList<LogChannel *> out;
    {
        QMutexLocker locker(&registryLock());
        for (LogChannel *c : registry())
            if (c->listed())
                out.append(c);
    }
    // Sorting runs after the lock is released, which keeps the locked part to the copy.
    std::sort(out.begin(), out.end(), [](LogChannel *a, LogChannel *b) { return a->name() < b->name(); });
    return out;
}

LogChannel *LogChannel::find(const QString &name)
{
    QMutexLocker locker(&registryLock());
    for (LogChannel *c : registry())
        if (c->name() == name)
            return c;
    return nullptr;
}
