/*
 * Tests the file helpers of NSFileManagerQS inside a fresh temporary folder for each test. It
 * checks file contents, folder listings and the errors captured from the log. init makes a new
 * TempDataRoot and LogCapture before each test, and cleanup drops them in reverse order, so each
 * test starts with an empty folder and an empty log. The local helpers read, write and back-date
 * files directly with QFile, so only the calls under test go through NSFileManagerQS.
 * FileSizeLimit lowers the process's file size limit to force write failures, and entries shows
 * whether a save or a failed save left anything behind.
 */
#include "foundation/NSFileManagerQS.h"
#include "support/LogCapture.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {
// Returns an empty array when the file can't be opened, so a missing file compares equal to an
// empty one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first; a failing QVERIFY or QCOMPARE here returns only from this
// helper, marking the test failed while the caller carries on.
void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

// Opens the file read-write because setFileTime works on an open file; it gives files known
// modification times for the date checks.
void setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Files in the folder that are not in the expected list (left-over temporary files).
QStringList entries(const QString &folder)
{
    // Hidden entries are listed too so dot-files show up, and sorting by name keeps the
    // comparisons stable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Makes every write beyond a few bytes fail, also for root, for its lifetime.
class FileSizeLimit
{
public:
    // Saves the old limit and ignores SIGXFSZ before lowering the soft limit, so a write past the
    // limit fails with an error instead of the signal ending the test process; the hard limit is
    // left as it was.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts the old limit and the old signal handler back, in the reverse order of the constructor.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    // The limit in force before construction, restored by the destructor.
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
} // namespace

class TestNSFileManagerQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void savesCreatingFolders();
    void replacesFile();
    void replacesUnsyncedInOneStep();
    void unsyncedReplaceFailureKeepsWhatWasThere();
    void emptyData_data();
    void emptyData();
    void savesString();
    void refusesToReplaceFolder();
    void failedWriteKeepsOldFile();
    void folderPathIsAFile();
    void sizes();
    void dates();
    void directoryForPath();
    void uniquePaths_data();
    void uniquePaths();
    void logsContents();
    void checksDirectories();
    void copiesCreatingFolders();

private:
    // Recreated by init for each test; it owns the temporary folder whose path is kept in dir_.
    std::unique_ptr<TempDataRoot> root_;
    // Held in an optional so that init can build a fresh capture and cleanup can stop it before
    // the folder is removed.
    std::optional<LogCapture> log_;
    QString dir_;
};

void TestNSFileManagerQS::init()
{
    root_ = std::make_unique<TempDataRoot>();
    dir_ = root_->path();
    log_.emplace();
}

void TestNSFileManagerQS::cleanup()
{
    log_.reset();
    root_.reset();
}

void TestNSFileManagerQS::savesCreatingFolders()
{
    // None of the three folder levels exists yet, so saveData has to create them.
    const QString path = dir_ + "/a/b/c/file.bin";
    QVERIFY(NSFileManagerQS::saveData("data", path));
    QCOMPARE(contents(path), QByteArray("data"));
    QVERIFY(log_->errors().isEmpty());
}

void TestNSFileManagerQS::replacesFile()
{
    const QString path = dir_ + "/file.txt";
    // The old content is longer than the new, so reading back exactly "new" shows the file was
    // replaced rather than overwritten in place with an old tail left behind.
    write(path, "old content that is longer");
    QVERIFY(NSFileManagerQS::saveData("new", path));
    QCOMPARE(contents(path), QByteArray("new"));
    // Only the target remains, so the replace left no temporary file.
    QCOMPARE(entries(dir_), QStringList{"file.txt"});
}

void TestNSFileManagerQS::replacesUnsyncedInOneStep()
{
    const QString path = dir_ + "/state";
    write(path, "old content that is longer");
    // Unusual permissions, so the test can show that replaceDataUnsynced keeps them on the
    // replaced file.
    const QFileDevice::Permissions rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(path, rights));
    QVERIFY(NSFileManagerQS::replaceDataUnsynced("new", path));
    QCOMPARE(contents(path), QByteArray("new"));
    // The mask keeps the owner, group and other bits and drops the user bits, which Qt sets from
    // the account running the test.
    QCOMPARE(QFile::permissions(path) & 0x7077, rights);
    // Unlike saveData by default, an empty replacement is accepted and leaves an empty file.
    QVERIFY(NSFileManagerQS::replaceDataUnsynced(QByteArray(), path));
    QCOMPARE(contents(path), QByteArray());
    QCOMPARE(entries(dir_), QStringList{"state"});
    QVERIFY(log_->errors().isEmpty());
}

