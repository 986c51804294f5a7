// The copy's fetcher against the loopback file host: a file into memory and onto disk, an error
// status, a connection cut half-way (retried up to its limit) and a cancel, which cuts the
// connection; a failed or cancelled fetch leaves no file behind.
#include "library/downloads/SimpleGDownload.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/FileHostServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 113) & 0xff);
    return bytes;
}

struct Outcome
{
    QList<QByteArray> successes;
    QStringList failures;
    SimpleGDownload::Finished finished()
    {
        return [this](SimpleGDownload *, const QByteArray &data) { successes.append(data); };
    }
    SimpleGDownload::Failed failed()
    {
        return [this](SimpleGDownload *, const QString &error) { failures.append(error); };
    }
    int count() const { return int(successes.size() + failures.size()); }
};

} // namespace

class TestSimpleGDownload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fetchesIntoMemoryAndOntoDisk();
    void errorStatusIsAFailureAndNoFile();
    void droppedConnectionIsRetriedToItsLimit_data();
    void droppedConnectionIsRetriedToItsLimit();
    void cancelRunsNoClosureAndLeavesNoFile();

private:
    QStringList filesIn() const { return QDir(dir_->path()).entryList(QDir::Files); }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
};

void TestSimpleGDownload::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // Time stands still: no attempt times out on a busy machine.
    clock_ = std::make_unique<FakeClock>();
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
}

void TestSimpleGDownload::cleanup()
{
    scheduler_.reset();
    clock_.reset();
    dir_.reset();
}

void TestSimpleGDownload::fetchesIntoMemoryAndOntoDisk()
{
    FileHostServer host;
    const QByteArray body = pattern(300000);
    host.setFile("/seg1.ts", FileHostServer::File(body));

    Outcome memory;
    auto inMemory = SimpleGDownload::httpFetcherWithAddress(host.url(QStringLiteral("/seg1.ts")).toString());
    QVERIFY(inMemory);
    QVERIFY(inMemory->beginFetchWithDelegate(memory.finished(), memory.failed()));
    QVERIFY(inMemory->isFetching());
    QVERIFY(!inMemory->beginFetchWithDelegate(memory.finished(), memory.failed()));
    QTRY_COMPARE(memory.count(), 1);
    QCOMPARE(memory.successes, QList<QByteArray>{body});
    QCOMPARE(inMemory->statusCode(), 200);
    QVERIFY(!inMemory->isFetching());

    Outcome disk;
    const QString path = dir_->filePath(QStringLiteral("seg1.ts"));
    auto onDisk = SimpleGDownload::httpFetcherWithAddress(host.url(QStringLiteral("/seg1.ts")).toString());
    onDisk->setDownloadPath(path);
    QVERIFY(onDisk->beginFetchWithDelegate(disk.finished(), disk.failed()));
    QTRY_COMPARE(disk.count(), 1);
    QCOMPARE(disk.successes.size(), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), body);
    QCOMPARE(filesIn(), QStringList{"seg1.ts"});
}

void TestSimpleGDownload::errorStatusIsAFailureAndNoFile()
{
    FileHostServer host;
    host.setFile("/broken.ts", FileHostServer::File("server trouble", 503));
    Outcome outcome;
    auto missing = SimpleGDownload::httpFetcherWithAddress(host.url(QStringLiteral("/seg9.ts")).toString());
    missing->setDownloadPath(dir_->filePath(QStringLiteral("seg9.ts")));
    QVERIFY(missing->beginFetchWithDelegate(outcome.finished(), outcome.failed()));
    QTRY_COMPARE(outcome.count(), 1);
    QCOMPARE(outcome.failures, QStringList{"HTTP status 404"});
    // A refusal will not change: it is not asked again.
    QCOMPARE(host.requestCount("/seg9.ts"), 1);
    QVERIFY(filesIn().isEmpty());

    // A failing server may recover: asked again up to the limit.
    auto failing = SimpleGDownload::httpFetcherWithAddress(host.url(QStringLiteral("/broken.ts")).toString());
    failing->setDownloadPath(dir_->filePath(QStringLiteral("broken.ts")));
    failing->setMaxRetries(1);
    QVERIFY(failing->beginFetchWithDelegate(outcome.finished(), outcome.failed()));
    QTRY_COMPARE(outcome.count(), 2);
    QCOMPARE(outcome.failures.constLast(), QStringLiteral("HTTP status 503"));
    QCOMPARE(host.requestCount("/broken.ts"), 2);
    QVERIFY(filesIn().isEmpty());
}

