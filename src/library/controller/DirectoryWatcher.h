#pragma once

#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <memory>

class DirectoryWatcherDelegate;
class QFileSystemWatcher;

// Watches one folder for entries coming, going or being renamed at its top level and tells its
// delegate. A burst of changes (a copy writing several files, a folder being removed) is told
// once: the first change starts a short wait through the scheduler, later ones join it. Made and
// used on the main thread; the delegate is not owned and must outlive the watcher or be reset.
class DirectoryWatcher final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // How long changes are gathered before the delegate hears of them.
    static constexpr qint64 DebounceMs = 500;

    // A started watcher, or null when the path is empty, the delegate is null or the folder
    // cannot be watched.
    static std::unique_ptr<DirectoryWatcher> watchFolderWithPath(const QString &path,
                                                                 DirectoryWatcherDelegate *delegate);
    ~DirectoryWatcher() override;

    // Stops watching and drops a pending report; also done when the watcher goes away.
    void invalidate();
    DirectoryWatcherDelegate *delegate() const { return delegate_; }
    void setDelegate(DirectoryWatcherDelegate *delegate) { delegate_ = delegate; }
    // The folder being watched; empty when none.
    QString path() const { return path_; }

    // Refuses (false) while already watching; false when the folder cannot be watched.
    bool startMonitoringDirectory(const QString &path);

private:
    DirectoryWatcher();
    void directoryChanged();
    void reportChange();

    DirectoryWatcherDelegate *delegate_ = nullptr;
    QFileSystemWatcher *watcher_ = nullptr;
    QString path_;
    Scheduler::TaskId pendingReport_ = 0;
};
