/*
 * Tests asynchronous URL loading against a loopback HTTP server built fresh for each test, with a
 * fake clock and scheduler whose time moves only when a test calls advance, so timeouts can be
 * reached exactly. Each test starts a request, records the single completion call into an Outcome,
 * and waits with QTRY until it has arrived. It then checks the response, body, error code, the
 * thread the completion ran on, and that the connection object is gone afterwards. init builds the
 * clock, then the scheduler on it, then the server; cleanup drops them in reverse, so the
 * scheduler never outlives the clock it refers to.
 */
#include "helperlink/NSURLConnectionQS.h"
#include "support/FakeScheduler.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/RefusedPort.h"

#include <QTest>
#include <QThread>

namespace {
// The shared loopback server, answering by path; any other path is held unanswered.
std::unique_ptr<LocalHttpServer> makeServer()
{
    auto server = std::make_unique<LocalHttpServer>();
    using Reply = LocalHttpServer::Reply;
    // Header shared by the /error, /auth and /redirect replies, which append their own headers to
    // it.
    const QByteArray plain = "Content-Type: text/plain\r\n";
    server->setReply("/ok", {200, "hello", "Content-Type: text/plain; charset=utf-8\r\n"});
    server->setReply("/missing", {404, "no such page", "Content-Type: text/html\r\n"});
    server->setReply("/error", {500, "oops", plain});
    server->setReply("/auth", {401, "who?", plain + "WWW-Authenticate: Basic realm=\"helper\"\r\n"});
    // Points at /ok, so a client that follows it ends with 200 and "hello", as the "redirect
    // followed" row expects.
    server->setReply("/redirect", {302, "", plain + "Location: /ok\r\n"});
    // Close drops the connection without any reply, which the "closed without answer" row expects
    // to surface as NetworkConnectionLost.
    server->setReply("/close", {200, {}, {}, Reply::Close});
    // The reply with no path is the default for every unlisted path such as /hold or /slow: the
    // request is kept open and appears in server_->held, where a test can write to it by hand.
    server->setReply({200, {}, {}, Reply::Hold});
    return server;
}

// What the one completion call delivered, plus the thread it ran on.
struct Outcome
{
    bool done = false;
    URLResponse response;
    QByteArray data;
    URLError error;
    QThread *thread = nullptr;
};

NSURLConnectionQS::CompletionHandler recordInto(Outcome &outcome)
{
    // Captures the Outcome by reference, so the Outcome must outlive the request's completion.
    return [&outcome](const URLResponse &response, const QByteArray &data, const URLError &error) {
        // A second completion call fails the test; QVERIFY here returns only from the lambda, not
        // from the test.
        QVERIFY(!outcome.done); // once only
        outcome = {true, response, data, error, QThread::currentThread()};
    };
}
} // namespace

class TestNSURLConnectionQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void anyStatusIsAnAnswer_data();
    void anyStatusIsAnAnswer();
    void failuresWithoutAnAnswer_data();
    void failuresWithoutAnAnswer();
    void timeoutIsToldApartFromCancel_data();
    void timeoutIsToldApartFromCancel();
    void newsFromTheServerRestartsTheTimeout();
    void completionRunsOnTheGivenQueue();

private:
    // Declared in build order; cleanup resets them explicitly in reverse because the scheduler
    // holds a reference to the clock.
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
    std::unique_ptr<LocalHttpServer> server_;
    // Where nothing listens.
    RefusedPort nowhere_;
};

void TestNSURLConnectionQS::initTestCase()
{
    // The "refused" row needs the port to stay held for the whole run, so nothing else can start
    // listening on it.
    QVERIFY(nowhere_.isHeld());
}

void TestNSURLConnectionQS::init()
{
    clock_ = std::make_unique<FakeClock>();
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
    server_ = makeServer();
}

void TestNSURLConnectionQS::cleanup()
{
    // Reverse of init: server first, then the scheduler, then the clock that the scheduler refers
    // to.
    server_.reset();
    scheduler_.reset();
    clock_.reset();
}

