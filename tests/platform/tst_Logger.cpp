#include "platform/FileLogger.h"
#include "platform/Logger.h"
#include "support/LogCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

// A class logging the way production classes do.
class LoggerProbe
{
    QS_DECLARE_LOGGING
public:
    static void logEveryFlag()
    {
        QSLogError("error %d", 1);
        QSLogWarn("warning %@", "2");
        QSLogInfo("info");
        QSLogDebug("debug");
        QSLogVerbose("verbose");
    }
    static void info(const QString &text) { QSLogInfo("%@", text); }
    static void error(const QString &text) { QSLogError("%@", text); }
};
QS_DEFINE_LOGGING(LoggerProbe, 7)

namespace {

// A sink under test: written to on the writer thread, removed and added again, held up on its first write.
class RecordingSink final : public LogSink
{
public:
    void write(const LogMessage &message) override
    {
        if (blockFirst_) {
            blockFirst_ = false;
            entered.release();
            gate.tryAcquire(1, 5000);
        }
        QMutexLocker locker(&lock_);
        texts_ << message.text;
        threads_.push_back(std::this_thread::get_id());
    }
    QStringList texts() const
    {
        QMutexLocker locker(&lock_);
        return texts_;
    }
    std::vector<std::thread::id> threads() const
    {
        QMutexLocker locker(&lock_);
        return threads_;
    }
    void blockFirstWrite() { blockFirst_ = true; }

    QSemaphore entered;
    QSemaphore gate;

private:
    mutable QMutex lock_;
    QStringList texts_;
    std::vector<std::thread::id> threads_;
    std::atomic<bool> blockFirst_{false};
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char *const childDirVariable = "REELCAST_LOGGER_CHILD_DIR";
const char *const childModeVariable = "REELCAST_LOGGER_CHILD_MODE";

// Keeps the writer busy, so that messages are still queued when the process leaves.
class SlowSink final : public LogSink
{
public:
    void write(const LogMessage &) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

// The child process of exitWritesEverything: logs and leaves without flushing.
[[noreturn]] void runChild()
{
    auto manager = std::make_shared<LogFileManager>(qEnvironmentVariable(childDirVariable), "Child");
    Logger::addSink(std::make_shared<FileLogger>(manager));
    Logger::addSink(std::make_shared<SlowSink>());
    for (int i = 0; i < 500; ++i)
        LoggerProbe::info(QStringLiteral("line %1").arg(i));
    if (qEnvironmentVariable(childModeVariable) == "error then _exit") {
        LoggerProbe::error(QStringLiteral("line 500"));
        _exit(0); // like a crash: no static destructor runs
    }
    std::exit(0);
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void levels_data();
    void levels();
    void messageCarriesItsSource();
    void logAlwaysIgnoresLevels();
    void errorIsOnDiskWhenLogReturns();
    void othersAreWrittenOnTheWriterThread();
    void flushWaitsForEverythingQueued();
    void threadsLoseNothingAndKeepOrder();
    void removedSinkGetsWhatCameBefore();
    void exitWritesEverything_data();
    void exitWritesEverything();
};

void TestLogger::init()
{
    LoggerProbe::setLogLevel(LogLevelDefault);
}

void TestLogger::cleanup()
{
    Logger::removeAllSinks();
}

void TestLogger::levels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("logged");

    QTest::newRow("0: nothing") << 0 << QStringList{};
    QTest::newRow("1: errors only") << 1 << QStringList{"error 1"};
    QTest::newRow("7: initial") << 7 << QStringList{"error 1", "warning 2", "info"};
    QTest::newRow("24: debug and verbose") << 24 << QStringList{"debug", "verbose"};
    QTest::newRow("31: everything") << 31 << QStringList{"error 1", "warning 2", "info", "debug", "verbose"};
}

void TestLogger::levels()
{
    QFETCH(int, level);
    QFETCH(QStringList, logged);
    LogCapture log;
    LoggerProbe::setLogLevel(level);
    QCOMPARE(LoggerProbe::logLevel(), level);
    LoggerProbe::logEveryFlag();
    QCOMPARE(log.allTexts(), logged);
}

void TestLogger::messageCarriesItsSource()
{
    LogCapture log;
    LoggerProbe::setLogLevel(31);
    LoggerProbe::logEveryFlag();
    const QList<LogMessage> messages = log.messages();
    QCOMPARE(messages.size(), 5);
    const int flags[] = {LogFlagError, LogFlagWarning, LogFlagInfo, LogFlagDebug, LogFlagVerbose};
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const LogMessage &m = messages[i];
        QCOMPARE(m.flag, flags[i]);
        QCOMPARE(m.level, 31);
        QCOMPARE(m.channel, QString("LoggerProbe"));
        QVERIFY(m.file.endsWith("tst_Logger.cpp"));
        QCOMPARE(m.function, QString("logEveryFlag"));
        QVERIFY(m.line > 0);
        QVERIFY(m.timestamp.isValid());
    }
    QVERIFY(LogChannel::listedChannels().contains(&LoggerProbe::logChannel()));
}

void TestLogger::logAlwaysIgnoresLevels()
{
    LogCapture log;
    LoggerProbe::setLogLevel(0);
    Logger::logAlways(LogFlagError, __FILE__, __func__, __LINE__, "start line");
    Logger::logAlways(LogFlagInfo, __FILE__, __func__, __LINE__, "second line");
    LoggerProbe::logEveryFlag();
    QCOMPARE(log.allTexts(), (QStringList{"start line", "second line"}));
}

void TestLogger::errorIsOnDiskWhenLogReturns()
{
    QTemporaryDir dir;
    auto manager = std::make_shared<LogFileManager>(dir.path(), "Reelcast");
    Logger::addSink(std::make_shared<FileLogger>(manager));
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 50; ++i)
            LoggerProbe::info(QStringLiteral("info %1.%2").arg(round).arg(i));
        LoggerProbe::error(QStringLiteral("error %1").arg(round));
        // No flush: the error and everything before it must already be in the file.
        const QByteArray text = readAll(manager->sortedLogFilePaths().value(0));
        QVERIFY2(text.endsWith(QStringLiteral("  error %1\n").arg(round).toUtf8()), qPrintable(QString::number(round)));
        QCOMPARE(text.count('\n'), (round + 1) * 51);
    }
}

