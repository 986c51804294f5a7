/*
 * Tests a single-instance guard keyed by a data root. The first process listens on a local socket
 * whose path comes from that root. A later launch with the same root sends its arguments over the
 * socket and learns whether a running instance took them. The tests also cover how the path is
 * derived, the socket's permissions, keeping different roots apart, a leftover socket file, and
 * the newline-terminated JSON message format.
 */
#include "platform/SingleInstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void socketNamedAfterTheDataRoot();
    void ownerOnlySocket();
    void secondLaunchHandsItsArgumentsOver();
    void differentDataRootsNeverMeet();
    void noneRunning();
    void staleSocketIsReplaced();
    void messages_data();
    void messages();
};

void TestSingleInstance::socketNamedAfterTheDataRoot()
{
    QTemporaryDir a, b;
    // A trailing slash does not change the path, so one root written two ways still reaches the
    // same instance.
    QCOMPARE(SingleInstance::socketPath(a.path()), SingleInstance::socketPath(a.path() + "/"));
    QVERIFY(SingleInstance::socketPath(a.path()) != SingleInstance::socketPath(b.path()));
    // With XDG_RUNTIME_DIR set, the socket goes into that directory. Once it is unset, the socket
    // lives inside the data root itself.
    qputenv("XDG_RUNTIME_DIR", b.path().toUtf8());
    QCOMPARE(QFileInfo(SingleInstance::socketPath(a.path())).absolutePath(), b.path());
    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(QFileInfo(SingleInstance::socketPath(a.path())).absolutePath(), a.path());
}

void TestSingleInstance::ownerOnlySocket()
{
    QTemporaryDir root;
    SingleInstance first(root.path());
    QVERIFY(first.listen());
    const QFile::Permissions permissions = QFileInfo(first.path()).permissions();
    // No group or other read/write bits are set, so only the owning user may open the socket.
    QVERIFY(!(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
}

void TestSingleInstance::secondLaunchHandsItsArgumentsOver()
{
    QTemporaryDir root;
    SingleInstance first(root.path());
    QVERIFY(first.listen());
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    const QStringList arguments{"reelcast://open", "file:///tmp/a%20film.mkv", "ünïcode"};
    // The second launch blocks while it waits for the answer: it runs on another thread here.
    QFuture<bool> sent = QtConcurrent::run([&root, arguments] {
        SingleInstance second(root.path());
        return second.sendToRunning(arguments);
    });
    // QTRY keeps the event loop running so the listening instance can accept the connection and
    // emit. The signal's only argument is the received QStringList.
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toStringList(), arguments);
    // sendToRunning returns true only once the running instance has answered, which is why it
    // blocks on its own thread.
    QTRY_VERIFY(sent.isFinished());
    QVERIFY(sent.result());
}

void TestSingleInstance::differentDataRootsNeverMeet()
{
    QTemporaryDir a, b;
    SingleInstance first(a.path());
    QVERIFY(first.listen());
    SingleInstance other(b.path());
    // The other root finds no listener, so sending fails. Its path differs, so it can then listen
    // alongside the first instance.
    QVERIFY(!other.sendToRunning({"x"}));
    QVERIFY(other.listen());
}

void TestSingleInstance::noneRunning()
{
    QTemporaryDir root;
    SingleInstance alone(root.path());
    QVERIFY(!alone.sendToRunning({}));
}

void TestSingleInstance::staleSocketIsReplaced()
{
    QTemporaryDir root;
    const QString path = SingleInstance::socketPath(root.path());
    // A plain file sits where the socket would be. Sending to it fails, and listen must still
    // succeed over it.
    QFile stale(path);
    QVERIFY(stale.open(QIODevice::WriteOnly)); // left behind by an instance that died
    stale.close();
    SingleInstance instance(root.path());
    QVERIFY(!instance.sendToRunning({}));
    QVERIFY(instance.listen());
}

void TestSingleInstance::messages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("valid");
    QTest::newRow("arguments") << QByteArray("[\"a\",\"b\"]\n") << true;
    QTest::newRow("none") << QByteArray("[]\n") << true;
    // A message counts as complete only once its terminating newline has arrived.
    QTest::newRow("no newline") << QByteArray("[\"a\"]") << false;
    QTest::newRow("object") << QByteArray("{\"a\":1}\n") << false;
    QTest::newRow("number inside") << QByteArray("[\"a\",1]\n") << false;
    QTest::newRow("garbage") << QByteArray("\x01\x02\n") << false;
    // The payload is the bracket, the quote, MaxMessageBytes letters, the quote, the bracket and a
    // newline. That is MaxMessageBytes + 5 bytes, which is over the limit.
    QTest::newRow("too large") << QByteArray("[\"" + QByteArray(SingleInstance::MaxMessageBytes, 'a') + "\"]\n")
                               << false;
}

void TestSingleInstance::messages()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, valid);
    QCOMPARE(SingleInstance::decodeMessage(message).has_value(), valid);
    // The space, the embedded newline and the quote must survive the round trip. The newline has
    // to be escaped so the message's own terminator stays the only raw one.
    const QStringList round{"a b", "c\nd", "\""};
    QCOMPARE(SingleInstance::decodeMessage(SingleInstance::encodeMessage(round)).value(), round);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