void TestNSFileManagerQS::unsyncedReplaceFailureKeepsWhatWasThere()
{
    // A folder in the way, and a folder that is not there.
    QVERIFY(QDir().mkpath(dir_ + "/state/inside"));
    // The target is a folder, so the call fails and the folder and its content stay.
    QVERIFY(!NSFileManagerQS::replaceDataUnsynced("new", dir_ + "/state"));
    QVERIFY(QFileInfo(dir_ + "/state/inside").isDir());
    // Unlike saveData, this call does not create missing parent folders, so it fails.
    QVERIFY(!NSFileManagerQS::replaceDataUnsynced("new", dir_ + "/missing/state"));
    QCOMPARE(entries(dir_), QStringList{"state"});
    // One error is logged for each failed call.
    QCOMPARE(log_->errors().size(), 2);
}

void TestNSFileManagerQS::emptyData_data()
{
    QTest::addColumn<bool>("allowEmpty");
    QTest::newRow("refused") << false;
    QTest::newRow("allowed") << true;
}

void TestNSFileManagerQS::emptyData()
{
    QFETCH(bool, allowEmpty);
    const QString path = dir_ + "/marker";
    // Empty data is saved only when allowed, and a refused save creates no file.
    QCOMPARE(NSFileManagerQS::saveData(QByteArray(), path, allowEmpty), allowEmpty);
    QCOMPARE(QFileInfo::exists(path), allowEmpty);
    const QStringList errors = log_->errors();
    if (allowEmpty) {
        QVERIFY(errors.isEmpty());
        QCOMPARE(QFileInfo(path).size(), 0);
    } else {
        QCOMPARE(errors, QStringList{"attempted to save an empty file : " + path});
    }
}

void TestNSFileManagerQS::savesString()
{
    const QString path = dir_ + "/s.txt";
    // A QString is saved as UTF-8, so the accented character is written as two bytes.
    QVERIFY(NSFileManagerQS::saveString(QString::fromUtf8("caf\xc3\xa9"), path));
    QCOMPARE(contents(path), QByteArray("caf\xc3\xa9"));
    // A null string counts as empty and follows the same allowEmpty rule as saveData.
    QVERIFY(!NSFileManagerQS::saveString(QString(), dir_ + "/empty.txt"));
    QVERIFY(NSFileManagerQS::saveString(QString(), dir_ + "/empty.txt", true));
    QVERIFY(QFileInfo::exists(dir_ + "/empty.txt"));
}

void TestNSFileManagerQS::refusesToReplaceFolder()
{
    const QString folder = dir_ + "/Movie Folder";
    write(folder + "/segment1.ts", "segment");
    // A folder at the target path is never replaced by a file: the save fails, logs once and
    // leaves the folder's files as they were.
    QVERIFY(!NSFileManagerQS::saveData("data", folder));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(contents(folder + "/segment1.ts"), QByteArray("segment"));
    QCOMPARE(log_->errors().size(), 1);
}

void TestNSFileManagerQS::failedWriteKeepsOldFile()
{
    const QString path = dir_ + "/params.txt";
    write(path, "old");
    {
        // 16 bytes is far below the 4096 being written, so the write fails; the inner scope lifts
        // the limit again before the checks read and list files.
        FileSizeLimit limit(16);
        QVERIFY(!NSFileManagerQS::saveData(QByteArray(4096, 'x'), path));
    }
    // The failed save leaves the old content in place.
    QCOMPARE(contents(path), QByteArray("old"));
    QCOMPARE(entries(dir_), QStringList{"params.txt"}); // no temporary file left behind
    QCOMPARE(log_->errors().size(), 1);
}