void TestNSURLConnectionQS::anyStatusIsAnAnswer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("finalPath");
    QTest::newRow("200") << "/ok" << 200 << QByteArray("hello") << "text/plain" << "/ok";
    QTest::newRow("404") << "/missing" << 404 << QByteArray("no such page") << "text/html" << "/missing";
    QTest::newRow("500") << "/error" << 500 << QByteArray("oops") << "text/plain" << "/error";
    QTest::newRow("401") << "/auth" << 401 << QByteArray("who?") << "text/plain" << "/auth";
    // A 302 is followed rather than reported, so this row expects the final 200 answer and the
    // final path /ok.
    QTest::newRow("redirect followed") << "/redirect" << 200 << QByteArray("hello") << "text/plain" << "/ok";
}

void TestNSURLConnectionQS::anyStatusIsAnAnswer()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, mimeType);
    QFETCH(QString, finalPath);
    LogCapture log;
    Outcome outcome;
    // Held in a QPointer so it turns null when the connection deletes itself, which the last check
    // waits for.
    const QPointer<NSURLConnectionManager> connection = NSURLConnectionQS::sendAsynchronousUrlString(
        server_->url(path).toString(), NSURLConnectionQS::mainQueue(), recordInto(outcome));
    QVERIFY(connection);
    // The completion arrives through the event loop, so it cannot have run inside the send call.
    QVERIFY(!outcome.done); // never before the call returns
    QTRY_VERIFY(outcome.done);
    QVERIFY2(!outcome.error.isError(), qPrintable(outcome.error.description));
    QCOMPARE(outcome.response.statusCode, status);
    QCOMPARE(outcome.data, body);
    QCOMPARE(outcome.response.mimeType, mimeType);
    // The expected length equals the body size, e.g. 5 for "hello".
    QCOMPARE(outcome.response.expectedContentLength, qint64(body.size()));
    QCOMPARE(outcome.response.url.path(), finalPath);
    QCOMPARE(outcome.thread, QThread::currentThread());
    // An Info line "download status N" is expected only for statuses of 300 and above; here only
    // the 401, 404 and 500 rows expect it, since the redirect row ends at 200.
    QCOMPARE(log.texts(LogFlagInfo).contains(QStringLiteral("download status %1").arg(status)), status >= 300);
    QTRY_VERIFY(connection.isNull()); // gone once done
}

void TestNSURLConnectionQS::failuresWithoutAnAnswer_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("code");
    const QString refused = nowhere_.url(QStringLiteral("/t")).toString();
    // Paths starting with '/' are turned into server URLs in the test function itself, against the
    // server built for that row.
    QTest::newRow("refused") << refused << int(URLError::CannotConnectToHost);
    QTest::newRow("closed without answer") << "/close" << int(URLError::NetworkConnectionLost);
    QTest::newRow("empty text") << "" << int(URLError::BadURL);
    QTest::newRow("not a URL") << "http://[127.0.0.1/t" << int(URLError::BadURL);
    QTest::newRow("no host") << "http:///t" << int(URLError::BadURL);
    QTest::newRow("local file") << "file:///etc/hostname" << int(URLError::UnsupportedURL);
}

void TestNSURLConnectionQS::failuresWithoutAnAnswer()
{
    QFETCH(QString, url);
    QFETCH(int, code);
    // Relative paths become URLs of this row's server; full URLs and malformed texts are passed as
    // they stand.
    if (url.startsWith('/'))
        url = server_->url(url).toString();
    Outcome outcome;
    NSURLConnectionQS::sendAsynchronousUrlString(url, NSURLConnectionQS::mainQueue(), recordInto(outcome));
    QVERIFY(!outcome.done);
    QTRY_VERIFY(outcome.done);
    QCOMPARE(outcome.error.code, code);
    // A failure before any answer yields neither a response nor data, only the error code.
    QVERIFY(!outcome.response.isValid());
    QVERIFY(outcome.data.isEmpty());
}

void TestNSURLConnectionQS::timeoutIsToldApartFromCancel_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("timeout") << false;
    QTest::newRow("cancel") << true;
}

