/*
 * Checks that AtomicFileWriter::write either replaces a file with the whole new data or leaves the
 * old file and its folder exactly as they were. On failure it must report the failing Step, the
 * errno and a message ending in that errno's strerror text. Failures are forced by injected write
 * functions (set through setWriteFunctionForTesting and reset by InjectedWrite's destructor), by
 * an RLIMIT_FSIZE cap, by a 64 KiB tmpfs, or by files and folders left in the way. init gives each
 * test a fresh TempDataRoot, which cleanup drops.
 */
#include "platform/AtomicFileWriter.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray contents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing file compares equal to empty data.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &data)
{
    // These QVERIFYs return only from this helper, not from the calling test.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

QStringList entries(const QString &folder)
{
    // Hidden and system entries are listed so that a dot-named temporary file would show; sorting
    // by name makes the lists comparable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Only the permission, set-id and sticky bits are kept. If stat fails, the zeroed struct gives
    // 0.
    return info.st_mode & 07777;
}

mode_t currentUmask()
{
    // umask can only be read by setting it, so the old mask is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Injected writers: a disk that fills up, one that takes nothing, one that is slow and interrupted.
size_t writeBudget = 0;
// Each call writes at most what is left of the budget and fails with ENOSPC once the budget is
// spent. With a 100 KiB budget, 256 KiB of data runs out partway.
ssize_t writeWithinBudget(int fd, const void *buffer, size_t size)
{
    if (writeBudget == 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = ::write(fd, buffer, std::min(size, writeBudget));
    if (written > 0)
        writeBudget -= size_t(written);
    return written;
}

// Reports no progress and sets no errno; its row expects Step::Write with osError 0.
ssize_t writeNothing(int, const void *, size_t)
{
    return 0;
}

int slowCalls = 0;
ssize_t writeSlowly(int fd, const void *buffer, size_t size)
{
    // Every third call fails with EINTR and the others write at most 7 bytes, so only a writer
    // that retries both short writes and interrupts finishes.
    if (++slowCalls % 3 == 0) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, buffer, std::min<size_t>(size, 7));
}

class InjectedWrite
{
public:
    explicit InjectedWrite(AtomicFileWriter::WriteFunction function)
    {
        AtomicFileWriter::setWriteFunctionForTesting(function);
    }
    // Passing nullptr restores the real write. The destructor runs even when a QVERIFY returns
    // early.
    ~InjectedWrite() { AtomicFileWriter::setWriteFunctionForTesting(nullptr); }
};

// Makes every write past a few bytes fail with EFBIG, also for root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // SIGXFSZ is ignored so that going over the limit makes write fail with EFBIG instead of
        // killing the process.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// A small tmpfs on the folder, in a mount namespace of this thread's own (so nothing shows
// outside the test); inactive where mounting is not allowed.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(const QString &folder)
        : folder_(QFile::encodeName(folder))
    {
        // This is static, so it is tried once per process. Marking / recursively private keeps the
        // tmpfs mount from propagating out of the new namespace.
        static const bool ownNamespace =
            ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        // 64 KiB cannot hold the 256 KiB the failure test writes, so the write fails with ENOSPC.
        active_ = ownNamespace && ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallTmpfs()
    {
        // A lazy detach unmounts even if something inside is still open.
        if (active_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool active() const { return active_; }

private:
    QByteArray folder_;
    bool active_ = false;
};

using Step = AtomicFileWriter::Step;
} // namespace

class TestAtomicFileWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void writesWholeFile_data();
    void writesWholeFile();
    void rights();
    void slowInterruptedWritesComplete();
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();

private:
    std::unique_ptr<TempDataRoot> root_;
    QString dir_;
};

void TestAtomicFileWriter::init()
{
    root_ = std::make_unique<TempDataRoot>();
    dir_ = root_->path();
}

void TestAtomicFileWriter::cleanup()
{
    root_.reset();
}

void TestAtomicFileWriter::writesWholeFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("throughLink");

    // The rows cover missing parent folders, truncation of a longer file (5000 bytes replaced by
    // 3), empty data, 3 MiB, and a write through a symbolic link.
    QTest::newRow("new file in folders that are made") << "a/b/c/file.json" << QByteArray() << QByteArray("{\"new\":1}")
                                                         << false;
    QTest::newRow("shorter than the old file") << "file.json" << QByteArray(5000, 'o') << QByteArray("new") << false;
    QTest::newRow("empty") << "file.json" << QByteArray("old") << QByteArray() << false;
    QTest::newRow("large") << "file.bin" << QByteArray("old") << QByteArray(3 * 1024 * 1024, 'x') << false;
    QTest::newRow("through a link") << "file.json" << QByteArray("old") << QByteArray("new") << true;
}

void TestAtomicFileWriter::writesWholeFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, data);
    QFETCH(bool, throughLink);
    const QString target = dir_ + '/' + name;
    if (!old.isEmpty())
        write(target, old);
    QString path = target;
    if (throughLink) {
        path = dir_ + "/link.json";
        QVERIFY(QFile::link(target, path));
    }

    const AtomicFileWriter::Result result = AtomicFileWriter::write(path, data);
    QVERIFY2(result.ok(), qPrintable(result.errorString));
    QCOMPARE(result.failedStep, Step::None);
    QVERIFY(result.errorString.isEmpty());
    QCOMPARE(contents(target), data);
    // No temporary file is left beside it.
    QStringList expected{QFileInfo(target).fileName()};
    if (throughLink) {
        // The link must still be a link, with the data landing in its target.
        QVERIFY(QFileInfo(path).isSymLink());
        expected << "link.json";
    }
    expected.sort();
    // Only the target (and the link) may remain, so any temporary file would fail the comparison.
    QCOMPARE(entries(QFileInfo(target).path()), expected);
}

