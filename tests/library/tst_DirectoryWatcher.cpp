/*
 * Tests how a watched folder reports its changes to a delegate. Creation is refused for an empty
 * path, a null delegate or a missing folder. A burst of changes schedules one report on the
 * scheduler, and the delegate gets it only once scheduler time is advanced by DebounceMs. After
 * invalidate, the pending report is gone, the path is empty and new changes schedule nothing. A
 * second start is refused until the watcher has been invalidated.
 */
#include "library/controller/DirectoryWatcher.h"
#include "library/controller/DirectoryWatcherDelegate.h"
#include "support/FakeScheduler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Counts reports and keeps the watcher of the last one, so a test can check both how many reports
// came and which watcher sent them.
class CountingDelegate final : public DirectoryWatcherDelegate
{
public:
    void directoryDidChange(DirectoryWatcher *watcher) override
    {
        ++changes;
        last = watcher;
    }
    int changes = 0;
    DirectoryWatcher *last = nullptr;
};

// Creating an empty file is enough to change the folder; the file closes when it goes out of
// scope.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestDirectoryWatcher : public QObject
{
    Q_OBJECT
private slots:
    void refusesWithoutFolderOrDelegate();
    void burstGivesOneReport();
    void laterChangeGivesAnotherReport();
    void removalAndRenameAreSeen();
    void invalidateDropsPendingReport();
    void refusesSecondStart();
};

void TestDirectoryWatcher::refusesWithoutFolderOrDelegate()
{
    CountingDelegate delegate;
    QTemporaryDir dir;
    // Each of the first three calls lacks one requirement: a path, a delegate, or a folder that
    // exists.
    QVERIFY(!DirectoryWatcher::watchFolderWithPath(QString(), &delegate));
    QVERIFY(!DirectoryWatcher::watchFolderWithPath(dir.path(), nullptr));
    QVERIFY(!DirectoryWatcher::watchFolderWithPath(dir.filePath(QStringLiteral("missing")), &delegate));
    const auto watcher = DirectoryWatcher::watchFolderWithPath(dir.path(), &delegate);
    QVERIFY(watcher);
    QCOMPARE(watcher->path(), dir.path());
}

void TestDirectoryWatcher::burstGivesOneReport()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    CountingDelegate delegate;
    QTemporaryDir dir;
    const auto watcher = DirectoryWatcher::watchFolderWithPath(dir.path(), &delegate);
    QVERIFY(watcher);
    for (int i = 0; i < 5; ++i)
        touch(dir.filePath(QStringLiteral("file%1.mkv").arg(i)));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Change notifications arrive asynchronously, so QTRY_COMPARE keeps processing events until
    // the report has been scheduled.
    QTRY_COMPARE(scheduler.pendingCount(), 1);
    QTest::qWait(100); // proves that the rest of the burst joins the pending report, not a second one
    QCOMPARE(scheduler.pendingCount(), 1);
    // Scheduler time, not wall time, decides the delay: the real 100 ms wait above did not move
    // it. At DebounceMs - 1 nothing is reported, and the final millisecond delivers exactly one
    // report.
    scheduler.advance(DirectoryWatcher::DebounceMs - 1);
    QCOMPARE(delegate.changes, 0);
    scheduler.advance(1);
    QCOMPARE(delegate.changes, 1);
    QCOMPARE(delegate.last, watcher.get());
    QCOMPARE(scheduler.pendingCount(), 0);
}

void TestDirectoryWatcher::laterChangeGivesAnotherReport()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    CountingDelegate delegate;
    QTemporaryDir dir;
    const auto watcher = DirectoryWatcher::watchFolderWithPath(dir.path(), &delegate);
    touch(dir.filePath(QStringLiteral("one.mkv")));
    QTRY_COMPARE(scheduler.pendingCount(), 1);
    scheduler.advance(DirectoryWatcher::DebounceMs);
    QCOMPARE(delegate.changes, 1);
    // The watcher keeps watching after a report, so a new change schedules a second one.
    touch(dir.filePath(QStringLiteral("two.mkv")));
    QTRY_COMPARE(scheduler.pendingCount(), 1);
    scheduler.advance(DirectoryWatcher::DebounceMs);
    QCOMPARE(delegate.changes, 2);
}

void TestDirectoryWatcher::removalAndRenameAreSeen()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    CountingDelegate delegate;
    QTemporaryDir dir;
    // These files exist before watching starts and raise no report; only the rename and the
    // removal below do.
    touch(dir.filePath(QStringLiteral("a.mkv")));
    touch(dir.filePath(QStringLiteral("b.mkv")));
    const auto watcher = DirectoryWatcher::watchFolderWithPath(dir.path(), &delegate);
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("a.mkv")), dir.filePath(QStringLiteral("c.mkv"))));
    QTRY_COMPARE(scheduler.pendingCount(), 1);
    scheduler.advance(DirectoryWatcher::DebounceMs);
    QCOMPARE(delegate.changes, 1);
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("b.mkv"))));
    QTRY_COMPARE(scheduler.pendingCount(), 1);
    scheduler.advance(DirectoryWatcher::DebounceMs);
    QCOMPARE(delegate.changes, 2);
}

void TestDirectoryWatcher::invalidateDropsPendingReport()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    CountingDelegate delegate;
    QTemporaryDir dir;
    const auto watcher = DirectoryWatcher::watchFolderWithPath(dir.path(), &delegate);
    touch(dir.filePath(QStringLiteral("one.mkv")));
    QTRY_COMPARE(scheduler.pendingCount(), 1);
    // Invalidating cancels the already scheduled report rather than letting it run later.
    watcher->invalidate();
    QCOMPARE(scheduler.pendingCount(), 0);
    QVERIFY(watcher->path().isEmpty());
    touch(dir.filePath(QStringLiteral("two.mkv")));
    // Real time passes here so that the change has time to arrive before scheduler time moves.
    QTest::qWait(100); // proves that the invalidated watcher schedules nothing
    scheduler.advance(DirectoryWatcher::DebounceMs);
    QCOMPARE(delegate.changes, 0);
}

void TestDirectoryWatcher::refusesSecondStart()
{
    CountingDelegate delegate;
    QTemporaryDir dir;
    QTemporaryDir other;
    const auto watcher = DirectoryWatcher::watchFolderWithPath(dir.path(), &delegate);
    // The watcher is still monitoring dir, so this call fails and the path stays the same. After
    // invalidate, the same call succeeds.
    QVERIFY(!watcher->startMonitoringDirectory(other.path()));
    QCOMPARE(watcher->path(), dir.path());
    watcher->invalidate();
    QVERIFY(watcher->startMonitoringDirectory(other.path()));
}

QTEST_GUILESS_MAIN(TestDirectoryWatcher)
#include "tst_DirectoryWatcher.moc"
