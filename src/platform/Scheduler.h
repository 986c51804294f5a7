#pragma once

#include <QObject>
#include <functional>

// Runs work later on the main thread. All delayed and repeating work goes through here so that
// tests can replace it and advance time deterministically.
class Scheduler
{
public:
    using Task = std::function<void()>;
    using TaskId = quint64;

    virtual ~Scheduler() = default;

    // Runs task once on the main thread after delayMs. When context is given and is destroyed
    // first, the task is dropped. Callable from any thread.
    virtual TaskId schedule(qint64 delayMs, Task task, QObject *context = nullptr) = 0;
    // Runs task every intervalMs until cancelled (or context is destroyed).
    virtual TaskId scheduleRepeating(qint64 intervalMs, Task task, QObject *context = nullptr) = 0;
    // Cancelling an unknown or finished id is harmless. Callable from any thread.
    virtual void cancel(TaskId id) = 0;

    static Scheduler &current();
    // Test-only: install a replacement; nullptr restores the Qt-timer scheduler.
    static void setCurrent(Scheduler *scheduler);
};

// The real scheduler: one QTimer per task, living on the main thread.
class TimerScheduler final : public Scheduler
{
public:
    TaskId schedule(qint64 delayMs, Task task, QObject *context = nullptr) override;
    TaskId scheduleRepeating(qint64 intervalMs, Task task, QObject *context = nullptr) override;
    void cancel(TaskId id) override;

private:
    TaskId add(qint64 intervalMs, bool repeating, Task task, QObject *context);
};
