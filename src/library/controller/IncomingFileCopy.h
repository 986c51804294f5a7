#pragma once

#include "platform/Logger.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class InfoMovie;

// Copies one file handed to the application into the local movie folder: after a free-space
// check, on a worker thread, into a scratch file beside the folder that is renamed into place
// only when complete, so a failed copy leaves nothing behind. The source is only read. While it
// runs, an information row shows its progress. Made and finished on the main thread.
class IncomingFileCopy final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static constexpr qint64 ChunkBytes = 1 << 20;
    // Room kept free beyond the file's own size.
    static constexpr qint64 SpareBytes = 16 << 20;
    static inline const QString ScratchFolderName = QStringLiteral("IncomingCopies");

    // path: the copy's final place on success; error: why it failed (empty on success).
    using Finished = std::function<void(IncomingFileCopy *copy, const QString &path, const QString &error)>;

    // Free bytes at a folder; tests replace it (an empty function restores the real one).
    static void setFreeSpaceProviderForTesting(std::function<qint64(const QString &)> provider);
    static qint64 freeSpaceAt(const QString &folder);

    IncomingFileCopy(const QString &source, const QString &folder, Finished finished);
    ~IncomingFileCopy() override;

    // False (with error set) when the copy cannot start: not a regular file, or too little room.
    bool start();
    QString error() const { return error_; }
    QString source() const { return source_; }
    std::shared_ptr<InfoMovie> row() const { return row_; }

private:
    void report(qint64 copied, qint64 total);

    QString source_;
    QString folder_;
    Finished finished_;
    QString error_;
    std::shared_ptr<InfoMovie> row_;
};
