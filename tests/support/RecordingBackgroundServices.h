#pragma once

#include "library/downloads/BackgroundServices.h"

#include <QList>
#include <QMap>
#include <functional>

// Records the fetch intervals set and the background tasks begun and ended; a test expires a
// task with expire(). Installs itself for its lifetime.
class RecordingBackgroundServices final : public BackgroundServices
{
public:
    static constexpr double MinimumInterval = 900;

    RecordingBackgroundServices();
    ~RecordingBackgroundServices() override;

    double minimumFetchInterval() const override { return MinimumInterval; }
    void setMinimumBackgroundFetchInterval(double seconds) override;
    TaskId beginBackgroundTask(const QString &name, std::function<void()> expirationHandler) override;
    void endBackgroundTask(TaskId task) override;

    // Runs the expiry handler of a task still running; false when there is none.
    bool expire(TaskId task);
    // The tasks begun and not ended.
    QList<TaskId> runningTasks() const { return running_.keys(); }

    QList<double> intervals;
    QList<QString> begunNames;
    QList<TaskId> ended;

private:
    TaskId next_ = 1;
    QMap<TaskId, std::function<void()>> running_;
};
