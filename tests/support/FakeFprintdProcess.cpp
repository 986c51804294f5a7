/*
 * Runs the fingerprint fixture as a child process and talks to it over its pipes. Arguments set it
 * up, and stdin carries status and quit commands. Each stdout line is a call it answered, and a
 * first "ready" line means it owns its bus name. read() gathers those lines. Teardown waits on the
 * system bus until the name is released, so the next instance can claim it.
 */
#include "support/FakeFprintdProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QTest>

namespace {
constexpr int StartTimeoutMs = 20000;
const QString Ready = QStringLiteral("ready");
const QString Service = QStringLiteral("net.reactivated.Fprint");
} // namespace

FakeFprintdProcess::FakeFprintdProcess()
    : FakeFprintdProcess(Options{})
{
}

FakeFprintdProcess::FakeFprintdProcess(const Options &options)
    : options_(options)
{
}

FakeFprintdProcess::~FakeFprintdProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
    waitUntilGone();
}

bool FakeFprintdProcess::start()
{
    QStringList arguments;
    if (!options_.reader)
        arguments << QStringLiteral("--no-reader");
    arguments << QStringLiteral("--fingers") << options_.fingers.join(QLatin1Char(','));
    if (!options_.refuseClaim.isEmpty())
        arguments << QStringLiteral("--refuse-claim") << options_.refuseClaim;
    // Only stdout is read as lines; stderr goes straight to the test's own output.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(REELCAST_FAKE_FPRINTD), arguments);
    if (!process_.waitForStarted(StartTimeoutMs))
        return false;
    // The event loop runs meanwhile: whoever watches the bus sees the service arrive.
    const QDeadlineTimer deadline(StartTimeoutMs);
    // Polls every 10 ms and gives up early if the process dies, so a crash fails at once rather
    // than after 20 s.
    while (!lines_.contains(Ready) && isRunning() && !deadline.hasExpired()) {
        QTest::qWait(10);
        read();
    }
    return lines_.contains(Ready);
}

QStringList FakeFprintdProcess::calls()
{
    read();
    QStringList calls = lines_;
    calls.removeAll(Ready);
    return calls;
}

void FakeFprintdProcess::sendStatus(const QString &result, bool done)
{
    // Example: sendStatus("verify-match", true) writes the line "status verify-match true".
    process_.write(QStringLiteral("status %1 %2\n").arg(result, done ? QStringLiteral("true") : QStringLiteral("false")).toUtf8());
}

void FakeFprintdProcess::quit()
{
    process_.write("quit\n");
    process_.waitForFinished(StartTimeoutMs);
    waitUntilGone();
}

// Until the bus has seen the process leave, so that the next one can take the name.
void FakeFprintdProcess::waitUntilGone()
{
    QDBusConnectionInterface *bus = QDBusConnection::systemBus().interface();
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (bus && bus->isServiceRegistered(Service).value() && !deadline.hasExpired())
        QTest::qWait(10);
}

void FakeFprintdProcess::read()
{
    partial_ += process_.readAllStandardOutput();
    // Bytes after the last newline stay in partial_ until the rest of their line arrives.
    for (qsizetype end = partial_.indexOf('\n'); end >= 0; end = partial_.indexOf('\n')) {
        lines_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
    }
}
