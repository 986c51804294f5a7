/*
 * Checks FileLogger writing through a LogFileManager into a fresh temporary folder, with a
 * FakeClock giving each message its time stamp. init creates a new clock, folder and manager
 * before every test function and data row, and cleanup drops them again. The expected log file
 * names are built from the application name and the local time of the file's first message to the
 * minute, with a counter suffix when that minute's name is already taken. The tests cover the line
 * format, rolling by size and by age, continuing a file on relaunch, pruning to the kept number of
 * files without touching other files, and a single report when the log folder cannot be made.
 */
#include "platform/FileLogger.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

// Local time is three hours ahead of UTC here, so a file named or stamped in UTC is caught.
class TestFileLogger : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void nameAndLineFormat();
    void rollsAtMaximumSize_data();
    void rollsAtMaximumSize();
    void rollsByAge_data();
    void rollsByAge();
    void relaunchContinuesYoungSmallFile_data();
    void relaunchContinuesYoungSmallFile();
    void sameMinuteNamesKeepOrder();
    void otherFilesAreNotTouched();
    void unwritableFolderIsReported_data();
    void unwritableFolderIsReported();

private:
    LogMessage message(const QString &text) const;
    QByteArray read(const QString &path) const;
    QStringList logNames() const;

    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<LogFileManager> manager_;
};

void TestFileLogger::initTestCase()
{
    // In a POSIX TZ value the offset is subtracted from local time to get UTC, so -3 means three
    // hours east of UTC; tzset makes the C library reread TZ. Noon UTC becomes 15:00 local in
    // names and stamps.
    qputenv("TZ", "XYZ-3");
    tzset();
}

void TestFileLogger::init()
{
    // The 42 ms show in each line's stamp as :042.
    clock_ = std::make_unique<FakeClock>(QDateTime(QDate(2026, 1, 5), QTime(12, 0, 0, 42), Qt::UTC));
    dir_ = std::make_unique<QTemporaryDir>();
    manager_ = std::make_shared<LogFileManager>(dir_->path() + "/Logs", "Reelcast");
}

void TestFileLogger::cleanup()
{
    manager_.reset();
    dir_.reset();
    clock_.reset();
}

LogMessage TestFileLogger::message(const QString &text) const
{
    LogMessage m;
    m.text = text;
    // Stamps come from the fake clock, never from the wall clock.
    m.timestamp = clock_->now();
    return m;
}

