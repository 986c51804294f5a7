#include "helperlink/CentralAccessFactory.h"
#include "platform/DBusScreenSleepInhibitor.h"
#include "support/SyncedStoresFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

// The screensaver a desktop session offers: hands out cookies and keeps who holds them.
class FakeScreenSaver final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QHash<uint, QString> active;
    int inhibitCalls = 0;
    int uninhibitCalls = 0;
    QString lastReason;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        ++inhibitCalls;
        lastReason = reason;
        active.insert(nextCookie_, application);
        return nextCookie_++;
    }
    void UnInhibit(uint cookie)
    {
        ++uninhibitCalls;
        active.remove(cookie);
    }

private:
    uint nextCookie_ = 17;
};

// The fake screensaver served on a connection for as long as this lives, so that a failed test
// never leaves the name taken for the next one.
struct ScreenSaverOnBus
{
    explicit ScreenSaverOnBus(const QDBusConnection &connection)
        : service(connection)
    {
        registered = service.registerObject(DBusScreenSleepInhibitor::Path, &saver, QDBusConnection::ExportAllSlots) &&
                     service.registerService(DBusScreenSleepInhibitor::Service);
    }
    ~ScreenSaverOnBus()
    {
        service.unregisterService(DBusScreenSleepInhibitor::Service);
        service.unregisterObject(DBusScreenSleepInhibitor::Path);
    }

    FakeScreenSaver saver;
    QDBusConnection service;
    bool registered = false;
};