void TestAtomicFileWriter::rights()
{
    const QString fresh = dir_ + "/fresh";
    QVERIFY(AtomicFileWriter::write(fresh, "x").ok());
    // A new file gets 0666 less the umask; with umask 022, for example, that is 0644.
    QCOMPARE(modeOf(fresh), mode_t(0666 & ~currentUmask()));

    const QString kept = dir_ + "/kept";
    write(kept, "old");
    QVERIFY(::chmod(QFile::encodeName(kept).constData(), 0640) == 0);
    QVERIFY(AtomicFileWriter::write(kept, "new").ok());
    // Replacing an existing file keeps its mode.
    QCOMPARE(modeOf(kept), mode_t(0640));

    const QString secret = dir_ + "/secret";
    QVERIFY(AtomicFileWriter::write(secret, "s", AtomicFileWriter::OwnerOnly).ok());
    QCOMPARE(modeOf(secret), mode_t(0600));
    // With OwnerOnly, the mode returns to 0600 even though the existing file was 0644. NoSync
    // changes neither the mode nor the contents.
    QVERIFY(::chmod(QFile::encodeName(secret).constData(), 0644) == 0);
    QVERIFY(AtomicFileWriter::write(secret, "t", AtomicFileWriter::OwnerOnly | AtomicFileWriter::NoSync).ok());
    QCOMPARE(modeOf(secret), mode_t(0600));
    QCOMPARE(contents(secret), QByteArray("t"));
}

void TestAtomicFileWriter::slowInterruptedWritesComplete()
{
    const QString path = dir_ + "/slow";
    QByteArray data;
    for (int i = 0; i < 500; ++i)
        data += QByteArray::number(i) + ',';
    slowCalls = 0;
    InjectedWrite injected(&writeSlowly);
    const AtomicFileWriter::Result result = AtomicFileWriter::write(path, data);
    QVERIFY2(result.ok(), qPrintable(result.errorString));
    QCOMPARE(contents(path), data);
    // At most 7 bytes per successful call means at least size/7 calls, and the failing third calls
    // add more.
    QVERIFY(slowCalls > data.size() / 7);
}

void TestAtomicFileWriter::failureKeepsOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("step");
    // osErrors lists the errno values accepted; 0 means the failure has no OS error.
    QTest::addColumn<QList<int>>("osErrors"); // any of them

    QTest::newRow("unwritable folder") << "readOnlyFolder" << int(Step::CreateTemporary) << QList<int>{EACCES, EPERM};
    QTest::newRow("full disk (injected)") << "diskFull" << int(Step::Write) << QList<int>{ENOSPC};
    QTest::newRow("disk takes nothing") << "writesNothing" << int(Step::Write) << QList<int>{0};
    QTest::newRow("file size limit") << "sizeLimit" << int(Step::Write) << QList<int>{EFBIG};
    QTest::newRow("full disk (small tmpfs)") << "tmpfs" << int(Step::Write) << QList<int>{ENOSPC};
    QTest::newRow("folder in the way") << "folderInTheWay" << int(Step::CheckTarget) << QList<int>{EISDIR};
    // A plain file named Library blocks creating Library/Preferences, which gives ENOTDIR or
    // EEXIST.
    QTest::newRow("file in the way of the folder") << "fileInTheWay" << int(Step::MakeFolder)
                                                   << QList<int>{ENOTDIR, EEXIST};
    // With FolderMustExist, the writer must not create the missing folder.
    QTest::newRow("folder that must exist") << "folderMissing" << int(Step::MakeFolder) << QList<int>{ENOENT};
}

