/*
 * Makes a folder refuse new files for the object's lifetime. It first clears the write bits, which
 * stops an ordinary user, and if a probe file can still be created, as it can for root, it also
 * sets the immutable flag. active_ records whether the final probe failed. The destructor clears
 * the flag when it was set and gives the folder mode 0755.
 */
#include "support/ReadOnlyFolder.h"

#include <QFile>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

ReadOnlyFolder::ReadOnlyFolder(const QString &path)
    : path_(path)
{
    ::chmod(QFile::encodeName(path_).constData(), 0555);
    if (probeWritable())
        immutable_ = setImmutable(true);
    active_ = !probeWritable();
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (immutable_)
        setImmutable(false);
    ::chmod(QFile::encodeName(path_).constData(), 0755);
}

bool ReadOnlyFolder::probeWritable() const
{
    QFile probe(path_ + QStringLiteral("/.probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

// Reads the current attribute flags and changes only the immutable bit, so the folder's other
// flags stay as they were.
bool ReadOnlyFolder::setImmutable(bool on) const
{
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = false;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