// The screen-sleep policy over a private session bus of the test's own (never the user's).
class tst_DBusScreenSleepInhibitor : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir busDir_;
    QProcess daemon_;
    QString address_;
    int connections_ = 0;

    QDBusConnection connect(const QString &name)
    {
        return QDBusConnection::connectToBus(address_, name + QString::number(++connections_));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            QSKIP("dbus-daemon is not installed");
        QFile config(busDir_.filePath("bus.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                    "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(busDir_.path())
                         .toUtf8());
        config.close();
        daemon_.start("dbus-daemon", {"--nofork", "--print-address=1", "--config-file=" + config.fileName()});
        QVERIFY(daemon_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(daemon_.canReadLine(), 10000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());
    }

    void cleanupTestCase()
    {
        daemon_.terminate();
        daemon_.waitForFinished();
    }

    void inhibitsAndReleases()
    {
        ScreenSaverOnBus bus(connect("service"));
        QVERIFY(bus.registered);
        FakeScreenSaver &saver = bus.saver;

        DBusScreenSleepInhibitor inhibitor(connect("client"));
        inhibitor.setInhibited(true);
        QVERIFY(inhibitor.isInhibited());
        QTRY_COMPARE(saver.active.size(), 1);
        QCOMPARE(saver.active.values().first(), QStringLiteral("Reelcast"));
        QVERIFY(!saver.lastReason.isEmpty());
        QTRY_VERIFY(inhibitor.holdsInhibition()); // once the reply is back

        inhibitor.setInhibited(true); // already held: nothing more asked
        QTest::qWait(100); // proves that nothing more is asked
        QCOMPARE(saver.inhibitCalls, 1);

        inhibitor.setInhibited(false);
        QTRY_COMPARE(saver.active.size(), 0);
        QCOMPARE(saver.uninhibitCalls, 1);
        QVERIFY(!inhibitor.holdsInhibition());
    }

    // Changes faster than the bus answers end in the last one asked for.
    void quickChangesSettleOnTheLast()
    {
        ScreenSaverOnBus bus(connect("service"));
        QVERIFY(bus.registered);
        FakeScreenSaver &saver = bus.saver;
        {
            DBusScreenSleepInhibitor inhibitor(connect("client"));
            inhibitor.setInhibited(true);
            inhibitor.setInhibited(false);
            inhibitor.setInhibited(true);
            inhibitor.setInhibited(false);
            QTRY_COMPARE(saver.uninhibitCalls, 1);
            QCOMPARE(saver.inhibitCalls, 1);
            QVERIFY(saver.active.isEmpty());

            inhibitor.setInhibited(true);
            QTRY_COMPARE(saver.active.size(), 1);
        }
        // Going away releases what it held.
        QTRY_VERIFY(saver.active.isEmpty());
    }

    // Gone before the screensaver answered: the inhibition it is granted is given back.
    void goingAwayWhileBeingGrantedReleasesIt()
    {
        ScreenSaverOnBus bus(connect("service"));
        QVERIFY(bus.registered);
        FakeScreenSaver &saver = bus.saver;
        {
            DBusScreenSleepInhibitor inhibitor(connect("client"));
            inhibitor.setInhibited(true);
            QVERIFY(!inhibitor.holdsInhibition()); // the screensaver runs on this thread: not yet asked
        }
        QTRY_COMPARE(saver.uninhibitCalls, 1);
        QCOMPARE(saver.inhibitCalls, 1);
        QVERIFY(saver.active.isEmpty());
    }

    // Gone after the cookie came but before it was looked at: it is given back all the same.
    void goingAwayWithTheCookieUnreadReleasesIt()
    {
        ScreenSaverOnBus bus(connect("service"));
        QVERIFY(bus.registered);
        FakeScreenSaver &saver = bus.saver;
        {
            DBusScreenSleepInhibitor inhibitor(connect("client"));
            inhibitor.setInhibited(true);
            // One event at a time until the screensaver has granted it, then none: the cookie
            // reaches the bus thread, not the inhibitor.
            QDeadlineTimer deadline(5000);
            while (saver.inhibitCalls == 0 && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QCOMPARE(saver.inhibitCalls, 1);
            QThread::msleep(300);
        }
        QTRY_COMPARE(saver.uninhibitCalls, 1);
        QVERIFY(saver.active.isEmpty());
    }

    void nothingHappensWithoutAScreenSaver()
    {
        DBusScreenSleepInhibitor inhibitor(connect("client"));
        inhibitor.setInhibited(true);
        QTest::qWait(300); // proves that nothing is held without a screensaver
        QVERIFY(inhibitor.isInhibited());
        QVERIFY(!inhibitor.holdsInhibition());
        inhibitor.setInhibited(false);
        QVERIFY(!inhibitor.isInhibited());
    }

    void nothingHappensWithoutABus()
    {
        DBusScreenSleepInhibitor inhibitor(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=%1/none").arg(busDir_.path()), "dead"));
        inhibitor.setInhibited(true);
        QVERIFY(!inhibitor.holdsInhibition());
        inhibitor.setInhibited(false);
        QVERIFY(!inhibitor.isInhibited());
    }

    // As the application hooks it up: the factory's keep-awake of 60 s holds the screensaver off
    // for 60 s on the fake clock.
    void followsTheFactorysIdleTimer()
    {
        SyncedStoresFixture stores;
        ScreenSaverOnBus bus(connect("service"));
        QVERIFY(bus.registered);
        FakeScreenSaver &saver = bus.saver;
        CentralAccessFactory::resetForTesting();
        DBusScreenSleepInhibitor inhibitor(connect("client"));
        CentralAccessFactory &factory = CentralAccessFactory::sharedFactory();
        factory.setIdleTimerHook([&inhibitor](bool disabled) { inhibitor.setInhibited(disabled); });

        factory.delaySleep(60);
        QTRY_COMPARE(saver.active.size(), 1);
        stores.scheduler.advance(59000);
        QTest::qWait(100); // proves that the inhibition is not lifted before its time
        QCOMPARE(saver.active.size(), 1);
        stores.scheduler.advance(1000);
        QTRY_COMPARE(saver.active.size(), 0);

        factory.setIdleTimerHook({});
        CentralAccessFactory::resetForTesting();
    }
};

QTEST_GUILESS_MAIN(tst_DBusScreenSleepInhibitor)
#include "tst_DBusScreenSleepInhibitor.moc"