QByteArray TestFileLogger::read(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

QStringList TestFileLogger::logNames() const
{
    QStringList names;
    // sortedLogFilePaths lists the newest file first, as the expected lists below show.
    for (const QString &path : manager_->sortedLogFilePaths())
        names << QFileInfo(path).fileName();
    return names;
}

void TestFileLogger::nameAndLineFormat()
{
    FileLogger logger(manager_);
    // The %@ must appear as written, so the text is not used as a format.
    logger.write(message("hello %@ world"));
    // 0.042 s plus 1.001 s gives the stamp 15:00:01:043 on the second line.
    clock_->advance(1001);
    logger.write(message("second"));
    logger.flush();

    QCOMPARE(logNames(), QStringList{"Reelcast 2026-01-05 15-00.log"});
    QCOMPARE(logger.currentLogFilePath(), manager_->logsDirectory() + "/Reelcast 2026-01-05 15-00.log");
    QCOMPARE(read(logger.currentLogFilePath()),
             QByteArray("2026/01/05 15:00:00:042  hello %@ world\n"
                        "2026/01/05 15:00:01:043  second\n"));
    QVERIFY(!logger.failed());
}

void TestFileLogger::rollsAtMaximumSize_data()
{
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<int>("shortBy");
    QTest::addColumn<QStringList>("namesAfter");

    const QString first = "Reelcast 2026-01-05 15-00.log";
    const QString second = "Reelcast 2026-01-05 15-00 2.log";
    QTest::newRow("one byte short: same file") << 1 << 1 << QStringList{first};
    // The new file is named in the same minute, so it gets the suffix 2; with one file kept, the
    // full one is deleted.
    QTest::newRow("reached, one kept: old one deleted") << 1 << 0 << QStringList{second};
    QTest::newRow("reached, two kept") << 2 << 0 << QStringList{second, first};
}

void TestFileLogger::rollsAtMaximumSize()
{
    QFETCH(int, maxFiles);
    QFETCH(int, shortBy);
    QFETCH(QStringList, namesAfter);
    manager_->setMaximumNumberOfLogFiles(maxFiles);
    FileLogger logger(manager_);

    // Each line is the 23-character stamp, two spaces, the text and a line feed: 1,024 bytes.
    const QString text(1024 - 26, QLatin1Char('x'));
    for (int i = 0; i < 1023; ++i)
        logger.write(message(text));
    // The last line is shortBy bytes shorter, so the file ends exactly at 1,048,576 bytes or one
    // byte below.
    logger.write(message(QString(1024 - 26 - shortBy, QLatin1Char('y'))));
    logger.flush();
    const QString firstPath = manager_->sortedLogFilePaths().value(0);
    const QByteArray before = read(firstPath);
    QCOMPARE(before.size(), 1048576 - shortBy);

    // The roll happens on the write after the file reached the limit, not on the write that
    // reached it.
    logger.write(message("next"));
    logger.flush();
    QCOMPARE(logNames(), namesAfter);
    const QString newest = manager_->sortedLogFilePaths().value(0);
    if (shortBy > 0) {
        QCOMPARE(newest, firstPath);
        QVERIFY(read(firstPath).endsWith("  next\n"));
    } else {
        // The clock is not advanced, so the new file's first line carries the same stamp.
        QCOMPARE(read(newest), QByteArray("2026/01/05 15:00:00:042  next\n"));
        if (maxFiles > 1)
            QCOMPARE(read(firstPath), before); // the rolled file is neither overwritten nor appended to
    }
}

void TestFileLogger::rollsByAge_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<qint64>("advanceMs");
    QTest::addColumn<QString>("secondName");

    const QString first = "Reelcast 2026-01-05 15-00.log";
    // 86,399,000 ms is one second short of the 86,400-second frequency, so the file is kept;
    // exactly a day later the next write starts a file named for the next day.
    QTest::newRow("default, a second early") << 86400.0 << qint64(86399000) << first;
    QTest::newRow("default, a day") << 86400.0 << qint64(86400000) << "Reelcast 2026-01-06 15-00.log";
    QTest::newRow("a minute") << 60.0 << qint64(60000) << "Reelcast 2026-01-05 15-01.log";
}

void TestFileLogger::rollsByAge()
{
    QFETCH(double, frequency);
    QFETCH(qint64, advanceMs);
    QFETCH(QString, secondName);
    manager_->setMaximumNumberOfLogFiles(3);
    FileLogger logger(manager_);
    logger.setRollingFrequency(frequency);
    QCOMPARE(logger.rollingFrequency(), frequency);

    logger.write(message("first"));
    clock_->advance(advanceMs);
    logger.write(message("second"));
    logger.flush();

    QCOMPARE(QFileInfo(logger.currentLogFilePath()).fileName(), secondName);
    QVERIFY(read(logger.currentLogFilePath()).endsWith("  second\n"));
    // Without a roll the first file holds both lines; after one it holds only the first.
    QCOMPARE(read(manager_->logsDirectory() + "/Reelcast 2026-01-05 15-00.log").count('\n'),
             secondName == "Reelcast 2026-01-05 15-00.log" ? 2 : 1);
}

void TestFileLogger::relaunchContinuesYoungSmallFile_data()
{
    QTest::addColumn<qint64>("laterMs");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("continued");

    QTest::newRow("young and small") << qint64(3600000) << false << true;
    QTest::newRow("old") << qint64(86400000) << false << false;
    QTest::newRow("full") << qint64(1000) << true << false;
}

