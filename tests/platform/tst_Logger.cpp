#include "platform/FileLogger.h"
#include "platform/Logger.h"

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
        messages_.push_back(message);
        threads_.push_back(std::this_thread::get_id());
    }
    QStringList texts() const
    {
        QMutexLocker locker(&lock_);
        QStringList out;
        for (const LogMessage &m : messages_)
            out << m.text;
        return out;
    }
    std::vector<LogMessage> messages() const
    {
        QMutexLocker locker(&lock_);
        return messages_;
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
    std::vector<LogMessage> messages_;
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
    void initTestCase();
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

private:
    std::shared_ptr<RecordingSink> sink_;
};

void TestLogger::initTestCase()
{
    if (qEnvironmentVariableIsSet(childDirVariable))
        runChild();
}

void TestLogger::init()
{
    LoggerProbe::setLogLevel(LogLevelDefault);
    sink_ = std::make_shared<RecordingSink>();
    Logger::addSink(sink_);
}

void TestLogger::cleanup()
{
    Logger::removeAllSinks();
    sink_.reset();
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
    LoggerProbe::setLogLevel(level);
    QCOMPARE(LoggerProbe::logLevel(), level);
    LoggerProbe::logEveryFlag();
    Logger::flush();
    QCOMPARE(sink_->texts(), logged);
}

void TestLogger::messageCarriesItsSource()
{
    LoggerProbe::setLogLevel(31);
    LoggerProbe::logEveryFlag();
    Logger::flush();
    const auto messages = sink_->messages();
    QCOMPARE(messages.size(), size_t(5));
    const int flags[] = {LogFlagError, LogFlagWarning, LogFlagInfo, LogFlagDebug, LogFlagVerbose};
    for (size_t i = 0; i < messages.size(); ++i) {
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
    LoggerProbe::setLogLevel(0);
    Logger::logAlways(LogFlagError, __FILE__, __func__, __LINE__, "start line");
    Logger::logAlways(LogFlagInfo, __FILE__, __func__, __LINE__, "second line");
    LoggerProbe::logEveryFlag();
    Logger::flush();
    QCOMPARE(sink_->texts(), (QStringList{"start line", "second line"}));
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
    sink_->blockFirstWrite();
    QElapsedTimer timer;
    timer.start();
    LoggerProbe::info("first");
    LoggerProbe::info("second");
    QVERIFY2(timer.elapsed() < 2000, "an information message waited for its sink");
    QVERIFY(sink_->entered.tryAcquire(1, 5000));
    sink_->gate.release();
    Logger::flush();
    QCOMPARE(sink_->texts(), (QStringList{"first", "second"}));
    for (std::thread::id id : sink_->threads())
        QVERIFY(id != std::this_thread::get_id());
}

void TestLogger::flushWaitsForEverythingQueued()
{
    // More than the queue holds, so producers also wait for room.
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        expected << QString::number(i);
        LoggerProbe::info(expected.last());
    }
    Logger::flush();
    QCOMPARE(sink_->texts(), expected);
}

void TestLogger::threadsLoseNothingAndKeepOrder()
{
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
    Logger::flush();

    std::vector<int> next(threadCount, 0);
    const QStringList texts = sink_->texts();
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
    LoggerProbe::info("before");
    Logger::removeSink(sink_);
    LoggerProbe::info("after");
    Logger::flush();
    QCOMPARE(sink_->texts(), QStringList{"before"});

    // Added twice, written once.
    Logger::addSink(sink_);
    Logger::addSink(sink_);
    LoggerProbe::info("again");
    Logger::flush();
    QCOMPARE(sink_->texts(), (QStringList{"before", "again"}));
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

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_Logger.moc"
