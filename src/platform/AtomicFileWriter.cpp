/*
 * Replaces a file's contents in one step: the data goes into a new temporary file in the same
 * folder, is flushed, is renamed over the target, and then the folder is flushed so the rename
 * lasts. Every failure returns a Result naming the step, the errno and a message, and the
 * Temporary guard closes and removes the half-written file on every early return. Options require
 * the folder to exist, keep the file to its owner, or skip both flushes.
 */
#include "platform/AtomicFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {
// Atomic, as a test may set it while another thread writes; null means the plain write().
std::atomic<AtomicFileWriter::WriteFunction> injectedWrite{nullptr};

QString systemText(int error)
{
    return QString::fromStdString(std::error_code(error, std::generic_category()).message());
}

AtomicFileWriter::Result failure(AtomicFileWriter::Step step, int error, const QString &what)
{
    AtomicFileWriter::Result result;
    result.failedStep = step;
    result.osError = error;
    // For example EISDIR gives "cannot replace x: Is a directory"; with error 0 only the text
    // stays.
    result.errorString = error != 0 ? what + QStringLiteral(": ") + systemText(error) : what;
    return result;
}

// A link is followed to the file it names: the link itself stays a link.
QString resolvedTarget(const QString &path)
{
    QFileInfo info(path);
    // A dangling link resolves to the path it names, so the file is created there; after 40 hops,
    // as in a loop, the link's own path is returned and the rename replaces the link.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

QByteArray temporaryName(const QByteArray &target)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = target + '.';
    for (int i = 0; i < 6; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters) - 1))];
    return name;
}

// The open temporary file; removed unless it was renamed into place.
class Temporary
{
public:
    ~Temporary()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty() && !renamed)
            ::unlink(name.constData());
    }
    int fd = -1;
    QByteArray name;
    bool renamed = false;
};
} // namespace

void AtomicFileWriter::setWriteFunctionForTesting(WriteFunction function)
{
    injectedWrite.store(function);
}

AtomicFileWriter::Result AtomicFileWriter::write(const QString &path, const QByteArray &data, Options options)
{
    const QString target = resolvedTarget(path);
    const QFileInfo info(target);
    if (info.isDir())
        return failure(Step::CheckTarget, EISDIR, QStringLiteral("cannot replace %1").arg(target));

    const QString folder = info.absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    if (!QFileInfo(folder).isDir()) {
        if (options & FolderMustExist)
            return failure(Step::MakeFolder, ENOENT, QStringLiteral("cannot write %1 into %2").arg(target, folder));
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(folderName.toStdString()), error);
        if (error)
            return failure(Step::MakeFolder, error.value(), QStringLiteral("cannot make the folder %1").arg(folder));
        // Checked again after creation: anything but a folder there gives ENOTDIR.
        if (!QFileInfo(folder).isDir())
            return failure(Step::MakeFolder, ENOTDIR, QStringLiteral("cannot make the folder %1").arg(folder));
    }

    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing = {};
    const bool replacing = ::stat(targetName.constData(), &existing) == 0;
    // A file its owner made read-only is not replaced behind their back.
    if (replacing && ::access(targetName.constData(), W_OK) != 0) {
        const int error = errno;
        return failure(Step::CheckTarget, error, QStringLiteral("cannot replace %1").arg(target));
    }

    Temporary temporary;
    // Both modes pass through the process's umask at open.
    const mode_t createMode = (options & OwnerOnly) ? 0600 : 0666;
    for (int attempt = 0; attempt < 100 && temporary.fd < 0; ++attempt) {
        temporary.name = temporaryName(targetName);
        temporary.fd = ::open(temporary.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        // O_EXCL never opens an existing file: a name clash tries another name, up to 100 times,
        // while any other error stops at once.
        if (temporary.fd < 0 && errno != EEXIST)
            break;
    }
    if (temporary.fd < 0) {
        const int error = errno;
        temporary.name.clear(); // nothing of ours to remove
        return failure(Step::CreateTemporary, error,
                       QStringLiteral("cannot create a temporary file beside %1").arg(target));
    }
    const QString temporaryPath = QFile::decodeName(temporary.name);
    // fchmod is not masked by the umask, so a replaced file keeps its old rights, setuid, setgid
    // and sticky bits included; with OwnerOnly it stays 0600.
    if (replacing && !(options & OwnerOnly) && ::fchmod(temporary.fd, existing.st_mode & 07777) != 0) {
        const int error = errno;
        return failure(Step::CreateTemporary, error, QStringLiteral("cannot set the rights of %1").arg(temporaryPath));
    }

    const WriteFunction writeFunction = injectedWrite.load();
    const char *next = data.constData();
    size_t left = size_t(data.size());
    while (left > 0) {
        const ssize_t written = writeFunction ? writeFunction(temporary.fd, next, left)
                                              : ::write(temporary.fd, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            const int error = errno;
            return failure(Step::Write, error, QStringLiteral("cannot write %1").arg(temporaryPath));
        }
        // A write of zero bytes would loop for ever, so it fails with no errno.
        if (written == 0)
            return failure(Step::Write, 0,
                           QStringLiteral("cannot write %1: the disk took no more bytes").arg(temporaryPath));
        next += written;
        left -= size_t(written);
    }
    if (!(options & NoSync) && ::fsync(temporary.fd) != 0) {
        const int error = errno;
        return failure(Step::Sync, error, QStringLiteral("cannot flush %1 to the disk").arg(temporaryPath));
    }
    const int fd = temporary.fd;
    // Cleared first so the guard does not close the descriptor a second time.
    temporary.fd = -1;
    // Linux releases the descriptor even when close() reports an error.
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        return failure(Step::Close, error, QStringLiteral("cannot close %1").arg(temporaryPath));
    }
    // The temporary lies in the target's folder, so the rename stays on one file system and swaps
    // the target in one step.
    if (::rename(temporary.name.constData(), targetName.constData()) != 0) {
        const int error = errno;
        return failure(Step::Rename, error, QStringLiteral("cannot rename %1 to %2").arg(temporaryPath, target));
    }
    temporary.renamed = true;

    if (!(options & NoSync)) {
        const int folderFd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = folderFd >= 0 && ::fsync(folderFd) == 0;
        const int error = errno;
        if (folderFd >= 0)
            ::close(folderFd);
        // By now the target already holds the new data; the failure only says the rename may not
        // be on disk yet.
        if (!synced)
            return failure(Step::SyncFolder, error,
                           QStringLiteral("cannot flush the folder %1 to the disk").arg(folder));
    }
    // A default Result means success.
    return {};
}