void TestNSFileManagerQS::folderPathIsAFile()
{
    const QString blocker = dir_ + "/blocker";
    write(blocker, "keep");
    // A parent path that is a regular file can't be made into a folder, so the save fails and the
    // file is kept.
    QVERIFY(!NSFileManagerQS::saveData("data", blocker + "/child.txt"));
    QCOMPARE(contents(blocker), QByteArray("keep"));
    QCOMPARE(log_->errors().size(), 1);
}

void TestNSFileManagerQS::sizes()
{
    write(dir_ + "/f/a.bin", QByteArray(100, 'a'));
    write(dir_ + "/f/sub/b.bin", QByteArray(20, 'b'));
    write(dir_ + "/f/sub/deeper/.hidden", QByteArray(3, 'c'));
    // A symbolic link to a.bin inside the folder: the total of 123 = 100 + 20 + 3 shows that the
    // link adds nothing while the hidden file is counted.
    QVERIFY(QFile::link(dir_ + "/f/a.bin", dir_ + "/f/sub/link"));
    QCOMPARE(NSFileManagerQS::sizeOfFileAtPath(dir_ + "/f/a.bin"), 100);
    // Missing paths give 0 rather than an error.
    QCOMPARE(NSFileManagerQS::sizeOfFileAtPath(dir_ + "/missing"), 0);
    QCOMPARE(NSFileManagerQS::sizeOfFolder(dir_ + "/f"), 123);
    QCOMPARE(NSFileManagerQS::sizeOfFolder(dir_ + "/missing"), 0);
}

void TestNSFileManagerQS::dates()
{
    const QString older = dir_ + "/older";
    const QString newer = dir_ + "/newer";
    write(older, "1");
    write(newer, "2");
    // A fixed UTC time, so the date read back can be compared exactly.
    const QDateTime t0(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC);
    setModified(older, t0);
    setModified(newer, t0.addSecs(60));

    QCOMPARE(NSFileManagerQS::modificationDateOfFileAtPath(older), t0);
    QVERIFY(!NSFileManagerQS::modificationDateOfFileAtPath(dir_ + "/missing").isValid());
    // file(path, date) is true only when the file is strictly newer than date: one second before
    // t0 gives true, t0 itself false, and a missing file false.
    QVERIFY(NSFileManagerQS::file(older, t0.addSecs(-1)));
    QVERIFY(!NSFileManagerQS::file(older, t0));
    QVERIFY(!NSFileManagerQS::file(dir_ + "/missing", t0));
    // ageOfFile returns -1, 0 or 1 as the first file is older than, as old as or newer than the
    // second; a missing file gives 0.
    QCOMPARE(NSFileManagerQS::ageOfFile(older, newer), -1);
    QCOMPARE(NSFileManagerQS::ageOfFile(newer, older), 1);
    QCOMPARE(NSFileManagerQS::ageOfFile(older, older), 0);
    QCOMPARE(NSFileManagerQS::ageOfFile(older, dir_ + "/missing"), 0);
}

void TestNSFileManagerQS::directoryForPath()
{
    write(dir_ + "/folder/file.txt", "x");
    // A folder path maps to itself, a file path to its folder, and a path that does not exist to a
    // null string.
    QCOMPARE(NSFileManagerQS::directoryForPath(dir_ + "/folder"), dir_ + "/folder");
    QCOMPARE(NSFileManagerQS::directoryForPath(dir_ + "/folder/file.txt"), dir_ + "/folder");
    QVERIFY(NSFileManagerQS::directoryForPath(dir_ + "/nothing").isNull());
}

void TestNSFileManagerQS::uniquePaths_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList{} << "movie.mp4" << "movie.mp4";
    QTest::newRow("taken") << QStringList{"movie.mp4"} << "movie.mp4" << "movie_1.mp4";
    QTest::newRow("first two taken") << QStringList{"movie.mp4", "movie_1.mp4"} << "movie.mp4" << "movie_2.mp4";
    // Suffixes are tried from _1 upward and the first free one is taken, so the gap at _1 is used
    // even though _2 exists.
    QTest::newRow("gap is reused") << QStringList{"movie.mp4", "movie_2.mp4"} << "movie.mp4" << "movie_1.mp4";
    // The suffix goes before the last dot of the file name only; a name without one, whether it
    // has no dot, starts with one or has a dot only in a folder name, still gets "_1." with a
    // trailing dot.
    QTest::newRow("no extension keeps the full stop") << QStringList{"notes"} << "notes" << "notes_1.";
    QTest::newRow("last extension only") << QStringList{"a.tar.gz"} << "a.tar.gz" << "a.tar_1.gz";
    QTest::newRow("leading dot is no extension") << QStringList{".hidden"} << ".hidden" << ".hidden_1.";
    QTest::newRow("dot in folder name") << QStringList{"dir.d/name"} << "dir.d/name" << "dir.d/name_1.";
}

