#include "player/RemoteControlEvents.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

// MPRIS requests on a private session bus become the player's remote codes while a receiver is
// registered; the service leaves the bus when receiving ends.
class TestRemoteControlEvents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void requestsBecomeCodes_data();
    void requestsBecomeCodes();
    void identityAndLeaving();

private:
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {});
    bool nameOnBus();

    QProcess bus_;
    QString address_;
};

void TestRemoteControlEvents::initTestCase()
{
    bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY(bus_.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(bus_.canReadLine(), 30000);
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    QVERIFY(!address_.isEmpty());
    // Before anything touches the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestRemoteControlEvents::cleanupTestCase()
{
    RemoteControlEvents::sharedInstance().endReceivingRemoteControlEvents(nullptr);
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    bus_.kill();
    bus_.waitForFinished(5000);
}

QDBusMessage TestRemoteControlEvents::call(const QString &interface, const QString &method, const QVariantList &args)
{
    // Another connection, as a desktop media controller would use.
    QDBusConnection client = QDBusConnection::connectToBus(address_, QStringLiteral("client"));
    QDBusMessage message = QDBusMessage::createMethodCall(RemoteControlEvents::ServiceName,
                                                          RemoteControlEvents::ObjectPath, interface, method);
    message.setArguments(args);
    // The service answers on this (main) thread: wait without blocking it.
    QDBusPendingCall pending = client.asyncCall(message);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
        qWarning("no answer from the bus");
    return pending.reply();
}

bool TestRemoteControlEvents::nameOnBus()
{
    QDBusConnection client = QDBusConnection::connectToBus(address_, QStringLiteral("client"));
    return client.interface()->isServiceRegistered(RemoteControlEvents::ServiceName).value();
}

void TestRemoteControlEvents::requestsBecomeCodes_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("code");
    QTest::newRow("Play") << "Play" << 100;
    QTest::newRow("Pause") << "Pause" << 101;
    QTest::newRow("Stop") << "Stop" << 102;
    QTest::newRow("PlayPause") << "PlayPause" << 103;
    QTest::newRow("Next") << "Next" << 104;
    QTest::newRow("Previous") << "Previous" << 105;
}

void TestRemoteControlEvents::requestsBecomeCodes()
{
    QFETCH(QString, method);
    QFETCH(int, code);
    QObject owner;
    QList<RemoteControlEvent> received;
    RemoteControlEvents &events = RemoteControlEvents::sharedInstance();
    events.beginReceivingRemoteControlEvents(&owner, [&](const RemoteControlEvent &event) { received.append(event); });
    QVERIFY(events.isPublished());
    const QDBusMessage reply = call(QStringLiteral("org.mpris.MediaPlayer2.Player"), method);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().type, RemoteControlEvent::Type::RemoteControl);
    QCOMPARE(received.first().subtype, code);
    events.endReceivingRemoteControlEvents(&owner);
}

void TestRemoteControlEvents::identityAndLeaving()
{
    QObject owner;
    QObject other;
    int received = 0;
    RemoteControlEvents &events = RemoteControlEvents::sharedInstance();
    events.beginReceivingRemoteControlEvents(&owner, [&](const RemoteControlEvent &) { ++received; });
    QVERIFY(nameOnBus());
    const QDBusMessage identity = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                       {QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")});
    QCOMPARE(identity.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(identity.arguments().first().value<QDBusVariant>().variant().toString(), QStringLiteral("Reelcast"));
    // Someone else ending leaves the receiver in place.
    events.endReceivingRemoteControlEvents(&other);
    QVERIFY(events.isReceiving());
    events.endReceivingRemoteControlEvents(&owner);
    QVERIFY(!events.isPublished());
    QVERIFY(!nameOnBus());
    const QDBusMessage refused = call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Next"));
    QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(received, 0);
    // A receiver that has gone hears nothing.
    {
        QObject gone;
        events.beginReceivingRemoteControlEvents(&gone, [&](const RemoteControlEvent &) { ++received; });
    }
    events.deliverCode(104);
    QCOMPARE(received, 0);
}

QTEST_GUILESS_MAIN(TestRemoteControlEvents)
#include "tst_RemoteControlEvents.moc"
