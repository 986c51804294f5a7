/*
 * Tests AnalyticsFileSink, together with its AnalyticsLog and AnalyticsUploader. The log is a
 * JSON-lines file: each record gets a rising seq and the current time, and a byte cap drops the
 * oldest records. The uploader posts batches to the endpoint stored in user defaults and removes
 * only the records that were accepted. init builds a fresh SyncedStoresFixture, whose scheduler
 * drives the timed uploads, and a fresh LocalHttpServer for each test. The helpers read the file
 * back, pull out seq numbers, set the endpoint or the opt-out, and fake a full disk.
 */
#include "analytics/AnalyticsFileSink.h"
#include "analytics/QSAnalytics.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSJson.h"
#include "platform/AtomicFileWriter.h"
#include "platform/Paths.h"
#include "support/LocalHttpServer.h"
#include "support/SyncedStoresFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <optional>

namespace {

// A file that cannot be opened gives an empty list. Empty lines are skipped, so the trailing
// newline adds no record, and each line is parsed on its own.
QList<QVariantMap> fileRecords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QVariantMap> out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            out.append(QSJson::qsJsonObject(line).toMap());
    }
    return out;
}

// A record without seq yields 0 through toLongLong.
QList<qint64> seqs(const QVariantList &records)
{
    QList<qint64> out;
    for (const QVariant &record : records)
        out << record.toMap().value(QStringLiteral("seq")).toLongLong();
    return out;
}

void setEndpoint(const QString &url)
{
    NSUserDefaultsQS::setObject(url, QString::fromLatin1(AnalyticsUploader::EndpointSetting));
}

// Used as the write function: every write fails and sets errno to ENOSPC, returning -1 in the
// manner of POSIX write.
ssize_t diskFull(int, const void *, size_t)
{
    errno = ENOSPC;
    return -1;
}

void setDisabled(bool disabled)
{
    NSUserDefaultsQS::setBool(disabled, QString::fromLatin1(QSAnalytics::DisabledKey));
}

} // namespace

class TestAnalyticsFileSink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void recordsEveryKindAsJsonLines();
    void capDropsTheOldestRecords();
    void tornLastLineIsDropped();
    void failedRewriteKeepsTheRecords();
    void nothingLeavesWithoutAnEndpoint_data();
    void nothingLeavesWithoutAnEndpoint();
    void uploadsBatchesAndRemovesWhatWasAccepted();
    void optOutIsReadBeforeEachUpload();
    void failedUploadKeepsTheRecords();
    void recordsAddedDuringAnUploadStay();

private:
    // Kept in optional so that init can build and cleanup destroy them for every test; the server
    // is destroyed before the stores.
    std::optional<SyncedStoresFixture> stores_;
    std::optional<LocalHttpServer> server_;
};

void TestAnalyticsFileSink::init()
{
    stores_.emplace();
    server_.emplace();
}

void TestAnalyticsFileSink::cleanup()
{
    server_.reset();
    stores_.reset();
}