void TestNSFileManagerQS::uniquePaths()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    // Creates the taken names first, so each row differs only in what the unique-path search has
    // to skip.
    for (const QString &name : existing)
        write(dir_ + "/" + name, "x");
    QCOMPARE(NSFileManagerQS::uniquePathFromBasePath(dir_ + "/" + base), dir_ + "/" + expected);
}

void TestNSFileManagerQS::logsContents()
{
    write(dir_ + "/top/a.txt", "a");
    write(dir_ + "/top/sub/b.txt", "b");
    NSFileManagerQS::logContentsOf(dir_ + "/top");
    // Every entry below the folder, files and subfolders alike, is logged at info level as "- "
    // plus its full path, with a subfolder followed by its contents; the top folder itself is not
    // logged.
    QCOMPARE(log_->texts(LogFlagInfo),
             (QStringList{"- " + dir_ + "/top/a.txt", "- " + dir_ + "/top/sub", "- " + dir_ + "/top/sub/b.txt"}));
}

void TestNSFileManagerQS::checksDirectories()
{
    // An existing folder passes, and a missing nested path is created and passes without logging
    // anything.
    QVERIFY(NSFileManagerQS::checkDirectoryExists(dir_));
    QVERIFY(NSFileManagerQS::checkDirectoryExists(dir_ + "/new/nested"));
    QVERIFY(QFileInfo(dir_ + "/new/nested").isDir());
    QVERIFY(log_->errors().isEmpty());

    write(dir_ + "/file", "x");
    // A file at the path fails with the "isn't a directory" error, and a path below a file can't
    // be created; each logs one error, the second ending with the system's reason.
    QVERIFY(!NSFileManagerQS::checkDirectoryExists(dir_ + "/file"));
    QVERIFY(!NSFileManagerQS::checkDirectoryExists(dir_ + "/file/below"));
    const QStringList errors = log_->errors();
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(0), "directory exists - but it isn't a directory! - " + dir_ + "/file");
    QVERIFY2(errors.at(1).startsWith("Unable to create directory at " + dir_ + "/file/below - error: "),
             qPrintable(errors.at(1)));
}

void TestNSFileManagerQS::copiesCreatingFolders()
{
    write(dir_ + "/src/file.txt", "one");
    write(dir_ + "/src/sub/two.txt", "two");
    QString error;
    // Copying a file creates the missing x/y folders of the destination.
    QVERIFY(NSFileManagerQS::copyItemAtPathCreatingDirectories(dir_ + "/src/file.txt", dir_ + "/x/y/copy.txt", &error));
    QCOMPARE(contents(dir_ + "/x/y/copy.txt"), QByteArray("one"));

    // A folder is copied with its whole tree, and the source stays in place.
    QVERIFY(NSFileManagerQS::copyItemAtPathCreatingDirectories(dir_ + "/src", dir_ + "/x/tree", &error));
    QCOMPARE(contents(dir_ + "/x/tree/sub/two.txt"), QByteArray("two"));
    QCOMPARE(contents(dir_ + "/src/sub/two.txt"), QByteArray("two"));

    // Copying onto an existing file fails and fills in the error text.
    QVERIFY(!NSFileManagerQS::copyItemAtPathCreatingDirectories(dir_ + "/src/file.txt", dir_ + "/x/y/copy.txt", &error));
    QVERIFY(!error.isEmpty());
    // A missing source fails, and nullptr is accepted when the caller wants no error text.
    QVERIFY(!NSFileManagerQS::copyItemAtPathCreatingDirectories(dir_ + "/missing", dir_ + "/x/m", nullptr));
}

QTEST_GUILESS_MAIN(TestNSFileManagerQS)
#include "tst_NSFileManagerQS.moc"