void TestSimpleGDownload::droppedConnectionIsRetriedToItsLimit_data()
{
    QTest::addColumn<int>("maxRetries");
    QTest::addColumn<int>("attempts");
    QTest::newRow("one retry") << 1 << 2;
    QTest::newRow("the fetcher's own limit") << 0 << 1 + SimpleGDownload::DefaultRetries;
}

void TestSimpleGDownload::droppedConnectionIsRetriedToItsLimit()
{
    QFETCH(int, maxRetries);
    QFETCH(int, attempts);
    FileHostServer host;
    host.setFile("/seg2.ts", FileHostServer::File(pattern(5000), 200, true, true, {}, 0, 0, true));
    Outcome outcome;
    auto fetcher = SimpleGDownload::httpFetcherWithAddress(host.url(QStringLiteral("/seg2.ts")).toString());
    fetcher->setDownloadPath(dir_->filePath(QStringLiteral("seg2.ts")));
    fetcher->setMaxRetries(maxRetries);
    QVERIFY(fetcher->beginFetchWithDelegate(outcome.finished(), outcome.failed()));
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QTRY_COMPARE(host.gatedWaiting(), 1);
        QVERIFY2(outcome.count() == 0, qPrintable(QStringLiteral("attempt %1 of %2; requests %3; ended with %4")
                                                      .arg(attempt + 1)
                                                      .arg(attempts)
                                                      .arg(host.requestCount("/seg2.ts"))
                                                      .arg(outcome.failures.join(QStringLiteral(", ")))));
        host.dropGated();
    }
    QTRY_COMPARE(outcome.count(), 1);
    QCOMPARE(outcome.failures.size(), 1);
    // The connection failed: the good status it began with was no answer.
    QVERIFY2(!outcome.failures.constFirst().startsWith(QStringLiteral("HTTP status")), qPrintable(outcome.failures.constFirst()));
    // Each attempt reached the server (the gate held every one). Qt may also ask again by itself
    // for a request whose connection was reset, on a connection it then drops with the reply.
    QVERIFY2(host.requestCount("/seg2.ts") >= attempts, qPrintable(QString::number(host.requestCount("/seg2.ts"))));
    QCOMPARE(fetcher->retryCount(), attempts - 1);
    // The half-written attempts are gone.
    QVERIFY(filesIn().isEmpty());
}

void TestSimpleGDownload::cancelRunsNoClosureAndLeavesNoFile()
{
    FileHostServer host;
    host.setFile("/seg3.ts", FileHostServer::File(pattern(5000), 200, true, true, {}, 0, 0, true));
    Outcome outcome;
    auto fetcher = SimpleGDownload::httpFetcherWithAddress(host.url(QStringLiteral("/seg3.ts")).toString());
    fetcher->setDownloadPath(dir_->filePath(QStringLiteral("seg3.ts")));
    QVERIFY(fetcher->beginFetchWithDelegate(outcome.finished(), outcome.failed()));
    QTRY_COMPARE(host.gatedWaiting(), 1);
    fetcher->cancel();
    QVERIFY(!fetcher->isFetching());
    QVERIFY(filesIn().isEmpty());
    // The cancel cuts the connection. Waiting for the host to see that also lets the network
    // thread handle the cancel before the program ends: one still queued when the manager goes
    // at exit is dropped, and the request's state in that thread is never freed.
    QTRY_COMPARE(host.openConnections(), 0);
    fetcher.reset();
    QCoreApplication::processEvents();
    QCOMPARE(outcome.count(), 0);
    QCOMPARE(host.requestCount("/seg3.ts"), 1);
}

QTEST_MAIN(TestSimpleGDownload)
#include "tst_SimpleGDownload.moc"
