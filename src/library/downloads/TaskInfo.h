#pragma once

#include <QString>
#include <memory>

class DownloadManager2Task;

// The download manager's entry for one address being fetched: where the file goes, its transfer
// once made, and whether it was cancelled (before or after the transfer existed). Used only on the
// download manager's creation queue, which owns the table of entries.
class TaskInfo
{
public:
    explicit TaskInfo(const QString &destination);

    std::shared_ptr<DownloadManager2Task> task() const { return task_; }
    void setTask(const std::shared_ptr<DownloadManager2Task> &task) { task_ = task; }
    // Relative to the local movie folder: "<copy folder>/<file>".
    QString destination() const { return destination_; }
    bool cancelled() const { return cancelled_; }
    void setCancelled(bool cancelled) { cancelled_ = cancelled; }

private:
    std::shared_ptr<DownloadManager2Task> task_;
    const QString destination_;
    bool cancelled_ = false;
};
