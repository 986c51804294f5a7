#pragma once

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <sys/types.h>

// Replaces a whole file so that, whatever happens (a full disk, a kill, a power cut after the
// call returned), the file holds either its old content or the new one, never a part of either.
// The folder is made when missing; the data goes to a temporary file beside the target
// ("<name>.XXXXXX"), every write is checked, the file is flushed to the disk, renamed over the
// target and the folder is flushed so that the rename itself survives. On failure the temporary
// file is removed and the target left as it was. Stateless: safe to use from any thread.
class AtomicFileWriter
{
public:
    enum Option {
        NoOptions = 0,
        // Mode 0600 from the temporary file's creation on, so no other user ever reads the data.
        // Without it a new file gets the usual rights (0666 less the umask) and a replaced file
        // keeps its own.
        OwnerOnly = 0x1,
        // No fsync: the file still holds the old or the new content whenever the process ends,
        // but a system crash may lose the change. For state rewritten at every step.
        NoSync = 0x2,
        // Fails when the folder is missing instead of making it (a file inside a folder that was
        // deleted meanwhile must not bring the folder back).
        FolderMustExist = 0x4,
    };
    Q_DECLARE_FLAGS(Options, Option)

    // The step that failed.
    enum class Step {
        None,
        MakeFolder,
        CheckTarget, // a folder in the way, or a file that may not be written
        CreateTemporary,
        Write,
        Sync,
        Close,
        Rename,
        SyncFolder, // the new content is in place but may not survive a system crash
    };

    struct Result
    {
        Step failedStep = Step::None;
        int osError = 0;     // errno of the failed call, 0 when none applies
        QString errorString; // what failed, on which path, and the system's text; empty on success
        bool ok() const { return failedStep == Step::None; }
    };

    static Result write(const QString &path, const QByteArray &data, Options options = NoOptions);

    // Test-only: the call that writes the bytes (same contract as ::write), to simulate a full
    // disk or short writes; nullptr restores ::write. Applies to every thread.
    using WriteFunction = ssize_t (*)(int fd, const void *buffer, size_t size);
    static void setWriteFunctionForTesting(WriteFunction function);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AtomicFileWriter::Options)
