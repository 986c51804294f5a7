#pragma once

class DirectoryWatcher;

// Told by a DirectoryWatcher, on the main thread, that its folder changed.
class DirectoryWatcherDelegate
{
public:
    virtual ~DirectoryWatcherDelegate() = default;
    virtual void directoryDidChange(DirectoryWatcher *watcher) = 0;
};
