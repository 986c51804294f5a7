#include "platform/LogMasking.h"

#include <QTest>

// The one masking every log line that may hold a secret goes through: Qt's error texts,
// GStreamer's messages and libvlc's log, as they quote addresses and requests.
class TestLogMasking : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void masksPasswords_data();
    void masksPasswords();
};

void TestLogMasking::masksPasswords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<QString>("expected");

    const QUrl ann(QStringLiteral("http://ann:s3cret@127.0.0.1:8080/a.m3u8"));
    QTest::newRow("Qt's error text quoting the address")
        << "Error transferring http://ann:s3cret@127.0.0.1:8080/a.m3u8 - server replied: Not Found" << ann
        << "Error transferring http://ann:***@127.0.0.1:8080/a.m3u8 - server replied: Not Found";
    QTest::newRow("the password alone") << "wrong password s3cret for ann" << ann << "wrong password *** for ann";
    QTest::newRow("another address's password")
        << "redirected to https://bob:hunter2@example.org/b.m3u8" << ann << "redirected to https://bob:***@example.org/b.m3u8";
    QTest::newRow("no address given")
        << "GET http://bob:hunter2@[::1]:9/x failed" << QUrl() << "GET http://bob:***@[::1]:9/x failed";
    QTest::newRow("libvlc's location")
        << "creating demux: access='http' demux='any' location='ann:s3cret@127.0.0.1:8080/a.m3u8' file='(null)'" << QUrl()
        << "creating demux: access='http' demux='any' location='ann:***@127.0.0.1:8080/a.m3u8' file='(null)'";
    QTest::newRow("libvlc's request")
        << "outgoing request:\nGET /a.m3u8 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nAuthorization: Basic YW5uOnMzY3JldA==\r\n"
           "Accept: */*\r\n"
        << QUrl()
        << "outgoing request:\nGET /a.m3u8 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nAuthorization: Basic ***\r\nAccept: */*\r\n";
    // The credentials go before the password is looked for: a password the header's words hold
    // would break them up and leave the Base64 of "user:password" in the line.
    QTest::newRow("a password the header's name holds")
        << "Authorization: Basic YW5uOm8=" << QUrl(QStringLiteral("http://ann:o@127.0.0.1:8080/a.m3u8"))
        << "Auth***rizati***n: Basic ***";
    QTest::newRow("a proxy's digest") << "proxy-authorization: Digest username=\"ann\", response=\"6629fae4\"" << QUrl()
                                      << "proxy-authorization: Digest ***";
    QTest::newRow("credentials without a scheme") << "Authorization: YW5uOnMzY3JldA==" << QUrl() << "Authorization: ***";
    QTest::newRow("encoded password as quoted")
        << "URL: http://ann:p%40ss%20w@host/x, then p@ss w, then p%40ss%20w"
        << QUrl(QStringLiteral("http://ann:p%40ss%20w@host/x")) << "URL: http://ann:***@host/x, then ***, then ***";
    QTest::newRow("no password at all")
        << "asking http://ann@127.0.0.1:54340/x.m3u8 again at 12:30, mail ann@example.org" << QUrl(QStringLiteral("http://ann@127.0.0.1/x"))
        << "asking http://ann@127.0.0.1:54340/x.m3u8 again at 12:30, mail ann@example.org";
    QTest::newRow("nothing to mask") << "player state changed to: Playing" << ann << "player state changed to: Playing";
    QTest::newRow("empty") << QString() << ann << QString();
}

void TestLogMasking::masksPasswords()
{
    QFETCH(QString, text);
    QFETCH(QUrl, address);
    QFETCH(QString, expected);
    QCOMPARE(LogMasking::withoutPasswords(text, address), expected);
}

QTEST_MAIN(TestLogMasking)
#include "tst_LogMasking.moc"
