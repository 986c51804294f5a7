#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

// The task queue of one listening address of the on-device server. The HTTP library runs each
// connection, with all the requests it keeps alive, as one task on one thread: a fixed pool makes
// further clients wait until a kept-alive connection closes. This pool starts a thread whenever
// a task finds none free, up to maxThreads, and lets threads beyond the first few end after
// idleTimeout without work. Its state is shared by the accepting thread and its workers and is
// guarded by one mutex.
class ServerThreadPool : public httplib::TaskQueue
{
public:
    ServerThreadPool(size_t coreThreads, size_t maxThreads, std::chrono::milliseconds idleTimeout);
    ~ServerThreadPool() override;

    ServerThreadPool(const ServerThreadPool &) = delete;
    ServerThreadPool &operator=(const ServerThreadPool &) = delete;

    void enqueue(std::function<void()> fn) override;
    // Runs the tasks still queued, then joins every thread. Tasks enqueued later are dropped.
    void shutdown() override;

    // The threads the pool holds for tasks: none once shut down (for tests).
    size_t threadCount() const;

private:
    using Threads = std::list<std::thread>;

    // Both with the mutex held.
    void startThread();
    std::vector<std::thread> takeRetired();
    void work(Threads::iterator self);

    const size_t coreThreads_;
    const size_t maxThreads_;
    const std::chrono::milliseconds idleTimeout_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    Threads threads_;
    // Threads that ended for lack of work, joined by the next enqueue or the shutdown.
    std::vector<std::thread> retired_;
    size_t idle_ = 0;
    bool shutdown_ = false;
};
