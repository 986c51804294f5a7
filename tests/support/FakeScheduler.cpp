/*
 * Runs scheduled tasks on a FakeClock in place of real timers. Tasks sit in a table keyed by id
 * with their due time. advance() runs the due ones in time order, moving the clock to each one's
 * time first. followRealTimeUntil() ties that time to real elapsed time while the event loop runs.
 */
#include "support/FakeScheduler.h"

#include <QElapsedTimer>
#include <QTest>

FakeScheduler::FakeScheduler(FakeClock &clock)
    : clock_(clock)
{
    Scheduler::setCurrent(this);
}

FakeScheduler::~FakeScheduler()
{
    Scheduler::setCurrent(nullptr);
}

Scheduler::TaskId FakeScheduler::schedule(qint64 delayMs, Task task, QObject *context)
{
    return add(delayMs, 0, std::move(task), context);
}

Scheduler::TaskId FakeScheduler::scheduleRepeating(qint64 intervalMs, Task task, QObject *context)
{
    // The interval is at least 1 ms, so a repeating task always moves forward and advance() cannot
    // loop forever at one instant.
    return add(intervalMs, qMax<qint64>(1, intervalMs), std::move(task), context);
}

Scheduler::TaskId FakeScheduler::add(qint64 delayMs, qint64 intervalMs, Task task, QObject *context)
{
    QMutexLocker locker(&lock_);
    const TaskId id = nextId_++;
    entries_.emplace(id, Entry{clock_.monotonicMs() + qMax<qint64>(0, delayMs), intervalMs, std::move(task),
                               QPointer<QObject>(context), context != nullptr});
    return id;
}

void FakeScheduler::cancel(TaskId id)
{
    QMutexLocker locker(&lock_);
    entries_.erase(id);
}

int FakeScheduler::pendingCount() const
{
    QMutexLocker locker(&lock_);
    return int(entries_.size());
}

void FakeScheduler::advance(qint64 ms)
{
    const qint64 target = clock_.monotonicMs() + ms;
    for (;;) {
        TaskId dueId = 0;
        Entry due{};
        {
            QMutexLocker locker(&lock_);
            for (auto &[id, e] : entries_) {
                if (e.dueMs <= target && (dueId == 0 || e.dueMs < due.dueMs)) {
                    dueId = id;
                    due = e;
                }
            }
            if (dueId == 0)
                break;
            // The entry is rescheduled or removed before the lock is released, so the task can
            // schedule or cancel tasks itself without deadlock; tasks it adds within the window
            // also run in this call.
            if (due.intervalMs > 0)
                entries_[dueId].dueMs = due.dueMs + due.intervalMs;
            else
                entries_.erase(dueId);
        }
        if (due.dueMs > clock_.monotonicMs())
            clock_.advance(due.dueMs - clock_.monotonicMs());
        // A task whose context object has been destroyed is dropped without running, along with
        // its repeat.
        if (due.hasContext && !due.context) {
            cancel(dueId);
            continue;
        }
        due.task();
    }
    if (target > clock_.monotonicMs())
        clock_.advance(target - clock_.monotonicMs());
}

bool FakeScheduler::followRealTimeUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer real;
    real.start();
    qint64 followed = 0;
    while (!done() && real.elapsed() < timeoutMs) {
        QTest::qWait(50); // the real work runs on meanwhile
        const qint64 now = real.elapsed();
        // Example: after 52 ms and then 103 ms of real time, fake time advances by 52 and then by
        // 51.
        advance(now - followed);
        followed = now;
    }
    return done();
}
