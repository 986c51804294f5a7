#pragma once

#include <QByteArray>
#include <QString>

// A small tmpfs on a folder, for a test that needs a disk that really fills up. It is mounted in
// a mount namespace of the test process's own, so nothing of it shows outside the process and it
// goes with the process. A thread sees the mounts of the thread that started it: the process
// enters its namespace first thing in main, before any thread starts, and every thread of the
// test then writes to the same tmpfs. Mounting needs root; elsewhere it is inactive and says why.
class PrivateTmpfs
{
public:
    // Call at the start of main. False, with the reason kept for why(), where the process may not
    // have a mount namespace of its own.
    static bool enterOwnMountNamespace();

    // Mounts a tmpfs of about `bytes` (whole pages) on the folder, which must exist.
    PrivateTmpfs(const QString &folder, qint64 bytes);
    ~PrivateTmpfs(); // unmounts
    PrivateTmpfs(const PrivateTmpfs &) = delete;
    PrivateTmpfs &operator=(const PrivateTmpfs &) = delete;

    bool active() const { return active_; }
    // Why it is not mounted; empty when it is.
    QString why() const { return why_; }
    // Bytes still free on it.
    qint64 freeBytes() const;

    // Takes `bytes` of the disk in a new file at path, or all that is left of it when it has fewer.
    static void fill(const QString &path, qint64 bytes);
    // The bytes of the files directly in folder.
    static qint64 folderBytes(const QString &folder);

private:
    QByteArray folder_;
    bool active_ = false;
    QString why_;
};
