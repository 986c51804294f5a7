/*
 * Checks reachability against a faked list of network interfaces. Reachability derives Wi-Fi,
 * mobile-data or no status from the interfaces. Its notifier polls on a FakeScheduler and posts
 * kNetworkReachabilityChangedNotification only when the status changes. QSReachabilityChecker
 * shows an "Ok" warning through the alert presenter when the network is missing, and closes it
 * once a poll sees the required network. Each test gets a fresh clock, a scheduler driven by
 * advance, and an interface list it can edit between polls.
 */
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSBlockAlertView.h"
#include "helperlink/QSReachabilityChecker.h"
#include "support/FakeNetworkInterfaces.h"
#include "support/FakeScheduler.h"
#include "support/RecordingAlertPresenter.h"

#include <QTest>

using Interface = NetworkInterfaceEntry;
using Interfaces = QList<Interface>;
Q_DECLARE_METATYPE(Interfaces)

namespace {
using FakeInterfaces = FakeNetworkInterfaces;

// Entries default to up, running and not point-to-point. Only the name "lo" marks an entry as
// loopback.
Interface interface(const QString &name, const QStringList &addresses, bool pointToPoint = false, bool up = true,
                    bool running = true)
{
    Interface entry;
    entry.name = name;
    entry.up = up;
    entry.running = running;
    entry.loopback = name == QLatin1String("lo");
    entry.pointToPoint = pointToPoint;
    for (const QString &address : addresses)
        entry.addresses.append(QHostAddress(address));
    return entry;
}

const Interface Loopback = interface("lo", {"127.0.0.1", "::1"});
const Interface Lan = interface("wlan0", {"192.168.1.5", "fe80::1"});
// Point-to-point marks this entry as mobile data, which the rows below report as WWAN for the
// internet only.
const Interface MobileData = interface("wwan0", {"10.64.1.2"}, true);
} // namespace

class TestQSReachabilityChecker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void statusFromTheInterfaces_data();
    void statusFromTheInterfaces();
    void systemInterfacesAreRead();
    void monitorPostsOnChangesOnly();
    void connectedShowsNothing_data();
    void connectedShowsNothing();
    void warningClosesItselfWhenTheNetworkComesBack();
    void requireWifiKeepsWarningOnMobileData();
    void tappingOkDropsTheWarning();
    void checkerGoneWhileWarningShown();

private:
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
    std::unique_ptr<FakeInterfaces> interfaces_;
};

void TestQSReachabilityChecker::init()
{
    clock_ = std::make_unique<FakeClock>();
    // The scheduler runs on the fake clock, so advance moves time forward and runs the polls that
    // fall due. cleanup destroys it before the clock for the same reason.
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
    interfaces_ = std::make_unique<FakeInterfaces>();
}

void TestQSReachabilityChecker::cleanup()
{
    interfaces_.reset();
    scheduler_.reset();
    clock_.reset();
}

// Only up, running interfaces count. A private or global address counts as Wi-Fi, and a
// point-to-point one as WWAN for the internet only. 169.254 addresses give local Wi-Fi but no
// internet, and global IPv6 the reverse. fe80 and fd addresses count for neither.
// internetIsAvailable is true when either status is reachable, while wifiIsAvailable follows the
// local Wi-Fi status.
void TestQSReachabilityChecker::statusFromTheInterfaces_data()
{
    QTest::addColumn<Interfaces>("list");
    QTest::addColumn<int>("internet");
    QTest::addColumn<int>("wifi");
    QTest::addColumn<bool>("internetAvailable");
    QTest::addColumn<bool>("wifiAvailable");
    const int none = Reachability::NotReachable, viaWifi = Reachability::ReachableViaWiFi,
              viaWwan = Reachability::ReachableViaWWAN;
    QTest::newRow("local network") << Interfaces{Loopback, Lan} << viaWifi << viaWifi << true << true;
    QTest::newRow("mobile data only") << Interfaces{Loopback, MobileData} << viaWwan << none << true << false;
    QTest::newRow("both") << Interfaces{MobileData, Lan} << viaWifi << viaWifi << true << true;
    QTest::newRow("loopback only") << Interfaces{Loopback} << none << none << false << false;
    QTest::newRow("nothing") << Interfaces{} << none << none << false << false;
    QTest::newRow("interface down") << Interfaces{interface("eth0", {"192.168.1.5"}, false, false)} << none << none
                                    << false << false;
    QTest::newRow("no carrier") << Interfaces{interface("eth0", {"192.168.1.5"}, false, true, false)} << none
                                << none << false << false;
    QTest::newRow("no address") << Interfaces{interface("eth0", {})} << none << none << false << false;
    // A network without a DHCP server: a local network, but no way out.
    QTest::newRow("self-assigned IPv4") << Interfaces{interface("eth0", {"169.254.3.4"})} << none << viaWifi << true
                                        << true;
    QTest::newRow("global IPv6 only") << Interfaces{interface("eth0", {"2a00:1450:4001::5", "fe80::1"})} << viaWifi
                                      << none << true << false;
    QTest::newRow("link-local IPv6 only") << Interfaces{interface("eth0", {"fe80::1"})} << none << none << false
                                          << false;
    QTest::newRow("unique-local IPv6 only") << Interfaces{interface("eth0", {"fd12:3456::1"})} << none << none
                                            << false << false;
}