void TestAtomicFileWriter::failureKeepsOldFile()
{
    QFETCH(QString, kind);
    QFETCH(int, step);
    QFETCH(QList<int>, osErrors);

    QString folder = dir_ + "/store";
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<SmallTmpfs> tmpfs;
    if (kind == "tmpfs") {
        tmpfs = std::make_unique<SmallTmpfs>(folder);
        if (!tmpfs->active())
            QSKIP("no tmpfs can be mounted here; the injected full disk stands for it");
    }
    QString path = folder + "/settings.json";
    const QByteArray old = "{\"old\":true}";
    // 256 KiB is more than the 100 KiB budget, the 16 KiB size limit and the 64 KiB tmpfs, so each
    // of those cases fails during writing.
    QByteArray data = QByteArray(256 * 1024, 'n');
    AtomicFileWriter::Options options = AtomicFileWriter::NoOptions;
    if (kind == "folderInTheWay") {
        QVERIFY(QDir().mkpath(path + "/inside"));
    } else if (kind == "fileInTheWay") {
        write(folder + "/Library", old);
        path = folder + "/Library/Preferences/settings.json";
    } else if (kind == "folderMissing") {
        path = folder + "/gone/settings.json";
        options = AtomicFileWriter::FolderMustExist;
    } else {
        // For the tmpfs row, the old file is written after the mount, so it lives on the small
        // filesystem.
        write(path, old);
    }
    // This listing is the folder's state before the attempt, compared again after the failure.
    const QStringList before = entries(folder);

    AtomicFileWriter::Result result;
    if (kind == "readOnlyFolder") {
        // The read-only folder is scoped to this branch, and the case is skipped when it cannot
        // take effect here.
        ReadOnlyFolder readOnly(folder);
        if (!readOnly.active())
            QSKIP("cannot make a folder read-only here");
        result = AtomicFileWriter::write(path, data, options);
    } else if (kind == "diskFull") {
        writeBudget = 100 * 1024;
        InjectedWrite injected(&writeWithinBudget);
        result = AtomicFileWriter::write(path, data, options);
    } else if (kind == "writesNothing") {
        InjectedWrite injected(&writeNothing);
        result = AtomicFileWriter::write(path, data, options);
    } else if (kind == "sizeLimit") {
        FileSizeLimit limit(16 * 1024);
        result = AtomicFileWriter::write(path, data, options);
    } else {
        result = AtomicFileWriter::write(path, data, options);
    }

    QVERIFY(!result.ok());
    QCOMPARE(int(result.failedStep), step);
    QVERIFY2(osErrors.contains(result.osError), qPrintable(QString::number(result.osError)));
    QVERIFY(!result.errorString.isEmpty());
    // When there is an OS error, the message must end with its strerror text.
    if (result.osError != 0)
        QVERIFY2(result.errorString.endsWith(QString::fromStdString(std::strerror(result.osError))),
                 qPrintable(result.errorString));
    // The old state is untouched and no temporary file is left.
    QCOMPARE(entries(folder), before);
    // Whatever stood in the way, or was missing, must still be exactly so; otherwise the old
    // contents must be unchanged.
    if (kind == "folderInTheWay")
        QVERIFY(QFileInfo(path + "/inside").isDir());
    else if (kind == "fileInTheWay")
        QCOMPARE(contents(folder + "/Library"), old);
    else if (kind == "folderMissing")
        QVERIFY(!QFileInfo::exists(folder + "/gone"));
    else
        QCOMPARE(contents(path), old);
}

QTEST_GUILESS_MAIN(TestAtomicFileWriter)
#include "tst_AtomicFileWriter.moc"
