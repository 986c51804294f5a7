#pragma once

#include <QMutex>
#include <QString>
#include <memory>

class DownloadManager2Task;

// The download manager's entry for one address being fetched: where the file goes, its transfer
// once made, and whether it was cancelled (before or after the transfer existed). Thread-safe.
class TaskInfo
{
public:
    explicit TaskInfo(const QString &destination);

    std::shared_ptr<DownloadManager2Task> task() const;
    void setTask(const std::shared_ptr<DownloadManager2Task> &task);
    // Relative to the local movie folder: "<copy folder>/<file>".
    QString destination() const;
    bool cancelled() const;
    void setCancelled(bool cancelled);

private:
    mutable QMutex lock_;
    std::shared_ptr<DownloadManager2Task> task_;
    const QString destination_;
    bool cancelled_ = false;
};
