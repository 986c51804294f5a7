/*
 * Starts a private dbus-daemon, points the session bus at it, and checks the shared
 * RemoteControlEvents object. MPRIS Player calls made from a separate client connection must reach
 * the registered receiver as remote-control events with codes 100 to 105. The Identity property
 * must answer, and the service name must leave the bus once the owning receiver ends. Calls go out
 * asynchronously and are awaited with qWaitFor, because the service replies on the same main
 * thread that sends them. The last test holds the plain name from another connection, so the
 * object must fall back to a per-process instance name and return to the plain name once it is
 * free.
 */
#include "player/RemoteControlEvents.h"

#include <QCoreApplication>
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
    void anotherReelcastHoldsTheName();

private:
    // Sends one method call to the player's object path on the given service and returns the reply
    // or error message.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {},
                      const QString &service = RemoteControlEvents::ServiceName);
    // True when the name, by default the player's own, has an owner on the private bus.
    bool nameOnBus(const QString &name = RemoteControlEvents::ServiceName);

    // The private daemon, run as a child process so that cleanupTestCase can kill it.
    QProcess bus_;
    QString address_;
};

void TestRemoteControlEvents::initTestCase()
{
    // --print-address=1 writes the bus address as one line on stdout, which is read next.
    bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY(bus_.waitForStarted(10000));
    // The daemon may take a moment before its address line appears; 30 s bounds the wait.
    QTRY_VERIFY_WITH_TIMEOUT(bus_.canReadLine(), 30000);
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    QVERIFY(!address_.isEmpty());
    // Before anything touches the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    // The session bus connects lazily, so this first use must come after the environment variable
    // is set.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestRemoteControlEvents::cleanupTestCase()
{
    // With no owner it drops whatever receiver is left, so the service leaves the bus before the
    // daemon is killed.
    RemoteControlEvents::sharedInstance().endReceivingRemoteControlEvents(nullptr);
    // The "client" connection, shared by call and nameOnBus, is dropped while the bus still runs.
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    bus_.kill();
    bus_.waitForFinished(5000);
}

QDBusMessage TestRemoteControlEvents::call(const QString &interface, const QString &method, const QVariantList &args,
                                           const QString &service)
{
    // Another connection, as a desktop media controller would use.
    QDBusConnection client = QDBusConnection::connectToBus(address_, QStringLiteral("client"));
    QDBusMessage message = QDBusMessage::createMethodCall(service, RemoteControlEvents::ObjectPath, interface, method);
    message.setArguments(args);
    // The service answers on this (main) thread: wait without blocking it.
    QDBusPendingCall pending = client.asyncCall(message);
    // A timeout only warns; the caller's checks on the returned message report the failure.
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
        qWarning("no answer from the bus");
    return pending.reply();
}

bool TestRemoteControlEvents::nameOnBus(const QString &name)
{
    QDBusConnection client = QDBusConnection::connectToBus(address_, QStringLiteral("client"));
    return client.interface()->isServiceRegistered(name).value();
}

void TestRemoteControlEvents::requestsBecomeCodes_data()
{
    // Each Player method maps to its own code, from Play at 100 to Previous at 105.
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
    // Registering a receiver publishes the service, which the next line checks.
    events.beginReceivingRemoteControlEvents(&owner, [&](const RemoteControlEvent &event) { received.append(event); });
    QVERIFY(events.isPublished());
    const QDBusMessage reply = call(QStringLiteral("org.mpris.MediaPlayer2.Player"), method);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // Exactly one event, delivered before the reply was sent, since the reply has already arrived.
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().type, RemoteControlEvent::Type::RemoteControl);
    QCOMPARE(received.first().subtype, code);
    // Ending here leaves the next row to start unpublished.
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
    // Ending by the real owner unpublishes and frees the name.
    QVERIFY(!events.isPublished());
    QVERIFY(!nameOnBus());
    const QDBusMessage refused = call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Next"));
    // With the name gone the bus itself returns an error, and no event reaches the old receiver.
    QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(received, 0);
    // A receiver that has gone hears nothing.
    {
        // The owner is destroyed before any code arrives.
        QObject gone;
        events.beginReceivingRemoteControlEvents(&gone, [&](const RemoteControlEvent &) { ++received; });
    }
    // A code delivered directly, without the bus, still must not reach a destroyed owner's
    // callback.
    events.deliverCode(104);
    QCOMPARE(received, 0);
}

// A second Reelcast on the same desktop (another data folder) still gets its media keys: the first
// keeps the player's name, and this one takes a name of its own.
void TestRemoteControlEvents::anotherReelcastHoldsTheName()
{
    RemoteControlEvents &events = RemoteControlEvents::sharedInstance();
    // Left by a receiver that went without ending.
    events.endReceivingRemoteControlEvents(nullptr);
    QVERIFY(!nameOnBus());
    QDBusConnection first = QDBusConnection::connectToBus(address_, QStringLiteral("first"));
    // Another connection takes the plain name first, as a second running copy would.
    QVERIFY(first.registerService(RemoteControlEvents::ServiceName));
    // The fallback name is the plain name plus ".instance" and this process's id.
    const QString instance = RemoteControlEvents::ServiceName
        + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    QObject owner;
    QList<int> received;
    events.beginReceivingRemoteControlEvents(&owner, [&](const RemoteControlEvent &event) { received.append(event.subtype); });
    QVERIFY(events.isPublished());
    QVERIFY(nameOnBus(instance));
    const QDBusMessage reply = call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Next"), {}, instance);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(received, QList<int>{104});
    QDBusConnection client = QDBusConnection::connectToBus(address_, QStringLiteral("client"));
    // The plain name is still owned by the first connection, so the instance name did not displace
    // it.
    QCOMPARE(client.interface()->serviceOwner(RemoteControlEvents::ServiceName).value(), first.baseService());

    events.endReceivingRemoteControlEvents(&owner);
    QVERIFY(!events.isPublished());
    QVERIFY(!nameOnBus(instance));
    // Ending frees only the instance name; the first connection keeps the plain one.
    QVERIFY(nameOnBus());
    // Once the first has let it go, the plain name is this one's again.
    QVERIFY(first.unregisterService(RemoteControlEvents::ServiceName));
    QVERIFY(!nameOnBus());
    events.beginReceivingRemoteControlEvents(&owner, [&](const RemoteControlEvent &event) { received.append(event.subtype); });
    // Registering again now takes the plain name and leaves the instance name unused.
    QVERIFY(nameOnBus());
    QVERIFY(!nameOnBus(instance));
    events.endReceivingRemoteControlEvents(&owner);
    // Releases the named "first" connection so that it does not outlive the test.
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
}

QTEST_GUILESS_MAIN(TestRemoteControlEvents)
#include "tst_RemoteControlEvents.moc"
