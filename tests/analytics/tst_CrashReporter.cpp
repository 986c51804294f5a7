/*
 * Checks crash reporting end to end: the test re-runs its own executable as a child, with an
 * environment variable naming how the child should die. main sees that variable, and the child
 * starts crash reporting, logs a few lines and crashes. The parent then inspects the single report
 * left in the reports folder: its header, signal lines, stack frames and logged lines. It then
 * starts reporting again against a local HTTP server to see the report sent and removed. A
 * separate case checks the log ring's slot layout and truncation directly.
 */
#include "analytics/CrashLogRing.h"
#include "analytics/CrashReportStore.h"
#include "analytics/CrashReporter.h"
#include "analytics/QSCrashReportInfo.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSJson.h"
#include "foundation/QS_Logging.h"
#include "platform/Paths.h"
#include "support/LocalHttpServer.h"
#include "support/TempDataRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <csignal>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>

QS_FIXED_LOGGING(CrashTestChild, 31)

namespace {

// Set in the child's environment: how the child is to die.
const char *const CrashModeVariable = "REELCAST_CRASH_TEST_MODE";

// Read on every recursion level and never cleared, so the recursion only ends when the stack runs
// out.
volatile bool keepRecursing = true;

int recurse(int depth)
{
    // A volatile 1 KB buffer per level makes each frame large and stops the compiler from dropping
    // it, so the overflow comes after a bounded depth.
    volatile char frame[1024];
    frame[0] = char(depth);
    if (!keepRecursing)
        return frame[0];
    // Adding frame[0] after the call keeps this from being a tail call, so each level keeps its
    // frame until the stack is exhausted.
    return recurse(depth + 1) + frame[0];
}

// The child: starts crash reporting as the application does, logs a few lines, then crashes.
int runCrashingChild(const QByteArray &mode)
{
    QCoreApplication::setApplicationName(QStringLiteral("Reelcast"));
    QS_Logging::configureLogging(1);
    QSCrashReportInfo::startCrashReporting();
    // Exit code 2 or 3 is a normal exit, which the parent's CrashExit check rejects; this one
    // means reporting did not start.
    if (!CrashReporter::sharedInstance().isStarted())
        return 2;
    for (int i = 1; i <= 3; ++i)
        QSLogError("crash test line %d", i);
    QSLogInfo("last words before the %@", QString::fromLatin1(mode));
    // Flushed before the crash so the four lines are in the ring that the report copies under
    // "log:".
    Logger::flush();

    if (mode == "segv") {
        // Writing to address 16 faults; the parent expects "address: 0x10" for this mode.
        volatile int *invalid = reinterpret_cast<volatile int *>(std::uintptr_t(16));
        *invalid = 1;
    } else if (mode == "stack") {
        return recurse(1);
    } else if (mode == "terminate") {
        std::terminate();
    } else if (mode == "exception") {
        // Uncaught, so it reaches std::terminate; the parent expects both the terminate reason and
        // this message in the report.
        throw std::runtime_error("boom from the crash test");
    }
    // Reached only for an unknown mode.
    return 3;
}

void setEndpoint(const QString &url)
{
    NSUserDefaultsQS::setObject(url, QString::fromLatin1(CrashReporter::EndpointSetting));
}

} // namespace

class TestCrashReporter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void ringKeepsTheLastLines();
    void crashLeavesOneReportTheNextStartSends_data();
    void crashLeavesOneReportTheNextStartSends();

private:
    std::optional<TempDataRoot> root_;
};

void TestCrashReporter::init()
{
    // Each test gets a fresh data root, so the reports folder starts empty and the single-file
    // check holds.
    root_.emplace();
    // writeTo is static and the ring case reads back only what its local ring wrote, so earlier
    // lines must not be left behind.
    CrashLogRing::clear();
}

void TestCrashReporter::cleanup()
{
    // The reporter singleton is reset before the data root goes, so the next test starts from an
    // unstarted reporter.
    CrashReporter::resetForTesting();
    root_.reset();
}

void TestCrashReporter::ringKeepsTheLastLines()
{
    CrashLogRing ring;
    const QDateTime stamp = QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC);
    for (int i = 1; i <= 100; ++i) {
        LogMessage message;
        message.timestamp = stamp;
        // The 2000-character last line is longer than a slot and tests truncation.
        message.text = i == 100 ? QString(2000, QLatin1Char('z')) : QStringLiteral("line %1").arg(i);
        ring.write(message);
    }
    QTemporaryFile out;
    QVERIFY(out.open());
    CrashLogRing::writeTo(out.handle());
    out.seek(0);
    const QList<QByteArray> lines = out.readAll().split('\n');
    // Splitting on the final line feed adds one empty element after the 64 slot lines.
    QCOMPARE(lines.size(), CrashLogRing::SlotCount + 1); // each line ends with a line feed
    // Each slot line is the local-time stamp, two spaces, then the text.
    const QByteArray prefix = stamp.toLocalTime().toString("yyyy/MM/dd HH:mm:ss:zzz").toUtf8() + "  ";
    QCOMPARE(lines.at(0), prefix + "line 37");
    QCOMPARE(lines.at(62), prefix + "line 99");
    // A long line is cut to the slot, keeping its line feed.
    QCOMPARE(lines.at(63).size(), CrashLogRing::SlotBytes - 1);
    QVERIFY(lines.at(63).endsWith("zzzz"));
    QVERIFY(lines.at(64).isEmpty());
}