void TestNSURLConnectionQS::timeoutIsToldApartFromCancel()
{
    QFETCH(bool, cancel);
    Outcome outcome;
    const QPointer<NSURLConnectionManager> connection = NSURLConnectionQS::sendAsynchronousUrlString(
        server_->url("/hold").toString(), NSURLConnectionQS::mainQueue(), recordInto(outcome));
    // Waits until the server holds the request, so it is in flight before time is moved.
    QTRY_COMPARE(server_->held.size(), 1);
    // One millisecond short of the default timeout, which must not end the request yet.
    scheduler_->advance(NSURLConnectionManager::DefaultTimeoutMs - 1);
    QTest::qWait(50); // proves that nothing ends the request before its time
    QVERIFY(!outcome.done);

    if (cancel)
        connection->cancel();
    else
        scheduler_->advance(1);
    QTRY_VERIFY(outcome.done);
    QCOMPARE(outcome.error.code, int(cancel ? URLError::Cancelled : URLError::TimedOut));
    QVERIFY(!outcome.response.isValid());
    QTRY_VERIFY(connection.isNull());
    // Nothing more happens afterwards.
    scheduler_->advance(NSURLConnectionManager::DefaultTimeoutMs);
    // Once the request has ended, its timeout is no longer scheduled.
    QCOMPARE(scheduler_->pendingCount(), 0);
}

void TestNSURLConnectionQS::newsFromTheServerRestartsTheTimeout()
{
    Outcome outcome;
    const QPointer<NSURLConnectionManager> connection = NSURLConnectionQS::sendAsynchronousRequest(
        QNetworkRequest(QUrl(server_->url("/slow"))), NSURLConnectionQS::mainQueue(), recordInto(outcome), 30000);
    QTRY_COMPARE(server_->held.size(), 1);
    scheduler_->advance(20000);
    // Sends headers and only 5 of the 10 announced body bytes, so the reply stays incomplete and
    // the request remains open.
    server_->held.first()->write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345");
    QTRY_COMPARE(connection->data(), QByteArray("12345"));
    QCOMPARE(connection->response().statusCode, 200);
    scheduler_->advance(20000); // 40 s since the start, 20 s since the last news
    QTest::qWait(50); // proves that the request is not ended yet
    QVERIFY(!outcome.done);
    // Now 30 s since the last data, which equals the timeout; the total is 50 s since the start.
    scheduler_->advance(10000);
    QTRY_VERIFY(outcome.done);
    QCOMPARE(outcome.error.code, int(URLError::TimedOut));
    // The partial body received before the timeout is handed to the completion together with the
    // error.
    QCOMPARE(outcome.data, QByteArray("12345"));
}

void TestNSURLConnectionQS::completionRunsOnTheGivenQueue()
{
    QThreadPool pool;
    Outcome outcome;
    // The completion runs on a pool thread while QTRY polls from the test thread, so both sides
    // take this lock around outcome.
    QMutex lock;
    NSURLConnectionQS::sendAsynchronousUrlString(
        server_->url("/missing").toString(), NSURLConnectionQS::operationQueue(pool),
        [&](const URLResponse &response, const QByteArray &data, const URLError &error) {
            QMutexLocker locker(&lock);
            outcome = {true, response, data, error, QThread::currentThread()};
        });
    // The lambda is called on every poll, so each check reads outcome under the lock.
    QTRY_VERIFY([&] {
        QMutexLocker locker(&lock);
        return outcome.done;
    }());
    // Ensures the pool task has finished writing before the unlocked reads below.
    pool.waitForDone();
    QVERIFY(outcome.thread != QThread::currentThread());
    QCOMPARE(outcome.response.statusCode, 404);
    // A 404 counts as an answer, not as an error.
    QVERIFY(!outcome.error.isError());
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, which provides the event loop that the QTRY checks
// spin.
QTEST_GUILESS_MAIN(TestNSURLConnectionQS)
#include "tst_NSURLConnectionQS.moc"