void TestQSReachabilityChecker::statusFromTheInterfaces()
{
    QFETCH(Interfaces, list);
    QFETCH(int, internet);
    QFETCH(int, wifi);
    QFETCH(bool, internetAvailable);
    QFETCH(bool, wifiAvailable);
    interfaces_->list = list;
    QCOMPARE(int(Reachability::reachabilityForInternetConnection()->currentReachabilityStatus()), internet);
    QCOMPARE(int(Reachability::reachabilityForLocalWiFi()->currentReachabilityStatus()), wifi);
    QCOMPARE(QSReachabilityChecker::internetIsAvailable(), internetAvailable);
    QCOMPARE(QSReachabilityChecker::wifiIsAvailable(), wifiAvailable);
}

void TestQSReachabilityChecker::systemInterfacesAreRead()
{
    // Dropping the fake makes the real system list be read. The only expectation is a loopback
    // entry holding 127.0.0.1.
    interfaces_.reset(); // the system's own list
    const QList<Interface> system = NetworkInterfaces::current().interfaces();
    const auto loopback = std::find_if(system.cbegin(), system.cend(), [](const Interface &i) { return i.loopback; });
    QVERIFY(loopback != system.cend());
    QVERIFY(loopback->addresses.contains(QHostAddress::LocalHost));
}

// Each post names the monitor as its object. Unchanged polls post nothing. Adding the network
// posts once. Adding mobile data leaves the status the same, so nothing is posted. stopNotifier
// ends the polling and leaves no task pending.
void TestQSReachabilityChecker::monitorPostsOnChangesOnly()
{
    interfaces_->list = {Loopback};
    const auto monitor = Reachability::reachabilityForLocalWiFi();
    QObject observer;
    QList<QObject *> senders;
    NSNotificationCenterQS::addObserver(&observer, "kNetworkReachabilityChangedNotification",
                                        [&](const Notification &note) { senders << note.object.data(); });
    QVERIFY(monitor->startNotifier());
    scheduler_->advance(3 * Reachability::PollIntervalMs);
    QVERIFY(senders.isEmpty());

    interfaces_->list = {Loopback, Lan};
    scheduler_->advance(Reachability::PollIntervalMs);
    QCOMPARE(senders, QList<QObject *>{monitor.get()});
    interfaces_->list = {Loopback, Lan, MobileData}; // still reachable the same way
    scheduler_->advance(3 * Reachability::PollIntervalMs);
    QCOMPARE(senders.size(), 1);

    monitor->stopNotifier();
    interfaces_->list = {Loopback};
    scheduler_->advance(3 * Reachability::PollIntervalMs);
    QCOMPARE(senders.size(), 1);
    QCOMPARE(scheduler_->pendingCount(), 0);
}

// With a local network, or mobile data when Wi-Fi is not required, the check passes. No alert is
// shown, no monitors are kept and no poll is scheduled.
void TestQSReachabilityChecker::connectedShowsNothing_data()
{
    QTest::addColumn<Interfaces>("list");
    QTest::addColumn<bool>("requireWifi");
    QTest::newRow("local network") << Interfaces{Lan} << false;
    QTest::newRow("local network, Wi-Fi required") << Interfaces{Lan} << true;
    QTest::newRow("mobile data") << Interfaces{MobileData} << false;
}

void TestQSReachabilityChecker::connectedShowsNothing()
{
    QFETCH(Interfaces, list);
    QFETCH(bool, requireWifi);
    interfaces_->list = list;
    RecordingAlertPresenter presenter;
    QSReachabilityChecker checker;
    checker.setRequireWifi(requireWifi);
    checker.checkWithTitle("No network", "Connect to your network");
    QVERIFY(presenter.alertShows.isEmpty());
    QVERIFY(!checker.warningAlert());
    QVERIFY(!checker.internetReach() && !checker.wifiReach());
    QCOMPARE(scheduler_->pendingCount(), 0);
}

