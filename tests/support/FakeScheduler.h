#pragma once

#include "platform/Scheduler.h"
#include "support/FakeClock.h"

#include <QMutex>
#include <QPointer>
#include <functional>
#include <map>

// A scheduler driven by the test: advance() moves the fake clock and runs what falls due, in
// time order, on the calling (main) thread. Installs itself as the current scheduler.
class FakeScheduler final : public Scheduler
{
public:
    explicit FakeScheduler(FakeClock &clock);
    ~FakeScheduler() override;

    TaskId schedule(qint64 delayMs, Task task, QObject *context = nullptr) override;
    TaskId scheduleRepeating(qint64 intervalMs, Task task, QObject *context = nullptr) override;
    void cancel(TaskId id) override;

    // Moves time forward by ms, running every task due on the way at its own time.
    void advance(qint64 ms);
    // Moves time forward as fast as real time goes, letting events run, until done() holds or
    // timeoutMs of real time pass; answers done(). For rules that watch real work such as
    // playback: a faster clock would read a busy machine's slowness as the work's own.
    bool followRealTimeUntil(const std::function<bool()> &done, int timeoutMs = 30000);
    // Tasks waiting to run.
    int pendingCount() const;

private:
    struct Entry
    {
        qint64 dueMs;
        qint64 intervalMs; // 0 for one-shot
        Task task;
        QPointer<QObject> context;
        bool hasContext;
    };
    TaskId add(qint64 delayMs, qint64 intervalMs, Task task, QObject *context);

    FakeClock &clock_;
    mutable QMutex lock_;
    std::map<TaskId, Entry> entries_;
    TaskId nextId_ = 1;
};
