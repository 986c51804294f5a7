/*
 * Mounts size-limited tmpfs filesystems for tests, inside a mount namespace of the process's own.
 * enterOwnMountNamespace must run first: until it succeeds, the shared namespaceProblem text holds
 * a reason and every constructor refuses to mount and copies that reason into why_. A mounted
 * tmpfs is detached in the destructor. fill and folderBytes are plain file helpers for filling the
 * disk and measuring what landed in a folder.
 */
#include "support/PrivateTmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace
{
// Empty once the process has a namespace of its own; the reason otherwise.
QString &namespaceProblem()
{
    // Starts out non-empty, so that a test which never called enterOwnMountNamespace gets a reason
    // rather than a mount on the shared namespace.
    static QString problem = QStringLiteral("the test did not ask for a mount namespace of its own");
    return problem;
}

// Reads errno when called, so it has to follow the failing call directly, before anything else can
// change errno.
QString systemError(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

bool PrivateTmpfs::enterOwnMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        namespaceProblem() = systemError("mounting a tmpfs needs root (no mount namespace of its own)");
        return false;
    }
    // Nothing mounted here reaches the machine's own mounts.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        namespaceProblem() = systemError("cannot make the test's mounts private");
        return false;
    }
    namespaceProblem().clear();
    return true;
}

PrivateTmpfs::PrivateTmpfs(const QString &folder, qint64 bytes)
    : folder_(QFile::encodeName(folder))
{
    if (!namespaceProblem().isEmpty()) {
        why_ = namespaceProblem();
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes);
    // Flags 0 and a size option only; the kernel rounds the size up to whole pages.
    active_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
    if (!active_)
        why_ = systemError("cannot mount a tmpfs");
}

PrivateTmpfs::~PrivateTmpfs()
{
    if (active_)
        ::umount2(folder_.constData(), MNT_DETACH);
}

qint64 PrivateTmpfs::freeBytes() const
{
    struct statvfs info = {};
    if (!active_ || ::statvfs(folder_.constData(), &info) != 0)
        return 0;
    // f_bavail counts blocks of f_frsize bytes; for example 256 free blocks of 4096 bytes give
    // 1048576.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

void PrivateTmpfs::fill(const QString &path, qint64 bytes)
{
    QFile file(path);
    // Unbuffered, so a full disk shows up as a failed or short write at once instead of on close.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(64 * 1024, 'f');
    // For 150 KiB it writes 64, 64, then 22 KiB; on a full tmpfs it stops at the first write that
    // returns 0 or less.
    for (qint64 left = bytes; left > 0;) {
        const qint64 written = file.write(block.constData(), std::min<qint64>(left, block.size()));
        if (written <= 0)
            return;
        left -= written;
    }
}

qint64 PrivateTmpfs::folderBytes(const QString &folder)
{
    qint64 total = 0;
    // QDir::Files without QDir::Hidden skips subfolders and hidden files.
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
        total += file.size();
    return total;
}