// While the warning is up, the checker keeps both monitors polling, and unchanged polls leave the
// alert alone. The first poll that finds the network dismisses it animated with button index 0,
// then drops the monitors.
void TestQSReachabilityChecker::warningClosesItselfWhenTheNetworkComesBack()
{
    interfaces_->list = {Loopback};
    RecordingAlertPresenter presenter;
    QSReachabilityChecker checker;
    checker.checkWithTitle("No network", "Connect to your network");
    QCOMPARE(presenter.alertShows.size(), 1);
    QCOMPARE(presenter.alertShows.first().title, QString("No network"));
    QCOMPARE(presenter.alertShows.first().message, QString("Connect to your network"));
    QCOMPARE(presenter.alertShows.first().buttonTitles, QStringList{"Ok"});
    QCOMPARE(presenter.visibleAlert(), checker.warningAlert());
    QVERIFY(checker.internetReach() && checker.wifiReach());

    scheduler_->advance(5 * Reachability::PollIntervalMs);
    QVERIFY(presenter.visibleAlert());

    interfaces_->list = {Loopback, Lan};
    scheduler_->advance(Reachability::PollIntervalMs);
    QVERIFY(!presenter.visibleAlert());
    QCOMPARE(presenter.dismissals.size(), 1);
    QCOMPARE(presenter.dismissals.first().buttonIndex, 0);
    QVERIFY(presenter.dismissals.first().animated);
    QVERIFY(!checker.warningAlert());
    QVERIFY(!checker.internetReach() && !checker.wifiReach());
    QCOMPARE(scheduler_->pendingCount(), 0); // nothing polls any more
}

// With Wi-Fi required, mobile data going and coming back counts as status changes, but none of
// them satisfies the requirement, so the alert stays until a network appears.
void TestQSReachabilityChecker::requireWifiKeepsWarningOnMobileData()
{
    interfaces_->list = {Loopback, MobileData};
    RecordingAlertPresenter presenter;
    QSReachabilityChecker checker;
    checker.setRequireWifi(true);
    checker.checkWithTitle("No Wi-Fi", "Join the network of your computer");
    QVERIFY(checker.warningAlert());

    interfaces_->list = {Loopback}; // mobile data goes: a change, still not connected
    scheduler_->advance(Reachability::PollIntervalMs);
    interfaces_->list = {Loopback, MobileData};
    scheduler_->advance(Reachability::PollIntervalMs);
    QVERIFY(presenter.visibleAlert());
    QVERIFY(presenter.dismissals.isEmpty());

    interfaces_->list = {Loopback, MobileData, Lan};
    scheduler_->advance(Reachability::PollIntervalMs);
    QVERIFY(!presenter.visibleAlert());
    QVERIFY(!checker.warningAlert());
}

// Tapping Ok clears the checker's warning. The next check shows a second alert, and only that
// alert is dismissed when the network returns.
void TestQSReachabilityChecker::tappingOkDropsTheWarning()
{
    interfaces_->list = {};
    RecordingAlertPresenter presenter;
    QSReachabilityChecker checker;
    checker.checkWithTitle("No network", "Connect");
    QVERIFY(presenter.tapAlertButton("Ok"));
    QVERIFY(!checker.warningAlert());

    // A second check replaces nothing on screen; the network coming back closes the new warning.
    checker.checkWithTitle("Still no network", "Connect");
    QCOMPARE(presenter.alertShows.size(), 2);
    interfaces_->list = {Lan};
    scheduler_->advance(Reachability::PollIntervalMs);
    QVERIFY(!presenter.visibleAlert());
    QCOMPARE(presenter.dismissals.size(), 1);
}

// Destroying the checker cancels its polls, so the later change of interfaces closes nothing.
void TestQSReachabilityChecker::checkerGoneWhileWarningShown()
{
    interfaces_->list = {};
    RecordingAlertPresenter presenter;
    auto checker = std::make_unique<QSReachabilityChecker>();
    checker->checkWithTitle("No network", "Connect");
    checker.reset();
    QCOMPARE(scheduler_->pendingCount(), 0);
    interfaces_->list = {Lan};
    scheduler_->advance(Reachability::PollIntervalMs);
    // Nobody is left to close it; tapping it is harmless.
    QVERIFY(presenter.visibleAlert());
    QVERIFY(presenter.tapAlertButton("Ok"));
}

QTEST_GUILESS_MAIN(TestQSReachabilityChecker)
#include "tst_QSReachabilityChecker.moc"
