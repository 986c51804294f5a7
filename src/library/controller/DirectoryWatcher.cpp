/*
 * Wraps a QFileSystemWatcher on one folder and debounces its directoryChanged signals through the
 * scheduler. The first change schedules reportChange() after DebounceMs, and later changes are
 * dropped while that task is pending. invalidate() cancels the pending task and deletes the Qt
 * watcher, and the destructor calls it so no scheduled report runs on a destroyed object.
 */
#include "library/controller/DirectoryWatcher.h"

#include "library/controller/DirectoryWatcherDelegate.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

QS_DEFINE_LOGGING(DirectoryWatcher, 7)

DirectoryWatcher::DirectoryWatcher() = default;

DirectoryWatcher::~DirectoryWatcher()
{
    invalidate();
}

std::unique_ptr<DirectoryWatcher> DirectoryWatcher::watchFolderWithPath(const QString &path,
                                                                         DirectoryWatcherDelegate *delegate)
{
    if (path.isEmpty() || !delegate)
        return nullptr;
    // Built with new rather than make_unique because the constructor is private.
    std::unique_ptr<DirectoryWatcher> watcher(new DirectoryWatcher);
    watcher->setDelegate(delegate);
    if (!watcher->startMonitoringDirectory(path))
        return nullptr;
    return watcher;
}

bool DirectoryWatcher::startMonitoringDirectory(const QString &path)
{
    if (watcher_)
        return false;
    if (!QFileInfo(path).isDir()) {
        QSLogError("cannot watch %@ - no such folder", path);
        return false;
    }
    auto *watcher = new QFileSystemWatcher(this);
    if (!watcher->addPath(path)) {
        QSLogError("cannot watch %@", path);
        delete watcher;
        return false;
    }
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &DirectoryWatcher::directoryChanged);
    watcher_ = watcher;
    path_ = path;
    return true;
}

void DirectoryWatcher::invalidate()
{
    if (pendingReport_) {
        Scheduler::current().cancel(pendingReport_);
        pendingReport_ = 0;
    }
    delete watcher_;
    watcher_ = nullptr;
    path_.clear();
}

void DirectoryWatcher::directoryChanged()
{
    if (pendingReport_)
        return; // joins the report already on its way
    pendingReport_ = Scheduler::current().schedule(DebounceMs, [this] { reportChange(); }, this);
}

void DirectoryWatcher::reportChange()
{
    // Cleared before the delegate is told, so a change arriving during or after that call starts a
    // new wait instead of being swallowed.
    pendingReport_ = 0;
    if (delegate_)
        delegate_->directoryDidChange(this);
}
