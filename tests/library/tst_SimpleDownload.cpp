// The self-contained fetcher against loopback hosts: a file, an error status, a connection cut
// half-way (with and without retries), a cancel, a silent host on the fake clock, and Digest
// logins (answered once, kept for the session, forgotten on request).
#include "library/downloads/SimpleDownload.h"
#include "library/downloads/SimpleDownloadDelegate.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/FileHostServer.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

namespace {

// Collects every completion the download reports, in call order, so a test can compare the whole
// run of outcomes at once, such as {true, true, false}.
class RecordingDelegate final : public SimpleDownloadDelegate
{
public:
    // Reads status and body at the moment of the call, so the recorded values are those the
    // download held when it ended, not anything it holds later.
    void downloadFinished(SimpleDownload *download, bool success) override
    {
        results.append(success);
        statuses.append(download->status());
        data.append(download->downloadData());
    }
    QList<bool> results;
    QList<int> statuses;
    QList<QByteArray> data;
};

// Builds a deterministic body of the given size: byte i is (i*13 + i/97) masked to 8 bits, so i =
// 100 gives 1301 & 0xff = 21; the i/97 term shifts the sequence so blocks of 256 bytes differ and
// a misplaced chunk fails the comparison.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + i / 97) & 0xff);
    return bytes;
}

