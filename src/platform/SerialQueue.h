#pragma once

#include <QThreadPool>
#include <functional>

// Runs closures one at a time, in the order given, on a thread of its own.
class SerialQueue
{
public:
    explicit SerialQueue(QThread::Priority priority = QThread::InheritPriority);
    ~SerialQueue(); // waits for queued work

    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    void async(std::function<void()> fn);
    // Runs fn on the queue after everything already queued and waits for it.
    void sync(const std::function<void()> &fn);
    void waitForDone();

private:
    QThreadPool pool_;
};