void TestLogger::othersAreWrittenOnTheWriterThread()
{
    auto sink = std::make_shared<RecordingSink>();
    Logger::addSink(sink);
    sink->blockFirstWrite();
    QElapsedTimer timer;
    timer.start();
    LoggerProbe::info("first");
    LoggerProbe::info("second");
    QVERIFY2(timer.elapsed() < 2000, "an information message waited for its sink");
    QVERIFY(sink->entered.tryAcquire(1, 5000));
    sink->gate.release();
    Logger::flush();
    QCOMPARE(sink->texts(), (QStringList{"first", "second"}));
    for (std::thread::id id : sink->threads())
        QVERIFY(id != std::this_thread::get_id());
}

void TestLogger::flushWaitsForEverythingQueued()
{
    // More than the queue holds, so producers also wait for room.
    auto sink = std::make_shared<RecordingSink>();
    Logger::addSink(sink);
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        expected << QString::number(i);
        LoggerProbe::info(expected.last());
    }
    Logger::flush();
    QCOMPARE(sink->texts(), expected);
}

void TestLogger::threadsLoseNothingAndKeepOrder()
{
    LogCapture log;
    constexpr int threadCount = 8;
    constexpr int perThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                const QString text = QStringLiteral("%1 %2").arg(t).arg(i);
                if (i % 250 == 0)
                    LoggerProbe::error(text);
                else
                    LoggerProbe::info(text);
            }
        });
    for (auto &thread : threads)
        thread.join();

    std::vector<int> next(threadCount, 0);
    const QStringList texts = log.allTexts();
    QCOMPARE(texts.size(), threadCount * perThread);
    for (const QString &text : texts) {
        const QStringList parts = text.split(' ');
        const int t = parts[0].toInt();
        QCOMPARE(parts[1].toInt(), next[t]);
        ++next[t];
    }
}

void TestLogger::removedSinkGetsWhatCameBefore()
{
    auto sink = std::make_shared<RecordingSink>();
    Logger::addSink(sink);
    LoggerProbe::info("before");
    Logger::removeSink(sink);
    LoggerProbe::info("after");
    Logger::flush();
    QCOMPARE(sink->texts(), QStringList{"before"});

    // Added twice, written once.
    Logger::addSink(sink);
    Logger::addSink(sink);
    LoggerProbe::info("again");
    Logger::flush();
    QCOMPARE(sink->texts(), (QStringList{"before", "again"}));
}

void TestLogger::exitWritesEverything_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("lines");
    QTest::newRow("exit with messages queued") << "exit" << 500;
    QTest::newRow("error then _exit") << "error then _exit" << 501;
}

void TestLogger::exitWritesEverything()
{
    QFETCH(QString, mode);
    QFETCH(int, lines);
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(childDirVariable, dir.path());
    env.insert(childModeVariable, mode);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0); // sanitizers fail the child on a use after free or a leak

    const QStringList files = LogFileManager(dir.path(), "Child").sortedLogFilePaths();
    QCOMPARE(files.size(), 1);
    const QList<QByteArray> written = readAll(files.first()).split('\n');
    QCOMPARE(written.size(), lines + 1); // the last line ends with a line feed too
    for (int i = 0; i < lines; ++i)
        QVERIFY2(written[i].endsWith("  line " + QByteArray::number(i)), written[i].constData());
}

// The child of exitWritesEverything runs before any Qt application object exists, so that what it
// leaves at exit is the logger's alone.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(childDirVariable))
        runChild();
    QCoreApplication app(argc, argv);
    TestLogger test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Logger.moc"
