// Discovery against real avahi daemons: runs inside side B of the mDNS lab (tests/lab), while
// helpers are announced with avahi-publish on side A. Started through tests/lab/run-in-lab.sh.
#include "foundation/NSNotificationCenterQS.h"
#include "helperlink/BonjourService.h"
#include "helperlink/BonjourServiceFinder.h"
#include "helperlink/NetService.h"
#include "support/MdnsLab.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QTest>
#include <memory>

namespace {

// Ends with a dot as searchForServicesOfType takes it; avahi-publish gets the type without the dot
// through chopped(1).
const QString ServiceType = QString("_%1._tcp.").arg("qs-reelcast");
// Serves as the published port, the http TXT value and the port passed to the HTTP responder, so a
// probe URL built from the TXT value reaches the responder.
const QString HelperPort = QStringLiteral("54340");
// Upper bound for the QTRY waits on a service appearing or disappearing over real multicast.
constexpr int FindTimeoutMs = 20000;

// Whether this side's lab interface has IPv6 (it may be switched off on the machine).
bool hasIPv6()
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        // Any non-loopback interface with an IPv6 address counts, and the first one found ends the
        // search.
        if (interface.flags() & QNetworkInterface::IsLoopBack)
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv6Protocol)
                return true;
        }
    }
    return false;
}

// Keeps the finder's order, so comparisons against this list also check sorting.
QStringList names(const BonjourServiceFinder &finder)
{
    QStringList list;
    for (const auto &service : finder.services())
        list.append(service->name());
    return list;
}

} // namespace

class TestBonjourLab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void publishedHelperIsFoundWithItsValuesAndAddresses();
    void probeConfirmsTheAnsweringAddress();
    void twoHelpersSortNaturally();
    void unpublishedHelperDisappears();
    void daemonRestartIsFollowed();

private:
    MdnsLab lab_;
    QString addressA_;
    QString addressA2_;
    // One finder browses for the whole run; Qt Test calls the slots in declared order, and each
    // test builds on what the earlier ones left: Helper 10 published, then probed, Helper 9 added,
    // Helper 10 withdrawn, the daemon restarted.
    std::unique_ptr<BonjourServiceFinder> finder_;
    std::unique_ptr<QProcess> responder_;
    std::unique_ptr<QProcess> helper10_;
    std::unique_ptr<QProcess> helper9_;
    // Key under which the three counting observers are registered and later removed together.
    QObject observer_;
    // These counters take posts from any sender.
    int foundPosts_ = 0;
    int resolvedPosts_ = 0;
    int hostChangedPosts_ = 0;
};

void TestBonjourLab::initTestCase()
{
    // A non-empty reason skips every test in the class, since QSKIP in initTestCase ends the whole
    // run.
    const QString unavailable = lab_.unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    addressA_ = qEnvironmentVariable("REELCAST_LAB_ADDR_A");
    addressA2_ = qEnvironmentVariable("REELCAST_LAB_ADDR_A2");
    // Both of side A's addresses and its host name must come from the environment; later checks
    // compare against them.
    QVERIFY(!addressA_.isEmpty() && !addressA2_.isEmpty());
    QVERIFY(!qEnvironmentVariable("REELCAST_LAB_HOST_A").isEmpty());

    NSNotificationCenterQS::addObserver(&observer_, BonjourServiceFinder::ServiceFoundNotification,
                                        [this](const Notification &) { ++foundPosts_; });
    NSNotificationCenterQS::addObserver(&observer_, BonjourService::ServiceResolvedNotification,
                                        [this](const Notification &) { ++resolvedPosts_; });
    NSNotificationCenterQS::addObserver(&observer_, BonjourService::HostChangedNotification,
                                        [this](const Notification &) { ++hostChangedPosts_; });

    // The helper's HTTP side listens on A's first address only: its second address answers nothing.
    responder_ = lab_.startOnSideA({"python3", QDir(lab_.dir()).filePath("http-responder.py"), addressA_, HelperPort},
                                   "ready");
    QVERIFY(responder_);

    finder_ = std::make_unique<BonjourServiceFinder>();
    // Set before searching so found services get resolved without the tests asking.
    finder_->setResolveServices(true);
    QVERIFY2(finder_->searchForServicesOfType(ServiceType, "local"), qPrintable(finder_->error()));
    // A search can report success with an error set, as when the daemon is away, so an empty error
    // is checked separately.
    QVERIFY2(finder_->error().isEmpty(), qPrintable(finder_->error()));
}

void TestBonjourLab::cleanupTestCase()
{
    // The finder goes first, then the publishers and the responder, then the observer
    // registrations whose lambdas capture this.
    finder_.reset();
    MdnsLab::stop(helper9_);
    MdnsLab::stop(helper10_);
    MdnsLab::stop(responder_);
    NSNotificationCenterQS::removeObserver(&observer_);
}

