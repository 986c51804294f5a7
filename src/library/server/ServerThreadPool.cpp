#include "library/server/ServerThreadPool.h"

#include <algorithm>
#include <iterator>
#include <utility>

ServerThreadPool::ServerThreadPool(size_t coreThreads, size_t maxThreads, std::chrono::milliseconds idleTimeout)
    : coreThreads_(std::min(coreThreads, maxThreads)), maxThreads_(std::max<size_t>(maxThreads, 1)),
      idleTimeout_(idleTimeout)
{
    const std::lock_guard lock(mutex_);
    while (threads_.size() < coreThreads_)
        startThread();
}

ServerThreadPool::~ServerThreadPool()
{
    shutdown();
}

void ServerThreadPool::startThread()
{
    // The new thread waits for the mutex we hold, so its own entry is filled before it runs; it
    // counts as idle from now, so that the tasks queued meanwhile do not start more threads.
    ++idle_;
    threads_.emplace_back();
    const auto self = std::prev(threads_.end());
    *self = std::thread([this, self] { work(self); });
}

std::vector<std::thread> ServerThreadPool::takeRetired()
{
    return std::exchange(retired_, {});
}

void ServerThreadPool::enqueue(std::function<void()> fn)
{
    std::vector<std::thread> retired;
    {
        const std::lock_guard lock(mutex_);
        if (shutdown_)
            return;
        retired = takeRetired();
        tasks_.push_back(std::move(fn));
        // Each idle thread takes one task: start another when the tasks outnumber them.
        if (tasks_.size() > idle_ && threads_.size() < maxThreads_)
            startThread();
        else
            wake_.notify_one();
    }
    // A retired thread has left the mutex for good: joining it only waits for it to return.
    for (auto &thread : retired)
        thread.join();
}

void ServerThreadPool::shutdown()
{
    Threads threads;
    std::vector<std::thread> retired;
    {
        const std::lock_guard lock(mutex_);
        if (shutdown_)
            return;
        shutdown_ = true;
        // Moving the list keeps the workers' own entries valid; none retires after the shutdown.
        threads = std::move(threads_);
        retired = takeRetired();
    }
    wake_.notify_all();
    for (auto &thread : threads)
        thread.join();
    for (auto &thread : retired)
        thread.join();
}

size_t ServerThreadPool::threadCount() const
{
    const std::lock_guard lock(mutex_);
    return threads_.size();
}

void ServerThreadPool::work(Threads::iterator self)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        const bool woken = wake_.wait_for(lock, idleTimeout_, [this] { return !tasks_.empty() || shutdown_; });
        --idle_;
        if (!woken) {
            if (threads_.size() > coreThreads_) {
                retired_.push_back(std::move(*self));
                threads_.erase(self);
                return;
            }
        } else if (tasks_.empty()) {
            return; // shut down
        } else {
            // Tasks queued before a shutdown still run: each one owns a connection to close.
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
        ++idle_;
    }
}
