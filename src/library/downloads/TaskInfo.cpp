#include "library/downloads/TaskInfo.h"

#include "library/downloads/DownloadManager2Task.h"

TaskInfo::TaskInfo(const QString &destination)
    : destination_(destination)
{
}

std::shared_ptr<DownloadManager2Task> TaskInfo::task() const
{
    QMutexLocker locker(&lock_);
    return task_;
}

void TaskInfo::setTask(const std::shared_ptr<DownloadManager2Task> &task)
{
    QMutexLocker locker(&lock_);
    task_ = task;
}

QString TaskInfo::destination() const
{
    return destination_;
}

bool TaskInfo::cancelled() const
{
    QMutexLocker locker(&lock_);
    return cancelled_;
}

void TaskInfo::setCancelled(bool cancelled)
{
    QMutexLocker locker(&lock_);
    cancelled_ = cancelled;
}
