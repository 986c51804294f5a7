/*
 * Tests QS_Logging's setup: the app name and version text, configureLogging's choice of folder,
 * file count and rolling period, the two start lines written to every sink, and the optional
 * crash-reporter sink. LoggingProbe is a logging class with one error method, standing in for
 * application code. init gives each test a temporary data root, a fake clock, a fixed app name and
 * version, and a record of every channel's level. cleanup resets QS_Logging, removes all sinks and
 * restores those levels, so no configuration leaks into the next test. Log files are read back
 * with their time stamps cut off.
 */
#include "foundation/QS_Logging.h"
#include "platform/Paths.h"
#include "support/FakeClock.h"
#include "support/TempDataRoot.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QTest>
#include <map>

class LoggingProbe
{
    QS_DECLARE_LOGGING
public:
    static void error(const QString &text) { QSLogError("%@", text); }
};
QS_DEFINE_LOGGING(LoggingProbe, 7)

namespace {

// Stands in for the crash reporter's sink, which reads the version while it writes.
class RecordingSink final : public LogSink
{
public:
    // Each write asks for appVersion and drops the message when it is empty, so a sink that writes
    // before version info exists records nothing.
    void write(const LogMessage &message) override
    {
        if (QS_Logging::appVersion().isEmpty())
            return;
        QMutexLocker locker(&lock_);
        texts_ << message.text;
    }
    QStringList texts() const
    {
        // The copy is taken under the same lock that write uses, so a reader never sees the list
        // in the middle of an append.
        QMutexLocker locker(&lock_);
        return texts_;
    }

private:
    mutable QMutex lock_;
    QStringList texts_;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The messages of a log file, without their time stamps.
QStringList messagesIn(const QString &path)
{
    QStringList out;
    for (const QString &line : QString::fromUtf8(readAll(path)).split('\n', Qt::SkipEmptyParts))
        out << line.section(QStringLiteral("  "), 1);
    return out;
}

const QString startLine = QStringLiteral("logging started. Level:7 - 2026-01-05 12:00:00 +0000");
const QString appLine = QStringLiteral("app: Reelcast, version: 2.3 (417)");

} // namespace

class TestQS_Logging : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void appName_data();
    void appName();
    void appVersion_data();
    void appVersion();
    void defaultVersionComesFromTheApplication();
    void customFolderWithEveryClassSilenced();
    void defaultFolder();
    void configuringTwiceAddsNothingTwice();
    void crashSinkHandedInLater();
    void unwritableFolderIsReported();

private:
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
    std::map<LogChannel *, int> savedLevels_;
};

void TestQS_Logging::init()
{
    root_ = std::make_unique<TempDataRoot>();
    clock_ = std::make_unique<FakeClock>();
    QCoreApplication::setApplicationName("Reelcast");
    QGuiApplication::setApplicationDisplayName(QString());
    QS_Logging::setVersionInfo(QS_Logging::VersionInfo{"2.3", "417", ""});
    // Levels are saved before any test changes them, for example silencing every channel, so
    // cleanup can put them back.
    for (LogChannel *channel : LogChannel::listedChannels())
        savedLevels_[channel] = channel->level();
}

void TestQS_Logging::cleanup()
{
    QS_Logging::resetForTesting();
    Logger::removeAllSinks();
    for (const auto &[channel, level] : savedLevels_)
        channel->setLevel(level);
    clock_.reset();
    root_.reset();
}

void TestQS_Logging::appName_data()
{
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("expected");
    // With an empty display name, the application name is reported instead.
    QTest::newRow("name") << "" << "Reelcast";
    QTest::newRow("display name") << "Reelcast Player" << "Reelcast Player";
}

void TestQS_Logging::appName()
{
    QFETCH(QString, displayName);
    QFETCH(QString, expected);
    QGuiApplication::setApplicationDisplayName(displayName);
    QCOMPARE(QS_Logging::appName(), expected);
}

void TestQS_Logging::appVersion_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no variant") << "" << "2.3 (417)";
    // The variant is appended exactly as given, with no separator added: "b2" follows straight
    // after the closing bracket.
    QTest::newRow("variant directly after") << "b2" << "2.3 (417)b2";
    QTest::newRow("variant with its own space") << " Free" << "2.3 (417) Free";
}

void TestQS_Logging::appVersion()
{
    QFETCH(QString, variant);
    QFETCH(QString, expected);
    QS_Logging::setVersionInfo(QS_Logging::VersionInfo{"2.3", "417", variant});
    QCOMPARE(QS_Logging::appVersion(), expected);
}

void TestQS_Logging::defaultVersionComesFromTheApplication()
{
    // Without version info, the version is taken from the application version followed by a
    // bracketed part. Only the "9.8 (" prefix and a closing bracket are checked.
    QS_Logging::setVersionInfo(std::nullopt);
    QCoreApplication::setApplicationVersion("9.8");
    QVERIFY2(QS_Logging::appVersion().startsWith("9.8 ("), qPrintable(QS_Logging::appVersion()));
    QVERIFY(QS_Logging::appVersion().contains(')'));
}