void TestBonjourLab::publishedHelperIsFoundWithItsValuesAndAddresses()
{
    // Nothing is listed before the first helper is published.
    QVERIFY(finder_->services().isEmpty());
    helper10_ = lab_.startOnSideA({"avahi-publish", "-s", "Lab Helper 10", ServiceType.chopped(1), HelperPort,
                                   "http=" + HelperPort, "version=5", "helperVersion=3.1.4 (lab)", "platform=Linux lab",
                                   "publicMode=1"},
                                  "Established");
    QVERIFY(helper10_);

    QTRY_COMPARE_WITH_TIMEOUT(names(*finder_), QStringList{"Lab Helper 10"}, FindTimeoutMs);
    // At least one, since found posts can come more than once for one appearance.
    QVERIFY(foundPosts_ >= 1);
    const std::shared_ptr<BonjourService> service = finder_->services().first();
    QTRY_COMPARE_WITH_TIMEOUT(service->status(), int(BonjourService::StatusResolved), 15000);
    // Exactly one resolve post for the one service.
    QCOMPARE(resolvedPosts_, 1);

    QCOMPARE(service->txtRecordStringForKey("http"), HelperPort);
    QCOMPARE(service->txtRecordStringForKey("version"), QString("5"));
    QCOMPARE(service->txtRecordStringForKey("helperVersion"), QString("3.1.4 (lab)"));
    QCOMPARE(service->txtRecordStringForKey("platform"), QString("Linux lab"));
    QCOMPARE(service->txtRecordStringForKey("publicMode"), QString("1"));
    // The SRV port matches the 54340 given to avahi-publish.
    QCOMPARE(service->service()->port(), HelperPort.toInt());
    QCOMPARE(service->service()->hostName(), qEnvironmentVariable("REELCAST_LAB_HOST_A"));

    // Both of A's addresses come from its A records, though the resolver names only one.
    QStringList expected{addressA_, addressA2_};
    // Sorted case-insensitively to match the order ipV4Addresses gives.
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(service->ipV4Addresses(), expected);
    // Which of the two the resolver names is not fixed, so only membership is checked.
    QVERIFY(expected.contains(service->ipV4Address()));

    // avahi reports the helper once per protocol on B's veth end: one listed service all the same.
    const int protocols = hasIPv6() ? 2 : 1;
    // Polled because the report for the second protocol may arrive after the first.
    QTRY_COMPARE_WITH_TIMEOUT(service->service()->instances().size(), protocols, 15000);
    QCOMPARE(finder_->services().size(), 1);
}

void TestBonjourLab::probeConfirmsTheAnsweringAddress()
{
    QCOMPARE(finder_->services().size(), 1);
    const std::shared_ptr<BonjourService> service = finder_->services().first();
    // Nothing is confirmed before a probe.
    QVERIFY(service->confirmedIp().isNull());

    // %@ in the URL is replaced by each address; only addressA_ has a responder, so only it can
    // answer with the required text.
    service->testAllAddressesWithUrl("http://%@:" + service->txtRecordStringForKey("http") + "/t",
                                     "This is the Reelcast");
    // One HostChanged post marks the confirmation.
    QTRY_COMPARE_WITH_TIMEOUT(hostChangedPosts_, 1, 15000);
    QCOMPARE(service->confirmedIp(), addressA_);
    // Once an address is confirmed, ipV4Address returns it.
    QCOMPARE(service->ipV4Address(), addressA_);

    // The confirmed address really answers as the helper does.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl("http://" + service->ipV4Address() + ":" + HelperPort + "/t"));
    // The transfer timeout keeps a hung request from outlasting the 15 s wait below.
    request.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 15000);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QVERIFY(reply->readAll().contains("This is the Reelcast"));
}

void TestBonjourLab::twoHelpersSortNaturally()
{
    helper9_ = lab_.startOnSideA({"avahi-publish", "-s", "Lab Helper 9", ServiceType.chopped(1), HelperPort,
                                  "http=" + HelperPort, "version=5"},
                                 "Established");
    QVERIFY(helper9_);
    // Natural order puts 9 before 10, where a plain string comparison would put Lab Helper 10
    // first.
    QTRY_COMPARE_WITH_TIMEOUT(names(*finder_), (QStringList{"Lab Helper 9", "Lab Helper 10"}), FindTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(finder_->serviceByName("Lab Helper 9")->status(), int(BonjourService::StatusResolved),
                              15000);
    // Helper 9 was published without a platform entry, so the read gives a null string.
    QVERIFY(finder_->serviceByName("Lab Helper 9")->txtRecordStringForKey("platform").isNull());
}

void TestBonjourLab::unpublishedHelperDisappears()
{
    // Held here so its data can still be read after the finder drops it.
    const std::shared_ptr<BonjourService> kept = finder_->serviceByName("Lab Helper 10");
    QVERIFY(kept);
    const int postsBefore = foundPosts_;
    // Stopping the avahi-publish process withdraws the announcement.
    MdnsLab::stop(helper10_);
    QTRY_COMPARE_WITH_TIMEOUT(names(*finder_), QStringList{"Lab Helper 9"}, FindTimeoutMs);
    // The removal also posts the found notification.
    QVERIFY(foundPosts_ > postsBefore);
    // Whoever still holds the service keeps what it knew.
    QCOMPARE(kept->confirmedIp(), addressA_);
    QCOMPARE(kept->txtRecordStringForKey("version"), QString("5"));
}

void TestBonjourLab::daemonRestartIsFollowed()
{
    QCOMPARE(names(*finder_), QStringList{"Lab Helper 9"});
    // Stops side B's avahi daemon, the one this process talks to.
    QVERIFY(lab_.runScript("mdns-lab-avahi.sh", {"stop", "b"}));
    // The list empties once the daemon is gone.
    QTRY_VERIFY_WITH_TIMEOUT(finder_->services().isEmpty(), FindTimeoutMs);
    QVERIFY(!finder_->error().isEmpty());
    // The finder keeps browsing and waits for the daemon, with the error set meanwhile.
    QVERIFY(finder_->isBrowsing());

    QVERIFY(lab_.runScript("mdns-lab-avahi.sh", {"start", "b"}));
    QTRY_COMPARE_WITH_TIMEOUT(names(*finder_), QStringList{"Lab Helper 9"}, FindTimeoutMs);
    // The error clears once the search runs again.
    QVERIFY(finder_->error().isEmpty());
    // The service found again is resolved anew.
    QTRY_COMPARE_WITH_TIMEOUT(finder_->services().first()->status(), int(BonjourService::StatusResolved), 15000);
}

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestBonjourLab)
#include "tst_BonjourLab.moc"
