/*
 * Tests how a local-network IPv4 address is picked from a list of interface entries, and how the
 * list the process installs is read. The table rows feed lists built with entry() into
 * localNetworkIPv4 and compare the result with an expected address string. An empty string there
 * stands for a null address. A FakeNetworkInterfaces object becomes current() while it lives, so
 * the overload without arguments reads its list. The last test checks the system list against
 * QNetworkInterface entry by entry.
 */
#include "platform/NetworkInterfaces.h"
#include "support/FakeNetworkInterfaces.h"

#include <QNetworkInterface>
#include <QTest>

namespace {
// Builds an entry from its flags and parses each address string with QHostAddress, keeping the
// given order; the "last IPv4" row depends on that order.
NetworkInterfaceEntry entry(const QString &name, bool up, bool running, bool loopback, const QStringList &addresses)
{
    NetworkInterfaceEntry e{name, up, running, loopback, {}};
    for (const QString &address : addresses)
        e.addresses << QHostAddress(address);
    return e;
}
} // namespace

class TestNetworkInterfaces : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void localNetworkIPv4_data();
    void localNetworkIPv4();
    void readsTheInstalledList();
    void systemListMirrorsQNetworkInterface();
};

void TestNetworkInterfaces::localNetworkIPv4_data()
{
    QTest::addColumn<QList<NetworkInterfaceEntry>>("interfaces");
    QTest::addColumn<QString>("expected");
    // A loopback interface holding both an IPv4 and an IPv6 loopback address.
    const auto lo = entry("lo", true, true, true, {"127.0.0.1", "::1"});
    QTest::newRow("none") << QList<NetworkInterfaceEntry>{} << QString();
    QTest::newRow("loopback only") << QList<NetworkInterfaceEntry>{lo} << QString();
    // Both eth0 and wlan0 qualify, so the one earlier in the list wins: 192.168.1.20.
    QTest::newRow("first usable after loopback")
        << QList<NetworkInterfaceEntry>{lo, entry("eth0", true, true, false, {"192.168.1.20"}),
                                        entry("wlan0", true, true, false, {"10.0.0.5"})}
        << "192.168.1.20";
    QTest::newRow("down, not running and IPv6-only skipped")
        << QList<NetworkInterfaceEntry>{entry("eth0", false, false, false, {"192.168.1.20"}),
                                        entry("docker0", true, false, false, {"172.17.0.1"}),
                                        entry("eth1", true, true, false, {"fe80::1", "2001:db8::5"}),
                                        entry("wlan0", true, true, false, {"10.0.0.5"})}
        << "10.0.0.5";
    // Within one interface the later IPv4 wins: .20 is replaced by .21, and the IPv6 address
    // between them is passed over.
    QTest::newRow("last IPv4 of the interface")
        << QList<NetworkInterfaceEntry>{entry("eth0", true, true, false, {"192.168.1.20", "fe80::1", "192.168.1.21"})}
        << "192.168.1.21";
    QTest::newRow("a loopback address on an ordinary interface is no LAN address")
        << QList<NetworkInterfaceEntry>{entry("dummy0", true, true, false, {"127.0.0.2"}),
                                        entry("eth0", true, true, false, {"192.168.1.20"})}
        << "192.168.1.20";
}

void TestNetworkInterfaces::localNetworkIPv4()
{
    QFETCH(QList<NetworkInterfaceEntry>, interfaces);
    QFETCH(QString, expected);
    const QHostAddress address = NetworkInterfaces::localNetworkIPv4(interfaces);
    // The result is null exactly when no address is expected; the string is compared only when one
    // is.
    QCOMPARE(address.isNull(), expected.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(address.toString(), expected);
}

void TestNetworkInterfaces::readsTheInstalledList()
{
    // While the fake lives it is the current source, as the next comparison of addresses shows.
    FakeNetworkInterfaces fake;
    fake.list = {entry("eth0", true, true, false, {"192.168.7.7"})};
    QCOMPARE(&NetworkInterfaces::current(), &fake);
    QCOMPARE(NetworkInterfaces::localNetworkIPv4().toString(), QString("192.168.7.7"));
}

void TestNetworkInterfaces::systemListMirrorsQNetworkInterface()
{
    // Entries are compared index by index, so the system list must keep QNetworkInterface's count
    // and order.
    const QList<NetworkInterfaceEntry> list = NetworkInterfaces::current().interfaces();
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    QCOMPARE(list.size(), all.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        QCOMPARE(list[i].name, all[i].name());
        QCOMPARE(list[i].loopback, all[i].flags().testFlag(QNetworkInterface::IsLoopBack));
        QCOMPARE(list[i].pointToPoint, all[i].flags().testFlag(QNetworkInterface::IsPointToPoint));
        // Only the number of addresses is compared here, not their values.
        QCOMPARE(list[i].addresses.size(), all[i].addressEntries().size());
    }
    // Never the loopback, whatever the machine has.
    QVERIFY(!NetworkInterfaces::localNetworkIPv4().isLoopback());
}

QTEST_GUILESS_MAIN(TestNetworkInterfaces)
#include "tst_NetworkInterfaces.moc"
