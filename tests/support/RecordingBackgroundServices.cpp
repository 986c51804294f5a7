/*
 * Stands in for the background services by installing itself while it lives. Each task that begins
 * gets a new id and its expiration handler is kept until the task ends. The intervals, begun names
 * and ended ids are recorded for the test to check, and expire lets a test fire a running task's
 * handler.
 */
#include "support/RecordingBackgroundServices.h"

RecordingBackgroundServices::RecordingBackgroundServices()
{
    BackgroundServices::install(this);
}

RecordingBackgroundServices::~RecordingBackgroundServices()
{
    // Uninstalls only when it is still the installed one.
    if (BackgroundServices::current() == this)
        BackgroundServices::install(nullptr);
}

void RecordingBackgroundServices::setMinimumBackgroundFetchInterval(double seconds)
{
    intervals.append(seconds);
}

BackgroundServices::TaskId RecordingBackgroundServices::beginBackgroundTask(const QString &name,
                                                                           std::function<void()> expirationHandler)
{
    const TaskId task = next_++;
    begunNames.append(name);
    running_.insert(task, std::move(expirationHandler));
    return task;
}

void RecordingBackgroundServices::endBackgroundTask(TaskId task)
{
    ended.append(task);
    running_.remove(task);
}

bool RecordingBackgroundServices::expire(TaskId task)
{
    // A copy of the handler, so it stays valid even if the handler ends its own task and removes
    // the entry. The task is not removed here; an unknown or ended id gives an empty handler and
    // false.
    const auto handler = running_.value(task);
    if (!handler)
        return false;
    handler();
    return true;
}
