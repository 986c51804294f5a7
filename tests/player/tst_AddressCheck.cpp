#include "player/gstreamer/AddressCheck.h"

#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/PlaybackHttpServer.h"
#include "support/RefusedPort.h"

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

// Asking a movie's address again, of a real server on loopback: what it answers, or that it does
// not, within the time allowed on a fake clock.
class TestAddressCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tellsTheAnswer_data();
    void tellsTheAnswer();
    void anAnswerTooLateIsNone();
    void destroyedFirstTellsNothing();
    void aHeadThenAPauseIsAnAnswer();

private:
    QTemporaryDir dir_;
};

void TestAddressCheck::initTestCase()
{
    QVERIFY(dir_.isValid());
    QFile movie(dir_.filePath(QStringLiteral("movie.m3u8")));
    QVERIFY(movie.open(QIODevice::WriteOnly));
    movie.write("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nmovie0.ts\n#EXT-X-ENDLIST\n");
}

void TestAddressCheck::tellsTheAnswer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("httpStatus");
    QTest::newRow("there") << "movie.m3u8" << true << true << 200;
    QTest::newRow("missing") << "gone.m3u8" << true << true << 404;
    QTest::newRow("nothing listens") << "movie.m3u8" << false << false << 0;
}

void TestAddressCheck::tellsTheAnswer()
{
    QFETCH(QString, name);
    QFETCH(bool, listening);
    QFETCH(bool, answered);
    QFETCH(int, httpStatus);
    FakeClock clock;
    FakeScheduler scheduler(clock);
    PlaybackHttpServer server(dir_.path());
    const RefusedPort nowhere;
    QVERIFY(nowhere.isHeld());
    const QUrl url = listening ? server.url(name) : nowhere.url(QLatin1Char('/') + name);
    std::optional<AddressCheck::Answer> answer;
    int reports = 0;
    QPointer<AddressCheck> check = new AddressCheck(url, [&](const AddressCheck::Answer &told) {
        answer = told;
        ++reports;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 20000);
    QCOMPARE(answer->answered, answered);
    QCOMPARE(answer->httpStatus, httpStatus);
    QCOMPARE(server.requested, listening ? QStringList{name} : QStringList());
    // It goes once it has told, and tells once.
    QTRY_VERIFY(!check);
    scheduler.advance(AddressCheck::timeoutMs);
    QCOMPARE(reports, 1);
}

void TestAddressCheck::anAnswerTooLateIsNone()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    PlaybackHttpServer server(dir_.path());
    server.holdBack(QStringLiteral("movie.m3u8"), 600000);
    std::optional<AddressCheck::Answer> answer;
    new AddressCheck(server.url(QStringLiteral("movie.m3u8")), [&](const AddressCheck::Answer &told) { answer = told; });
    QTRY_VERIFY_WITH_TIMEOUT(server.requested.contains(QStringLiteral("movie.m3u8")), 20000);
    scheduler.advance(AddressCheck::timeoutMs - 1);
    QTest::qWait(200); // proves that nothing is told before the time is up
    QVERIFY(!answer);
    scheduler.advance(1);
    QVERIFY(answer);
    QVERIFY(!answer->answered);
    QCOMPARE(answer->httpStatus, 0);
}

void TestAddressCheck::destroyedFirstTellsNothing()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    PlaybackHttpServer server(dir_.path());
    const qint64 heldMs = 5000;
    server.holdBack(QStringLiteral("movie.m3u8"), heldMs);
    const QUrl url = server.url(QStringLiteral("movie.m3u8"));
    bool told = false;
    auto *check = new AddressCheck(url, [&](const AddressCheck::Answer &) { told = true; });
    QTRY_COMPARE_WITH_TIMEOUT(server.requested.size(), 1, 20000);
    // A second check of the same address is answered at the same moment as the first: once it has
    // heard its answer, the first one's has come and gone.
    std::optional<AddressCheck::Answer> second;
    new AddressCheck(url, [&](const AddressCheck::Answer &heard) { second = heard; });
    QTRY_COMPARE_WITH_TIMEOUT(server.requested.size(), 2, 20000);
    delete check;
    scheduler.advance(heldMs);
    QTRY_VERIFY_WITH_TIMEOUT(second.has_value(), 20000);
    QVERIFY(second->answered);
    QCOMPARE(second->httpStatus, 200);
    // Nor does its time limit tell anything.
    scheduler.advance(AddressCheck::timeoutMs);
    QVERIFY(!told);
}

// A server that sends the head of its answer and then nothing more for a while has answered,
// with that status: the check does not wait for the body, nor for its time to run out.
void TestAddressCheck::aHeadThenAPauseIsAnAnswer()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [&request, socket] {
            request += socket->readAll();
            if (request.contains("\r\n\r\n"))
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 100000\r\n\r\n");
        });
    });
    std::optional<AddressCheck::Answer> answer;
    new AddressCheck(QUrl(QStringLiteral("http://127.0.0.1:%1/movie3.ts").arg(server.serverPort())),
                     [&](const AddressCheck::Answer &told) { answer = told; });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
    QVERIFY(answer->answered);
    QCOMPARE(answer->httpStatus, 404);
}

QTEST_MAIN(TestAddressCheck)
#include "tst_AddressCheck.moc"