// Each of the eight calls adds one record in call order, with seq counting from 1 and the same
// fixture time on all of them. 9007199254740993 is 2^53+1, so it comes back exact only if it is
// never held as a double. The date is stored as its qsDescription string. The hit with an empty
// label and an invalid value has neither field.
void TestAnalyticsFileSink::recordsEveryKindAsJsonLines()
{
    AnalyticsFileSink sink;
    const QString path = Paths::dataRoot() + QStringLiteral("/Library/Application Support/Analytics/events.jsonl");
    QCOMPARE(sink.log().filePath(), path);

    const QDateTime date(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC);
    sink.startSession(QStringLiteral("RW2PUTO8LDH4FFS0VW6A"));
    sink.logEvent(QStringLiteral("movieEnded"), {{QStringLiteral("playing"), QStringLiteral("2-30")},
                                                {QStringLiteral("count"), qint64(9007199254740993)},
                                                {QStringLiteral("when"), date}});
    sink.logError(QStringLiteral("err"), QStringLiteral("message"), QStringLiteral("exception"));
    sink.setCrashReportingEnabled(true);
    sink.startTracker(QStringLiteral("UA-604257-3"));
    sink.sendScreenView(QStringLiteral("ListViewController"));
    sink.sendEvent(QStringLiteral("default"), QStringLiteral("cancelledWait"), QString(), QVariant());
    sink.sendEvent(QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("l"), 4);

    const QString time = QStringLiteral("2026-01-05T12:00:00.000Z");
    const QList<QVariantMap> expected{
        {{"type", "session"}, {"apiKey", "RW2PUTO8LDH4FFS0VW6A"}},
        {{"type", "event"},
         {"name", "movieEnded"},
         {"parameters",
          QVariantMap{{"playing", "2-30"}, {"count", qint64(9007199254740993)}, {"when", qsDescription(date)}}}},
        {{"type", "error"}, {"name", "err"}, {"message", "message"}, {"exception", "exception"}},
        {{"type", "crashReporting"}, {"enabled", true}},
        {{"type", "tracker"}, {"trackingId", "UA-604257-3"}},
        {{"type", "screenView"}, {"screen", "ListViewController"}},
        {{"type", "hit"}, {"category", "default"}, {"action", "cancelledWait"}},
        {{"type", "hit"}, {"category", "c"}, {"action", "a"}, {"label", "l"}, {"value", qint64(4)}},
    };
    const QList<QVariantMap> records = fileRecords(path);
    QCOMPARE(records.size(), expected.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        QVariantMap want = expected.at(i);
        want.insert(QStringLiteral("seq"), qint64(i + 1));
        want.insert(QStringLiteral("time"), time);
        QCOMPARE(records.at(i), want);
    }
}

// Appends 100 records with about 60 characters of filler under a 2000-byte cap. After every append
// the file stays within the cap, and what survives is a run of more than 5 and fewer than 30
// records, ending at n = 100, with seq numbers that have no gaps.
void TestAnalyticsFileSink::capDropsTheOldestRecords()
{
    const QString path = Paths::dataRoot() + QStringLiteral("/capped.jsonl");
    const qint64 cap = 2000;
    AnalyticsLog log(path, cap);
    const QString filler(60, QLatin1Char('x'));
    for (int i = 1; i <= 100; ++i) {
        QVERIFY(log.append({{QStringLiteral("n"), i}, {QStringLiteral("f"), filler}}));
        QVERIFY2(QFileInfo(path).size() <= cap, qPrintable(QString::number(QFileInfo(path).size())));
    }
    // The newest records are kept, in order and without gaps; the oldest went.
    const QVariantList records = log.records();
    QVERIFY(records.size() > 5 && records.size() < 30);
    QCOMPARE(records.constLast().toMap().value(QStringLiteral("n")), QVariant(qint64(100)));
    const QList<qint64> numbers = seqs(records);
    for (qsizetype i = 1; i < numbers.size(); ++i)
        QCOMPARE(numbers.at(i), numbers.at(i - 1) + 1);
    // A later log on the same file carries on with the numbers.
    AnalyticsLog again(path, cap);
    QVERIFY(again.append({{QStringLiteral("n"), 101}}));
    QCOMPARE(seqs(again.records()).constLast(), 101);
    // A record larger than half the cap is refused and changes nothing.
    QVERIFY(!again.append({{QStringLiteral("f"), QString(1200, QLatin1Char('y'))}}));
    QCOMPARE(seqs(again.records()).constLast(), 101);
}