void TestCrashReporter::crashLeavesOneReportTheNextStartSends_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::newRow("invalid write") << QByteArray("segv") << int(SIGSEGV)
                                   << QStringList{"signal: 11 (SIGSEGV)", "address: 0x10"};
    QTest::newRow("stack overflow") << QByteArray("stack") << int(SIGSEGV) << QStringList{"signal: 11 (SIGSEGV)"};
    QTest::newRow("std::terminate") << QByteArray("terminate") << int(SIGABRT)
                                    << QStringList{"signal: 6 (SIGABRT)", "reason: std::terminate"};
    QTest::newRow("uncaught exception") << QByteArray("exception") << int(SIGABRT)
                                        << QStringList{"signal: 6 (SIGABRT)", "reason: std::terminate",
                                                       "exception: boom from the crash test"};
}

void TestCrashReporter::crashLeavesOneReportTheNextStartSends()
{
    QFETCH(QByteArray, mode);
    QFETCH(int, signal);
    QFETCH(QStringList, expectedLines);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(CrashModeVariable), QString::fromLatin1(mode));
    // Our handlers, not the sanitizer's, must see the signals.
    QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // The sanitizer's own signal handling is turned off and appended to any existing options with
    // a colon, so the reporter's handlers run and write the report.
    asan += QStringLiteral("%1handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0")
                .arg(asan.isEmpty() ? QString() : QStringLiteral(":"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asan);
    child.setProcessEnvironment(environment);
    // The child's stderr goes to the test's output, so child failures are visible.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same executable; main branches on the mode variable.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // On a crash exit the test compares exitCode with the number of the signal that killed the
    // child.
    QCOMPARE(child.exitCode(), signal);

    // Exactly one report, and nothing else, in the reports folder.
    const QStringList files = QDir(CrashReportStore::reportsFolder()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 1);
    const QStringList pending = CrashReportStore::pendingReports();
    QCOMPARE(pending.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^crash-\\d{8}-\\d{6}-\\d+\\.crash$")).match(files.at(0)).hasMatch());
    // The report must not be readable by group or others.
    QCOMPARE(QFile(pending.at(0)).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    const QString report = QString::fromUtf8(CrashReportStore::readReport(pending.at(0)));
    const QStringList lines = report.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Reelcast crash report"));
    QVERIFY(lines.contains(QStringLiteral("app: Reelcast")));
    for (const QString &line : expectedLines)
        QVERIFY2(lines.contains(line), qPrintable(report));

    const qsizetype framesAt = lines.indexOf(QStringLiteral("frames:"));
    const qsizetype logAt = lines.indexOf(QStringLiteral("log:"));
    // "frames:" must come after the header and before "log:"; the frames are the lines between
    // them.
    QVERIFY2(framesAt > 0 && logAt > framesAt, qPrintable(report));
    const QRegularExpression frame(QStringLiteral("\\[0x[0-9a-f]+\\]$"));
    const QStringList frames = lines.mid(framesAt + 1, logAt - framesAt - 1);
    QVERIFY2(frames.size() >= 3, qPrintable(report));
    for (const QString &line : frames)
        QVERIFY2(frame.match(line).hasMatch(), qPrintable(line));
    QVERIFY2(frames.filter(QStringLiteral("analytics_CrashReporter")).size() >= 1, qPrintable(report));

    const QStringList log = lines.mid(logAt + 1);
    const QString lastWords = "last words before the " + QString::fromLatin1(mode);
    for (const QString &text : {QStringLiteral("crash test line 1"), QStringLiteral("crash test line 2"),
                                QStringLiteral("crash test line 3"), lastWords})
        QVERIFY2(log.filter(text).size() == 1, qPrintable(report));

    // The next start finds the report and, with an endpoint, sends it and lets it go.
    LocalHttpServer server;
    setEndpoint(server.url(QStringLiteral("/crash")).toString());
    // The spy is attached before starting, so a signal emitted during start is not missed.
    QSignalSpy finished(&CrashReporter::sharedInstance(), &CrashReporter::sendingFinished);
    QSCrashReportInfo::startCrashReporting();
    QVERIFY(CrashReporter::sharedInstance().isStarted());
    // QTRY_COMPARE spins the event loop until sending finishes.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(server.requests.size(), 1);
    const QVariantMap body = QSJson::qsJsonObject(server.requests.at(0).body).toMap();
    QCOMPARE(body.value("apiKey"), QVariant("5e8be894a4604b4247a06a2d9b4d5a6146951a2f"));
    QCOMPARE(body.value("file"), QVariant(files.at(0)));
    QCOMPARE(body.value("report"), QVariant(report));
    QVERIFY(CrashReportStore::pendingReports().isEmpty());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-empty mode makes this process the crashing child, so no tests run in it.
    if (const QByteArray mode = qgetenv(CrashModeVariable); !mode.isEmpty())
        return runCrashingChild(mode);
    TestCrashReporter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CrashReporter.moc"
