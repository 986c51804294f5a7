#include "platform/BackgroundStops.h"

#include "platform/MainThread.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QMutex>
#include <map>
#include <thread>
#include <utility>
#include <vector>

QS_DEFINE_LOGGING(BackgroundStops, 7)

struct BackgroundStops::State
{
    struct Stop
    {
        QString name;
        std::thread thread;
        bool finished = false;
    };

    // Taken only for moments: handing a stop over, a stop marking itself finished, the reaping.
    mutable QMutex lock;
    std::map<quint64, Stop> stops;
    quint64 nextId = 1;
    // Set when the application object goes: finished stops no longer post to its run loop.
    bool closing = false;
    // What runs once a stop has let go, one run at a time (see runAfterStop).
    std::function<void()> afterStops;
    bool afterStopsRunning = false;
    // A stop ended while a run was under way: that run's thread runs it once more.
    bool afterStopsAgain = false;

    // A stop's thread, its stop done. Stops ending together run the work once or twice, not once
    // each: the work (the heap's free pages handed back) covers what every stop before it freed,
    // and each run holds locks the other threads need.
    void runAfterStop()
    {
        std::function<void()> work;
        {
            QMutexLocker locker(&lock);
            if (!afterStops)
                return;
            if (afterStopsRunning) {
                afterStopsAgain = true;
                return;
            }
            afterStopsRunning = true;
            work = afterStops;
        }
        for (;;) {
            work();
            QMutexLocker locker(&lock);
            if (!std::exchange(afterStopsAgain, false)) {
                afterStopsRunning = false;
                return;
            }
        }
    }

    // Main thread: joins the threads of the stops that have finished (each has left its work).
    void reap()
    {
        std::vector<std::thread> done;
        {
            QMutexLocker locker(&lock);
            for (auto it = stops.begin(); it != stops.end();) {
                if (it->second.finished) {
                    done.push_back(std::move(it->second.thread));
                    it = stops.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (std::thread &thread : done)
            thread.join();
    }

    // At the application object's end: waits for what is still running. There is no window and no
    // run loop left to keep going by then.
    void joinAll()
    {
        std::vector<std::thread> running;
        {
            QMutexLocker locker(&lock);
            closing = true;
            for (auto &[id, stop] : stops)
                running.push_back(std::move(stop.thread));
            stops.clear();
        }
        for (std::thread &thread : running) {
            if (thread.joinable())
                thread.join();
        }
    }
};

namespace {
// Never destroyed: a stop left running at the end of the process still marks itself finished.
BackgroundStops::State *sharedState = nullptr;

void joinAllAtExit()
{
    if (sharedState)
        sharedState->joinAll();
}
} // namespace

BackgroundStops::BackgroundStops()
    : state_(sharedState = new State)
{
    qAddPostRoutine(&joinAllAtExit);
}

BackgroundStops &BackgroundStops::sharedInstance()
{
    static BackgroundStops *const instance = new BackgroundStops;
    return *instance;
}

void BackgroundStops::run(const QString &name, std::function<void()> stop, Then then)
{
    State *state = state_;
    QMutexLocker locker(&state->lock);
    if (state->closing || !QCoreApplication::instance()) {
        // No run loop is left to keep going and nothing would join the thread later.
        locker.unlock();
        QSLogInfo("stopping %@ before the end", name);
        std::thread(std::move(stop)).join();
        return;
    }
    const quint64 id = state->nextId++;
    QSLogInfo("stopping %@ in the background", name);
    // The thread marks itself under the lock, so it finds its entry in place.
    std::thread thread([state, id, name, then, stop = std::move(stop)]() mutable {
        stop();
        stop = nullptr; // what the stop held goes on this thread too
        // An engine's threads have freed their pictures and buffers by now.
        if (then == Then::RunAfterStopsWork)
            state->runAfterStop();
        QSLogInfo("%@ stopped", name);
        QMutexLocker marking(&state->lock);
        auto it = state->stops.find(id);
        if (it != state->stops.end())
            it->second.finished = true;
        if (!state->closing)
            runOnMain([state] { state->reap(); });
    });
    state->stops.emplace(id, State::Stop{name, std::move(thread), false});
}

void BackgroundStops::setAfterStops(std::function<void()> work)
{
    QMutexLocker locker(&state_->lock);
    state_->afterStops = std::move(work);
}

int BackgroundStops::pendingCount() const
{
    QMutexLocker locker(&state_->lock);
    return int(state_->stops.size());
}

bool BackgroundStops::finishAll(qint64 limitMs)
{
    state_->reap();
    if (pendingCount() == 0)
        return true;
    QSLogInfo("waiting for %d stops before the end", pendingCount());
    bool timedOut = false;
    const Scheduler::TaskId limit = Scheduler::current().schedule(limitMs, [&timedOut] { timedOut = true; });
    // Each finished stop posts its reaping, and the limit is a timer: both wake the loop.
    while (pendingCount() > 0 && !timedOut)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Scheduler::current().cancel(limit);
    if (pendingCount() == 0)
        return true;
    QMutexLocker locker(&state_->lock);
    for (auto &[id, stop] : state_->stops) {
        QSLogError("%@ still stopping after %ld ms: left to the end of the process", stop.name, limitMs);
        stop.thread.detach();
    }
    state_->stops.clear();
    return false;
}