// The file ends with a half-written second record. The new log drops it, and the appended record
// takes seq 2, continuing from the last complete line.
void TestAnalyticsFileSink::tornLastLineIsDropped()
{
    const QString path = Paths::dataRoot() + QStringLiteral("/torn.jsonl");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"seq\":1,\"type\":\"event\"}\n{\"seq\":2,\"ty");
    file.close();

    AnalyticsLog log(path);
    QVERIFY(log.append({{QStringLiteral("type"), QStringLiteral("screenView")}}));
    const QList<QVariantMap> records = fileRecords(path);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).value("type"), QVariant("event"));
    QCOMPARE(records.at(1).value("type"), QVariant("screenView"));
    QCOMPARE(records.at(1).value("seq"), QVariant(qint64(2)));
}

// The file is rewritten through a write function that always fails, so removeThrough(1) returns
// false, the file's bytes stay as they were, and records 1 to 3 remain.
void TestAnalyticsFileSink::failedRewriteKeepsTheRecords()
{
    const QString path = Paths::dataRoot() + QStringLiteral("/full.jsonl");
    AnalyticsLog log(path);
    for (int i = 1; i <= 3; ++i)
        QVERIFY(log.append({{QStringLiteral("n"), i}}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    AtomicFileWriter::setWriteFunctionForTesting(&diskFull);
    const bool removed = log.removeThrough(1);
    AtomicFileWriter::setWriteFunctionForTesting(nullptr);
    QVERIFY(!removed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(seqs(log.records()), (QList<qint64>{1, 2, 3}));
}

// Every row must count as no endpoint: unset (nothing written), empty, blank, a non-http scheme,
// and http with no host.
void TestAnalyticsFileSink::nothingLeavesWithoutAnEndpoint_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::newRow("unset") << QString();
    QTest::newRow("empty") << QString("");
    QTest::newRow("blank") << QString("   ");
    QTest::newRow("not http") << QString("ftp://127.0.0.1/collect");
    QTest::newRow("no host") << QString("http:///collect");
}

// uploadNow refuses, three upload intervals pass, and a real 50 ms wait follows; no request
// arrives, and the event and the session record both stay.
void TestAnalyticsFileSink::nothingLeavesWithoutAnEndpoint()
{
    QFETCH(QString, endpoint);
    if (!endpoint.isNull())
        setEndpoint(endpoint);
    AnalyticsFileSink sink;
    sink.logEvent(QStringLiteral("cancelledWait"), {});
    sink.startSession(QStringLiteral("key"));
    QVERIFY(!sink.uploader().uploadNow());
    stores_->scheduler.advance(AnalyticsUploader::IntervalMs * 3);
    QTest::qWait(50); // proves that nothing is sent
    QVERIFY(server_->requests.isEmpty());
    QCOMPARE(sink.log().records().size(), 2);
}

// BatchSize+50 events plus the session record make two JSON POSTs that carry the apiKey. The first
// holds BatchSize records starting at e0; the second holds the 50 remaining events and then the
// session, 51 in all. Once both are accepted the log is empty.
void TestAnalyticsFileSink::uploadsBatchesAndRemovesWhatWasAccepted()
{
    setEndpoint(server_->url(QStringLiteral("/collect")).toString());
    AnalyticsFileSink sink;
    for (int i = 0; i < AnalyticsUploader::BatchSize + 50; ++i)
        sink.logEvent(QStringLiteral("e%1").arg(i), {});
    QSignalSpy finished(&sink.uploader(), &AnalyticsUploader::uploadFinished);
    sink.startSession(QStringLiteral("RW2PUTO8LDH4FFS0VW6A")); // uploads at once

    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(server_->requests.size(), 2);
    const LocalHttpServer::Request first = server_->requests.at(0);
    QCOMPARE(first.method, QByteArray("POST"));
    QCOMPARE(first.path, QByteArray("/collect"));
    QCOMPARE(first.headers.value("content-type"), QByteArray("application/json"));
    const QVariantMap body = QSJson::qsJsonObject(first.body).toMap();
    QCOMPARE(body.value("apiKey"), QVariant("RW2PUTO8LDH4FFS0VW6A"));
    const QVariantList records = body.value("records").toList();
    QCOMPARE(records.size(), AnalyticsUploader::BatchSize);
    QCOMPARE(records.at(0).toMap().value("name"), QVariant("e0"));
    QCOMPARE(records.at(0).toMap().value("type"), QVariant("event"));
    // The second batch holds the rest, the session record last.
    const QVariantList rest = QSJson::qsJsonObject(server_->requests.at(1).body).toMap().value("records").toList();
    QCOMPARE(rest.size(), 51);
    QCOMPARE(rest.constLast().toMap().value("type"), QVariant("session"));
    QVERIFY(sink.log().records().isEmpty());
}

// The opt-out is read before each upload. While it is on, the first interval sends nothing. Once
// it is off, the next interval sends and removes both the "before" and the session records. When
// it is on again, nothing more is sent, and only the "after" record remains.
void TestAnalyticsFileSink::optOutIsReadBeforeEachUpload()
{
    setEndpoint(server_->url().toString());
    AnalyticsFileSink sink;
    QSignalSpy finished(&sink.uploader(), &AnalyticsUploader::uploadFinished);
    setDisabled(true);
    sink.logEvent(QStringLiteral("before"), {});
    sink.startSession(QStringLiteral("key"));
    stores_->scheduler.advance(AnalyticsUploader::IntervalMs);
    QTest::qWait(50); // proves that nothing is sent
    QVERIFY(server_->requests.isEmpty());

    // Allowed again: the next timed upload sends.
    setDisabled(false);
    stores_->scheduler.advance(AnalyticsUploader::IntervalMs);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(server_->requests.size(), 1);

    // Off again: what is recorded after stays on the device.
    sink.logEvent(QStringLiteral("after"), {});
    setDisabled(true);
    stores_->scheduler.advance(AnalyticsUploader::IntervalMs * 2);
    QVERIFY(!sink.uploader().uploadNow());
    QTest::qWait(50); // proves that nothing more is sent
    QCOMPARE(server_->requests.size(), 1);
    QCOMPARE(sink.log().records().size(), 1);
}

// A 500 reply ends with uploadFinished(false) and keeps the record. A 204 reply ends with true and
// empties the log, after two requests in all.
void TestAnalyticsFileSink::failedUploadKeepsTheRecords()
{
    setEndpoint(server_->url().toString());
    server_->setStatus(500);
    AnalyticsFileSink sink;
    QSignalSpy finished(&sink.uploader(), &AnalyticsUploader::uploadFinished);
    sink.logEvent(QStringLiteral("one"), {});
    QVERIFY(sink.uploader().uploadNow());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0), QVariant(false));
    QCOMPARE(sink.log().records().size(), 1);

    server_->setStatus(204);
    QVERIFY(sink.uploader().uploadNow());
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1).at(0), QVariant(true));
    QCOMPARE(server_->requests.size(), 2);
    QVERIFY(sink.log().records().isEmpty());
}

// A second uploadNow is refused while a request is in flight. The record logged during the upload
// survives, because only the records that were sent are removed.
void TestAnalyticsFileSink::recordsAddedDuringAnUploadStay()
{
    setEndpoint(server_->url().toString());
    AnalyticsFileSink sink;
    QSignalSpy finished(&sink.uploader(), &AnalyticsUploader::uploadFinished);
    sink.logEvent(QStringLiteral("sent"), {});
    QVERIFY(sink.uploader().uploadNow());
    QVERIFY(!sink.uploader().uploadNow()); // one request at a time
    sink.logEvent(QStringLiteral("later"), {});
    QTRY_COMPARE(finished.size(), 1);
    const QVariantList left = sink.log().records();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.at(0).toMap().value("name"), QVariant("later"));
}

QTEST_GUILESS_MAIN(TestAnalyticsFileSink)
#include "tst_AnalyticsFileSink.moc"