void TestFileLogger::relaunchContinuesYoungSmallFile()
{
    QFETCH(qint64, laterMs);
    QFETCH(bool, full);
    QFETCH(bool, continued);
    // Only one file is kept, so a new file on relaunch deletes the old one, which the last check
    // confirms.
    manager_->setMaximumNumberOfLogFiles(1);
    QString firstPath;
    {
        FileLogger logger(manager_);
        // There is no flush: destroying the logger at the end of the block must still leave this
        // line on disk, since the continued row reads it back.
        logger.write(message("before relaunch"));
        firstPath = logger.currentLogFilePath();
    }
    if (full) {
        QFile file(firstPath);
        QVERIFY(file.open(QIODevice::Append));
        // Appending 1,048,576 bytes puts the file over the size limit, so even one second later
        // the relaunch starts a new file.
        file.write(QByteArray(1048576, 'z'));
    }
    clock_->advance(laterMs);

    FileLogger logger(manager_);
    logger.write(message("after relaunch"));
    logger.flush();
    QCOMPARE(logger.currentLogFilePath() == firstPath, continued);
    QCOMPARE(read(logger.currentLogFilePath()).contains("  before relaunch\n"), continued);
    QVERIFY(read(logger.currentLogFilePath()).endsWith("  after relaunch\n"));
    QCOMPARE(manager_->sortedLogFilePaths(), QStringList{logger.currentLogFilePath()});
}

void TestFileLogger::sameMinuteNamesKeepOrder()
{
    // Rolling three times in one minute with one file kept: every new file sorts as the newest,
    // so the file being written is never the one deleted.
    manager_->setMaximumNumberOfLogFiles(1);
    FileLogger logger(manager_);
    // Each message alone exceeds the size limit, so every later write starts a new file.
    const QString big(1048576, QLatin1Char('b'));
    QStringList written;
    for (int i = 0; i < 3; ++i) {
        logger.write(message(big));
        written << logNames();
    }
    QCOMPARE(written, (QStringList{"Reelcast 2026-01-05 15-00.log", "Reelcast 2026-01-05 15-00 2.log",
                                   "Reelcast 2026-01-05 15-00 3.log"}));
    logger.write(message("last"));
    logger.flush();
    // The fourth write rolls once more, giving suffix 4; since suffixes only grow within the
    // minute, the newest file always sorts first and is the one kept.
    QCOMPARE(logNames(), QStringList{"Reelcast 2026-01-05 15-00 4.log"});
    QVERIFY(read(logger.currentLogFilePath()).endsWith("  last\n"));
}

void TestFileLogger::otherFilesAreNotTouched()
{
    QVERIFY(QDir().mkpath(manager_->logsDirectory()));
    // None of these names has the Reelcast prefix followed by a date and a time, so pruning to one
    // file must leave them alone.
    const QStringList others{"notes.txt", "Other 2026-01-01 10-00.log", "Reelcast 2026-01-01.log"};
    for (const QString &name : others) {
        QFile file(manager_->logsDirectory() + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    manager_->setMaximumNumberOfLogFiles(1);
    FileLogger logger(manager_);
    logger.write(message("line"));
    logger.flush();
    for (const QString &name : others)
        QCOMPARE(read(manager_->logsDirectory() + "/" + name), QByteArray("keep"));
    QCOMPARE(logNames(), QStringList{"Reelcast 2026-01-05 15-00.log"});
}

void TestFileLogger::unwritableFolderIsReported_data()
{
    QTest::addColumn<QString>("relativeFolder");
    // In both rows a regular file stands where a folder is needed, so the log folder cannot be
    // made.
    QTest::newRow("under a regular file") << "blocker/Logs";
    QTest::newRow("is a regular file") << "blocker";
}

void TestFileLogger::unwritableFolderIsReported()
{
    QFETCH(QString, relativeFolder);
    const QString blocker = dir_->path() + "/blocker";
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old log text\n");
    }
    auto manager = std::make_shared<LogFileManager>(dir_->path() + "/" + relativeFolder, "Reelcast");
    FileLogger logger(manager);

    // The expected warning is consumed by ignoreMessage; with failOnWarning set after it, any
    // further warning fails the test, so both writes together may report only once.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Log file: cannot make the log folder .*"));
    QTest::failOnWarning(QRegularExpression(".*")); // reported once, not per message
    logger.write(message("lost"));
    logger.write(message("lost too"));
    logger.flush();

    QVERIFY(logger.failed());
    // The error text names the folder that could not be made.
    QVERIFY(logger.lastError().contains(relativeFolder));
    QVERIFY(logger.currentLogFilePath().isEmpty());
    QVERIFY(QFileInfo(blocker).isFile());
    // The blocking file keeps its content: the logger neither removes it nor writes into it.
    QCOMPARE(read(blocker), QByteArray("old log text\n"));
}

QTEST_GUILESS_MAIN(TestFileLogger)
#include "tst_FileLogger.moc"
