/*
 * Checks the source and the free space on the main thread, then copies on the global thread pool
 * in ChunkBytes pieces into a UUID-named file under the caches folder and renames it into the
 * movie folder. Progress and the outcome return to the main thread through runOnMain, each behind
 * a QPointer, so a copy object deleted meanwhile is never touched. The information row is made
 * before the worker starts and is updated by report(). The finished callback gets the final path,
 * or an empty path and the error.
 */
#include "library/controller/IncomingFileCopy.h"

#include "foundation/NSFileManagerQS.h"
#include "foundation/NSNotificationCenterQS.h"
#include "library/movies/InfoMovie.h"
#include "library/movies/Movie.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/QsFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStorageInfo>
#include <QThreadPool>
#include <QUuid>

QS_DEFINE_LOGGING(IncomingFileCopy, 7)

namespace {
// A function-local static, so the test hook exists before its first use; while it is empty, the
// real free space is read.
std::function<qint64(const QString &)> &freeSpaceProvider()
{
    static std::function<qint64(const QString &)> provider;
    return provider;
}

const QString InfoChangedNotification = QStringLiteral("QSMovieInfoChangedNotif");
} // namespace

void IncomingFileCopy::setFreeSpaceProviderForTesting(std::function<qint64(const QString &)> provider)
{
    freeSpaceProvider() = std::move(provider);
}

qint64 IncomingFileCopy::freeSpaceAt(const QString &folder)
{
    if (freeSpaceProvider())
        return freeSpaceProvider()(folder);
    // QStorageInfo gives -1 when it cannot tell, and start() then skips the space check.
    return QStorageInfo(folder).bytesAvailable();
}

IncomingFileCopy::IncomingFileCopy(const QString &source, const QString &folder, Finished finished)
    : source_(source)
    , folder_(folder)
    , finished_(std::move(finished))
{
}

IncomingFileCopy::~IncomingFileCopy() = default;

bool IncomingFileCopy::start()
{
    const QFileInfo info(source_);
    if (!info.exists()) {
        error_ = qsFormat("The file \"%@\" could not be found.", info.fileName());
        return false;
    }
    if (!info.isFile()) {
        error_ = qsFormat("\"%@\" is not a file. Only files can be copied into the application.", info.fileName());
        return false;
    }
    const qint64 size = info.size();
    Paths::ensureDir(folder_);
    const qint64 free = freeSpaceAt(folder_);
    // Example: a 100 MB file needs 116 MB free, so with 110 MB free the copy is refused and the
    // message says 116 MB are needed, in whole megabytes rounded down.
    if (free >= 0 && free < size + SpareBytes) {
        error_ = qsFormat("There is not enough free space to copy \"%@\" (%lld MB needed).", info.fileName(),
                          (size + SpareBytes) / (1 << 20));
        return false;
    }

    row_ = std::static_pointer_cast<InfoMovie>(Movie::adoptOnMainThread(new InfoMovie));
    row_->setTitle(qsFormat("Copying %@", info.fileName()));
    row_->setDetails(QStringLiteral("0%"));

    // The scratch file lives outside the movie folder, so the folder's rescan never lists it.
    const QString scratchFolder = QDir(Paths::cachesDir()).filePath(ScratchFolderName);
    // A UUID name together with NewOnly keeps concurrent copies from ever sharing or reusing a
    // scratch file.
    const QString scratch = QDir(scratchFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString source = source_;
    const QString folder = folder_;
    QPointer<IncomingFileCopy> self(this);
    // The worker captures copies of the strings rather than this, and reaches the object only
    // through the guarded pointer, on the main thread.
    QThreadPool::globalInstance()->start([self, source, folder, scratchFolder, scratch, size] {
        QString error;
        QString destination;
        QFile in(source);
        QFile out(scratch);
        if (!QDir().mkpath(scratchFolder)) {
            error = QStringLiteral("the folder for copies in progress could not be made");
        } else if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            error = out.errorString();
        } else if (!in.open(QIODevice::ReadOnly)) {
            error = in.errorString();
        } else {
            qint64 copied = 0;
            qint64 lastReport = 0;
            while (!in.atEnd()) {
                const QByteArray chunk = in.read(ChunkBytes);
                if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
                    error = in.errorString();
                    break;
                }
                if (out.write(chunk) != chunk.size()) {
                    error = out.errorString();
                    break;
                }
                copied += chunk.size();
                // At most one report per 8 chunks: with 20 MB copied in 1 MB chunks, reports go
                // out at 8 MB and 16 MB.
                if (copied - lastReport >= 8 * ChunkBytes) {
                    lastReport = copied;
                    runOnMain([self, copied, size] {
                        if (self)
                            self->report(copied, size);
                    });
                }
            }
            if (error.isEmpty() && !out.flush())
                error = out.errorString();
            out.close();
        }
        if (error.isEmpty()) {
            // The destination is chosen only once the copy is complete. QFile::rename does not
            // replace an existing file, so a clash counts as a failure.
            destination = NSFileManagerQS::uniquePathFromBasePath(QDir(folder).filePath(QFileInfo(source).fileName()));
            if (!QFile::rename(scratch, destination))
                error = QStringLiteral("the copy could not be moved into the movie folder");
        }
        // Also removes a partly written scratch file after a read or write failure.
        if (!error.isEmpty())
            QFile::remove(scratch);
        runOnMain([self, destination, error] {
            if (self && self->finished_)
                self->finished_(self, error.isEmpty() ? destination : QString(), error);
        });
    });
    return true;
}

void IncomingFileCopy::report(qint64 copied, qint64 total)
{
    if (!row_ || total <= 0)
        return;
    // Whole percent, rounded down: 3 MB of 8 MB gives 37%.
    row_->setDetails(QStringLiteral("%1%").arg(copied * 100 / total));
    NSNotificationCenterQS::postNotificationName(InfoChangedNotification, row_.get());
}