void TestQS_Logging::customFolderWithEveryClassSilenced()
{
    // Every channel is silenced, yet the start lines must still reach the file while the probe's
    // error must not.
    for (LogChannel *channel : LogChannel::listedChannels())
        channel->setLevel(0);
    const QString folder = root_->path() + "/custom/Logs";
    QTest::ignoreMessage(QtInfoMsg, qPrintable("logging to -> " + folder));

    // Keep at most 3 files and roll every 3600 seconds. The folder actually used is returned.
    QCOMPARE(QS_Logging::configureLogging(3, folder, 3600), folder);

    // Read at once: the start lines are errors, on disk before configureLogging returns.
    const QStringList files = QS_Logging::logFileManager()->sortedLogFilePaths();
    QCOMPARE(files.size(), 1);
    QCOMPARE(QFileInfo(files.first()).path(), folder);
    QCOMPARE(messagesIn(files.first()), (QStringList{startLine, appLine}));
    LoggingProbe::error("silenced");
    // Flushing first means an unchanged file shows that the error was dropped, not merely still
    // queued.
    Logger::flush();
    QCOMPARE(messagesIn(files.first()), (QStringList{startLine, appLine}));

    const auto manager = QS_Logging::logFileManager();
    QCOMPARE(manager->logsDirectory(), folder);
    QCOMPARE(manager->maximumNumberOfLogFiles(), 3);
    QCOMPARE(QS_Logging::fileLogger()->logFileManager(), manager);
    QCOMPARE(QS_Logging::fileLogger()->rollingFrequency(), 3600.0);
}

void TestQS_Logging::defaultFolder()
{
    QTest::ignoreMessage(QtInfoMsg, qPrintable("logging to -> " + Paths::logsDir()));
    QCOMPARE(QS_Logging::configureLogging(1), Paths::logsDir());
    QVERIFY(Paths::logsDir().startsWith(root_->path()));

    // With the default folder, no shared manager is published. The file logger's own manager keeps
    // one file and rolls every 86400 seconds.
    QVERIFY(!QS_Logging::logFileManager());
    const auto fileLogger = QS_Logging::fileLogger();
    QCOMPARE(fileLogger->rollingFrequency(), 86400.0);
    QCOMPARE(fileLogger->logFileManager()->maximumNumberOfLogFiles(), 1);
    const QStringList files = fileLogger->logFileManager()->sortedLogFilePaths();
    QCOMPARE(files.size(), 1);
    QCOMPARE(QFileInfo(files.first()).path(), Paths::logsDir());
    // The file name starts with the app name followed by the fake clock's day.
    QVERIFY(QFileInfo(files.first()).fileName().startsWith("Reelcast 2026-01-05 "));
    QCOMPARE(messagesIn(files.first()), (QStringList{startLine, appLine}));
}

void TestQS_Logging::configuringTwiceAddsNothingTwice()
{
    auto crash = std::make_shared<RecordingSink>();
    QS_Logging::setCrashReporterSink(crash);
    const QString folder = root_->path() + "/Logs";
    QTest::ignoreMessage(QtInfoMsg, qPrintable("logging to -> " + folder));
    QTest::ignoreMessage(QtInfoMsg, qPrintable("logging to -> " + folder));
    QS_Logging::configureLogging(1, folder, 86400);
    // Both calls write the start lines, but the probe's error appears only once, so the second
    // call adds no second sink.
    QS_Logging::configureLogging(1, folder, 86400);
    LoggingProbe::error("once");

    const QStringList both{startLine, appLine, startLine, appLine, "once"};
    QCOMPARE(crash->texts(), both);
    const QStringList files = QS_Logging::logFileManager()->sortedLogFilePaths();
    QCOMPARE(files.size(), 1); // the second configuration continues the young file
    QCOMPARE(messagesIn(files.first()), both);
}

void TestQS_Logging::crashSinkHandedInLater()
{
    const QString folder = root_->path() + "/Logs";
    QTest::ignoreMessage(QtInfoMsg, qPrintable("logging to -> " + folder));
    QS_Logging::configureLogging(1, folder, 86400);
    auto crash = std::make_shared<RecordingSink>();
    QS_Logging::setCrashReporterSink(crash);
    LoggingProbe::error("reaches the crash reports");
    QS_Logging::setCrashReporterSink(nullptr);
    // After removal the sink gets nothing more. It also never saw the start lines, which were
    // written before it was handed in.
    LoggingProbe::error("after removal");
    QCOMPARE(crash->texts(), QStringList{"reaches the crash reports"});
}

void TestQS_Logging::unwritableFolderIsReported()
{
    // A plain file at this path means the folder below it can never be created.
    const QString blocker = root_->path() + "/blocker";
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const QString folder = blocker + "/Logs";
    auto crash = std::make_shared<RecordingSink>();
    QS_Logging::setCrashReporterSink(crash);
    QTest::ignoreMessage(QtInfoMsg, qPrintable("logging to -> " + folder));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Log file: cannot make the log folder .*"));

    // Even when the folder cannot be created, the requested folder is returned and the failure
    // shows up on the file logger instead.
    QCOMPARE(QS_Logging::configureLogging(1, folder, 86400), folder);
    QVERIFY(QS_Logging::fileLogger()->failed());
    QCOMPARE(readAll(blocker), QByteArray("kept"));
    // The crash reports still get the start lines.
    QCOMPARE(crash->texts(), (QStringList{startLine, appLine}));
}

QTEST_GUILESS_MAIN(TestQS_Logging)
#include "tst_QS_Logging.moc"