QByteArray md5(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// Whether an Authorization value is a right Digest answer for that login and request.
bool digestMatches(const QByteArray &authorization, const QByteArray &user, const QByteArray &pass,
                   const QByteArray &realm, const QByteArray &nonce, const QByteArray &uri)
{
    if (!authorization.startsWith("Digest "))
        return false;
    QHash<QByteArray, QByteArray> fields;
    static const QRegularExpression field(QStringLiteral(R"re((\w+)=(?:"([^"]*)"|([^,\s]+)))re"));
    // Skips the seven characters of "Digest " and collects each key=value pair; the pattern takes
    // either a quoted value (capture 2) or a bare token up to a comma or space (capture 3).
    auto it = field.globalMatch(QString::fromLatin1(authorization.mid(7)));
    while (it.hasNext()) {
        const auto m = it.next();
        fields.insert(m.captured(1).toLatin1(), (m.captured(2).isNull() ? m.captured(3) : m.captured(2)).toLatin1());
    }
    // The answer is built from the expected realm and nonce passed in, while nc and cnonce come
    // from the client's own header, so only the client's choice of counter and client nonce is
    // trusted.
    const QByteArray ha1 = md5(user + ':' + realm + ':' + pass);
    // Only GET is hashed, so this helper matches answers to GET requests alone; the uri must
    // include any query, as in "/film?part=1".
    const QByteArray ha2 = md5("GET:" + uri);
    const QByteArray expected = md5(ha1 + ':' + nonce + ':' + fields.value("nc") + ':' + fields.value("cnonce") + ":auth:" + ha2);
    return fields.value("username") == user && fields.value("uri") == uri && fields.value("response") == expected;
}

// Its realm "films", nonce "n0nce" and qop "auth" are the values the login tests pass to
// digestMatches.
const QByteArray Challenge = "WWW-Authenticate: Digest realm=\"films\", nonce=\"n0nce\", qop=\"auth\"\r\n";

} // namespace

class TestSimpleDownload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before and cleanup after each test function, so every test starts with a
    // fresh fake clock and an empty credentials cache.
    void init();
    void cleanup();
    void fetchesAFileAndLetsItselfGo();
    void errorStatusIsAFailure();
    void droppedConnectionIsRetriedThenFails_data();
    void droppedConnectionIsRetriedThenFails();
    void cancelTellsNobody();
    void silentHostTimesOutOnTheClock();
    void onlyHttpAddressesStart();
    void digestLoginIsAnsweredOnceAndKeptForTheSession();
    void refusedLoginFailsAfterOneAnswer();

private:
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
};

void TestSimpleDownload::init()
{
    // Time stands still unless a test moves it: no attempt times out on a busy machine.
    clock_ = std::make_unique<FakeClock>();
    // The scheduler is built on a reference to the clock, so it is created after the clock and
    // reset before it in cleanup.
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
}

void TestSimpleDownload::cleanup()
{
    // The credentials cache is shared by all downloads, so without this a login kept by one test
    // would answer another's challenge.
    SimpleDownload::clearCredentialsCache();
    scheduler_.reset();
    clock_.reset();
}

void TestSimpleDownload::fetchesAFileAndLetsItselfGo()
{
    FileHostServer host;
    const QByteArray body = pattern(200000);
    host.setFile("/film.bin", FileHostServer::File(body));
    RecordingDelegate delegate;
    std::weak_ptr<SimpleDownload> watched;
    {
        auto download = SimpleDownload::initWithDelegate(&delegate);
        download->setUserData(QStringLiteral("mine"));
        // A second start while the first is running returns false; the single request counted at
        // the end shows it sent nothing.
        QVERIFY(download->downloadAddress(host.url(QStringLiteral("/film.bin")).toString()));
        QVERIFY(!download->downloadAddress(host.url(QStringLiteral("/film.bin")).toString()));
        // The only owning pointer leaves scope right after this, so the weak pointer still being
        // alive shows the running download keeps itself alive until it has reported.
        watched = download;
    }
    // Nobody holds it but itself while it runs.
    QVERIFY(!watched.expired());
    QTRY_COMPARE(delegate.results, QList<bool>{true});
    QCOMPARE(delegate.statuses, QList<int>{200});
    QCOMPARE(delegate.data.constFirst(), body);
    QTRY_VERIFY(watched.expired());
    QCOMPARE(host.requestCount("/film.bin"), 1);
}

void TestSimpleDownload::errorStatusIsAFailure()
{
    FileHostServer host;
    RecordingDelegate delegate;
    LogCapture log;
    auto download = SimpleDownload::initWithDelegate(&delegate);
    const QString address = host.url(QStringLiteral("/missing.bin")).toString();
    QVERIFY(download->downloadAddress(address));
    QTRY_COMPARE(delegate.results, QList<bool>{false});
    QCOMPARE(download->status(), 404);
    QVERIFY(download->finished());
    // The server answered: the connection did not fail, and nothing is tried again.
    QVERIFY(download->error().isEmpty());
    QCOMPARE(host.requestCount("/missing.bin"), 1);
    QVERIFY(log.errors().contains(QStringLiteral("download status 404 - ") + address));
    QVERIFY(log.errors().contains(QStringLiteral("failed: ") + address));
}

void TestSimpleDownload::droppedConnectionIsRetriedThenFails_data()
{
    QTest::addColumn<int>("retries");
    QTest::newRow("no retry") << 0;
    QTest::newRow("two retries") << 2;
}

void TestSimpleDownload::droppedConnectionIsRetriedThenFails()
{
    QFETCH(int, retries);
    FileHostServer host;
    // With these arguments the host holds each request (gatedWaiting counts them) until dropGated
    // cuts the connection part-way through the body.
    host.setFile("/film.bin", FileHostServer::File(pattern(5000), 200, true, true, {}, 0, 0, true));
    RecordingDelegate delegate;
    auto download = SimpleDownload::initWithDelegate(&delegate);
    download->setMaxRetries(retries);
    QVERIFY(download->downloadAddress(host.url(QStringLiteral("/film.bin")).toString()));
    // Runs retries + 1 attempts: with 2 retries, three connections are cut and the host counts
    // three requests.
    for (int attempt = 0; attempt <= retries; ++attempt) {
        QTRY_COMPARE(host.gatedWaiting(), 1);
        QVERIFY(delegate.results.isEmpty());
        host.dropGated();
    }
    QTRY_COMPARE(delegate.results, QList<bool>{false});
    QCOMPARE(host.requestCount("/film.bin"), retries + 1);
    QVERIFY(!download->error().isEmpty());
    // Reads 0 after the attempts are used up, so the retry limit is counted down as retries are
    // made.
    QCOMPARE(download->maxRetries(), 0);
    QVERIFY(download->finished());
}

void TestSimpleDownload::cancelTellsNobody()
{
    FileHostServer host;
    host.setFile("/film.bin", FileHostServer::File(pattern(5000), 200, true, true, {}, 0, 0, true));
    RecordingDelegate delegate;
    std::weak_ptr<SimpleDownload> watched;
    {
        auto download = SimpleDownload::initWithDelegate(&delegate);
        QVERIFY(download->downloadAddress(host.url(QStringLiteral("/film.bin")).toString()));
        QTRY_COMPARE(host.gatedWaiting(), 1);
        // Cancelled while the host still holds the request, so no reply ever arrives to be
        // reported.
        download->cancel();
        watched = download;
    }
    // Gone once cancelled: nothing is left to tell the delegate anything.
    QTRY_VERIFY(watched.expired());
    QVERIFY(delegate.results.isEmpty());
}

void TestSimpleDownload::silentHostTimesOutOnTheClock()
{
    LocalHttpServer host;
    // Hold makes the host accept the request and never answer, so only the timeout can end an
    // attempt.
    host.setReply(LocalHttpServer::Reply(200, {}, {}, LocalHttpServer::Reply::Hold));
    RecordingDelegate delegate;
    auto download = SimpleDownload::initWithDelegate(&delegate);
    // The timeout is given in seconds and the scheduler moves in milliseconds: 3 becomes 3000 ms,
    // so 2999 ms leaves the first attempt waiting and one more millisecond ends it.
    download->setTimeout(3);
    download->setMaxRetries(1);
    QVERIFY(download->downloadAddress(host.url(QStringLiteral("/slow")).toString()));
    QTRY_COMPARE(host.requests.size(), 1);
    scheduler_->advance(2999);
    QCOMPARE(host.requests.size(), 1);
    // The first attempt times out and is tried again; the second one's time runs out too.
    scheduler_->advance(1);
    QTRY_COMPARE(host.requests.size(), 2);
    QVERIFY(delegate.results.isEmpty());
    // Another 3000 ms ends the second attempt; with one retry allowed, that is the last, and the
    // download fails.
    scheduler_->advance(3000);
    QTRY_COMPARE(delegate.results, QList<bool>{false});
    QCOMPARE(download->error(), QStringLiteral("timed out"));
}

void TestSimpleDownload::onlyHttpAddressesStart()
{
    RecordingDelegate delegate;
    auto download = SimpleDownload::initWithDelegate(&delegate);
    // An empty string, a file address, unparseable text and an ftp address are each refused before
    // anything is sent, so no completion is ever reported.
    for (const QString &address : {QString(), QStringLiteral("file:///etc/passwd"), QStringLiteral("not an address"),
                                   QStringLiteral("ftp://127.0.0.1/x")})
        QVERIFY2(!download->downloadAddress(address), qPrintable(address));
    QVERIFY(delegate.results.isEmpty());
}

void TestSimpleDownload::digestLoginIsAnsweredOnceAndKeptForTheSession()
{
    LocalHttpServer host;
    host.setReply("/film", LocalHttpServer::Reply(401, "login", Challenge));
    // Each challenge is followed by the film for the answer that comes next.
    connect(&host, &LocalHttpServer::requestReceived, &host, [&host] {
        const bool answering = host.requests.constLast().headers.contains("authorization");
        host.setReply("/film", answering ? LocalHttpServer::Reply(401, "login", Challenge)
                                         : LocalHttpServer::Reply(200, "the film"));
    });
    // The query is part of the address, so the Digest uri the client hashes must carry it too.
    const QString address = host.url(QStringLiteral("/film?part=1")).toString();
    RecordingDelegate delegate;
    LogCapture log;

    auto first = SimpleDownload::initWithDelegate(&delegate);
    first->setUser(QStringLiteral("viewer"));
    first->setPass(QStringLiteral("s3cret"));
    QVERIFY(first->downloadAddress(address));
    QTRY_COMPARE(delegate.results, QList<bool>{true});
    QCOMPARE(first->downloadedDataAsString(), QStringLiteral("the film"));
    QVERIFY(first->requiredAuth());
    QVERIFY(!first->failedAuth());
    // The password served its one answer.
    QVERIFY(first->pass().isEmpty());
    QCOMPARE(host.requests.size(), 2);
    QVERIFY(!host.requests.at(0).headers.contains("authorization"));
    QVERIFY(digestMatches(host.requests.at(1).headers.value("authorization"), "viewer", "s3cret", "films", "n0nce",
                          "/film?part=1"));

    // A later download of the same protection space uses the login kept for the session.
    host.setReply("/film", LocalHttpServer::Reply(401, "login", Challenge));
    auto second = SimpleDownload::initWithDelegate(&delegate);
    QVERIFY(second->downloadAddress(address));
    QTRY_COMPARE(delegate.results, (QList<bool>{true, true}));
    QVERIFY(digestMatches(host.requests.at(3).headers.value("authorization"), "viewer", "s3cret", "films", "n0nce",
                          "/film?part=1"));

    // One that may not use it, and every one after the cache was cleared, has no login to give.
    host.setReply("/film", LocalHttpServer::Reply(401, "login", Challenge));
    auto third = SimpleDownload::initWithDelegate(&delegate);
    // Without the cached login and with no password of its own, the third download cannot answer
    // and fails on the first challenge.
    third->setUseCachedCredential(false);
    QVERIFY(third->downloadAddress(address));
    QTRY_COMPARE(delegate.results, (QList<bool>{true, true, false}));
    QVERIFY(third->failedAuth());
    SimpleDownload::clearCredentialsCache();
    // Clearing logs the user whose login is removed, while the check at the end shows the password
    // never appears in the log.
    QVERIFY(log.contains(QStringLiteral("cred to be removed: viewer for ")));
    host.setReply("/film", LocalHttpServer::Reply(401, "login", Challenge));
    auto fourth = SimpleDownload::initWithDelegate(&delegate);
    QVERIFY(fourth->downloadAddress(address));
    QTRY_COMPARE(delegate.results, (QList<bool>{true, true, false, false}));
    QVERIFY(fourth->requiredAuth());
    QVERIFY(fourth->failedAuth());
    QCOMPARE(fourth->status(), 401);
    QCOMPARE(host.requests.size(), 6);
    // No password reaches the log.
    QVERIFY(!log.contains(QStringLiteral("s3cret")));
}

void TestSimpleDownload::refusedLoginFailsAfterOneAnswer()
{
    LocalHttpServer host;
    host.setReply("/film", LocalHttpServer::Reply(401, "login", Challenge));
    RecordingDelegate delegate;
    auto download = SimpleDownload::initWithDelegate(&delegate);
    download->setUser(QStringLiteral("viewer"));
    download->setPass(QStringLiteral("wrong"));
    QVERIFY(download->downloadAddress(host.url(QStringLiteral("/film")).toString()));
    // The host keeps challenging, so the one answer with the wrong password is refused and the
    // download fails after two requests.
    QTRY_COMPARE(delegate.results, QList<bool>{false});
    QCOMPARE(host.requests.size(), 2);
    QVERIFY(download->failedAuth());
    // The refused login is not kept: the next download has none to send.
    auto next = SimpleDownload::initWithDelegate(&delegate);
    QVERIFY(next->downloadAddress(host.url(QStringLiteral("/film")).toString()));
    QTRY_COMPARE(delegate.results, (QList<bool>{false, false}));
    // Only one more request: the refused login was not cached, so the next download sends no
    // answer.
    QCOMPARE(host.requests.size(), 3);

    // A Basic challenge is not answered at all.
    host.setReply("/basic", LocalHttpServer::Reply(401, "login", "WWW-Authenticate: Basic realm=\"films\"\r\n"));
    auto basic = SimpleDownload::initWithDelegate(&delegate);
    basic->setPass(QStringLiteral("pw"));
    QVERIFY(basic->downloadAddress(host.url(QStringLiteral("/basic")).toString()));
    QTRY_COMPARE(delegate.results.size(), 3);
    // A Basic challenge is not even counted as needing a login, and the password is not sent.
    QVERIFY(!basic->requiredAuth());
    QCOMPARE(host.requests.size(), 4);

    // Nor one whose algorithm this side cannot compute: the password stays unsent and unkept.
    host.setReply("/sha", LocalHttpServer::Reply(
                              401, "login", "WWW-Authenticate: Digest realm=\"films\", nonce=\"n\", algorithm=SHA-256\r\n"));
    auto sha = SimpleDownload::initWithDelegate(&delegate);
    sha->setPass(QStringLiteral("pw"));
    QVERIFY(sha->downloadAddress(host.url(QStringLiteral("/sha")).toString()));
    QTRY_COMPARE(delegate.results.size(), 4);
    // A Digest challenge with an unsupported algorithm still counts as needing a login, yet fails
    // without an answer, leaving the password in place.
    QVERIFY(sha->requiredAuth());
    QVERIFY(sha->failedAuth());
    QCOMPARE(sha->pass(), QStringLiteral("pw"));
    QCOMPARE(host.requests.size(), 5);
}

// QTEST_MAIN creates the application object whose event loop the QTRY checks spin while the
// downloads run.
QTEST_MAIN(TestSimpleDownload)
#include "tst_SimpleDownload.moc"
