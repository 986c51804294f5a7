/*
 * Schedules tasks on main-thread QTimers, which can be requested from any thread. add registers an
 * id in a mutex-guarded map at once and creates the timer later on the main thread; cancel removes
 * the id and stops whatever timer it holds. A task tied to a context object is dropped once that
 * object is gone. current() answers an installed scheduler when one is set, else the process-wide
 * TimerScheduler.
 */
#include "platform/Scheduler.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <limits>

namespace {
std::atomic<Scheduler *> installed{nullptr};
// Incremented atomically, so callers on different threads get distinct ids.
std::atomic<Scheduler::TaskId> nextId{1};

// Timers are only touched on the main thread; the map guards ids handed out on other threads.
QMutex timersLock;
QHash<Scheduler::TaskId, QPointer<QTimer>> &timers()
{
    static QHash<Scheduler::TaskId, QPointer<QTimer>> map;
    return map;
}
} // namespace

Scheduler &Scheduler::current()
{
    static TimerScheduler real;
    Scheduler *s = installed.load();
    return s ? *s : real;
}

void Scheduler::setCurrent(Scheduler *scheduler)
{
    installed.store(scheduler);
}

Scheduler::TaskId TimerScheduler::schedule(qint64 delayMs, Task task, QObject *context)
{
    return add(delayMs, false, std::move(task), context);
}

Scheduler::TaskId TimerScheduler::scheduleRepeating(qint64 intervalMs, Task task, QObject *context)
{
    return add(intervalMs, true, std::move(task), context);
}

Scheduler::TaskId TimerScheduler::add(qint64 intervalMs, bool repeating, Task task, QObject *context)
{
    const TaskId id = nextId++;
    {
        // Registered at once, so a cancel before the main thread starts the timer still counts.
        QMutexLocker locker(&timersLock);
        timers().insert(id, QPointer<QTimer>());
    }
    // The QPointer goes null when the context is destroyed; hasContext tells a destroyed context
    // apart from a task given none.
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    runOnMain([id, intervalMs, repeating, task = std::move(task), guard, hasContext] {
        if (hasContext && !guard) {
            QMutexLocker locker(&timersLock);
            timers().remove(id);
            return;
        }
        // Parented to the application so a timer still pending at exit goes with it.
        auto *timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(!repeating);
        // Clamped to QTimer's int range: 3000000000 ms becomes 2147483647, and a negative delay
        // becomes 0.
        timer->setInterval(int(std::clamp<qint64>(intervalMs, 0, std::numeric_limits<int>::max())));
        QObject::connect(timer, &QTimer::timeout, timer, [timer, id, repeating, task, guard, hasContext] {
            if (hasContext && !guard) {
                // The context was destroyed while the timer ran, so the entry and the timer are
                // dropped without running the task.
                TimerScheduler().cancel(id);
                return;
            }
            // A single-shot entry is removed before the task runs, so the task may schedule again
            // and a later cancel of this id does nothing; deleteLater keeps the timer alive until
            // this slot returns.
            if (!repeating) {
                {
                    QMutexLocker locker(&timersLock);
                    timers().remove(id);
                }
                timer->deleteLater();
            }
            task();
        });
        {
            QMutexLocker locker(&timersLock);
            auto it = timers().find(id);
            if (it == timers().end()) { // cancelled before it started
                delete timer;
                return;
            }
            *it = timer;
        }
        timer->start();
    });
    return id;
}

void TimerScheduler::cancel(TaskId id)
{
    QPointer<QTimer> timer;
    {
        QMutexLocker locker(&timersLock);
        // take removes the entry whether or not the timer has started; a not-yet-started one then
        // finds its id gone and deletes itself.
        timer = timers().take(id);
    }
    // Nothing to stop when the id is unknown, already fired, or not yet given a timer.
    if (!timer)
        return;
    runOnMainAndWait([timer] {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    });
}
