/*
 * Checks BonjourServiceFinder and BonjourService without a real daemon. The finder gets a factory
 * that makes FakeBrowser objects; the test feeds them found, removed and all-removed instance
 * events, and FakeNetService lets it complete or fail resolution by hand. Timing runs on a
 * FakeClock and FakeScheduler rebuilt per test: scheduler_->advance(0) stands for one turn of the
 * event loop in which batched finder work runs, and larger advances drive resolve timeouts.
 * Address probes use real LocalHttpServer instances on loopback addresses and QTRY waits, while
 * the 10 s reprobe rule is measured on the fake clock. The last two tests use a
 * default-constructed finder against the bus address set in initTestCase.
 */
#include "foundation/NSNotificationCenterQS.h"
#include "helperlink/AvahiNetServiceBrowser.h"
#include "helperlink/BonjourService.h"
#include "helperlink/BonjourServiceFinder.h"
#include "helperlink/NSNetServiceQS.h"
#include "helperlink/NetService.h"
#include "helperlink/NetServiceBrowser.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

namespace {

// A network service the test resolves by hand.
class FakeNetService final : public NetService
{
public:
    using NetService::NetService;

    // Counts calls instead of resolving, so the test decides when and how resolution ends.
    void resolve() override { ++resolveCalls; }
    void stop() override { ++stopCalls; }

    // Stores the resolved values, then reports success the way a backend's answer would; host and
    // port have defaults.
    void completeResolve(const QByteArray &txt, const QList<QHostAddress> &addresses,
                         const QString &host = QStringLiteral("helper.local"), int port = 54340)
    {
        setResolvedValues(host, port, txt, addresses);
        reportResolved();
    }
    // Stores values without reporting, so a service built by makeService has data while its status
    // stays new.
    void setValues(const QByteArray &txt, const QList<QHostAddress> &addresses)
    {
        setResolvedValues(QStringLiteral("helper.local"), 54340, txt, addresses);
    }
    // Reports failure with the given text.
    void failResolve(const QString &error) { reportNotResolved(error); }

    int resolveCalls = 0;
    int stopCalls = 0;
};

// A browser fed by the test with the instance events a backend would report.
class FakeBrowser final : public NetServiceBrowser
{
public:
    // Records what was asked; a non-empty failWith makes the search fail with that text and return
    // false, otherwise it reports that searching began and returns true.
    bool searchForServicesOfType(const QString &type, const QString &domain) override
    {
        searchedType = type;
        searchedDomain = domain;
        if (!failWith.isEmpty()) {
            reportDidNotSearch(failWith);
            return false;
        }
        reportWillSearch();
        return true;
    }

    // Interface 2 and protocol 0 unless given; type and domain are fixed values.
    void found(const QString &name, int interfaceIndex = 2, int protocol = 0)
    {
        instanceFound(name, interfaceIndex, protocol, QStringLiteral("_qs-reelcast._tcp"), QStringLiteral("local"));
    }
    void removed(const QString &name, int interfaceIndex = 2, int protocol = 0)
    {
        instanceRemoved(name, interfaceIndex, protocol);
    }
    using NetServiceBrowser::allInstancesRemoved;
    using NetServiceBrowser::reportDidNotSearch;
    using NetServiceBrowser::reportWillSearch;

    QString searchedType;
    QString searchedDomain;
    QString failWith;

protected:
    // Services made through this browser are FakeNetService objects, which is what lets fake()
    // static_cast them.
    std::shared_ptr<NetService> makeService(const QString &name, const QString &type, const QString &domain) override
    {
        return std::make_shared<FakeNetService>(name, type, domain);
    }
};

// Builds TXT record wire data: each entry is preceded by one length byte, so an entry can hold at
// most 255 bytes; the longest-entry row uses 9 + 246 = 255.
QByteArray txt(std::initializer_list<QByteArray> entries)
{
    QByteArray data;
    for (const QByteArray &entry : entries) {
        data.append(char(entry.size()));
        data.append(entry);
    }
    return data;
}

// Keeps the finder's order so comparisons also check sorting.
QStringList names(const BonjourServiceFinder &finder)
{
    QStringList list;
    for (const auto &service : finder.services())
        list.append(service->name());
    return list;
}

// Counts the notifications of one name.
class NotificationCounter
{
public:
    explicit NotificationCounter(const QString &name)
    {
        // Registered on observer_, so the destructor removes exactly this counter's observation.
        NSNotificationCenterQS::addObserver(&observer_, name, [this](const Notification &n) {
            ++count;
            // The posting object, compared later against the finder or service expected to post.
            lastSender = n.object.data();
        });
    }
    // Removing the observation leaves no callback pointing at a counter that lived on the stack.
    ~NotificationCounter() { NSNotificationCenterQS::removeObserver(&observer_); }
    int count = 0;
    QObject *lastSender = nullptr;

private:
    QObject observer_;
};

// The shared loopback server on one address, answering every request with one reply.
std::unique_ptr<LocalHttpServer> probeResponder(const QString &address, quint16 port, int status,
                                                const QByteArray &body)
{
    // Port 0 lets the system choose one; later responders pass the first one's port, so a single
    // URL format reaches each loopback address.
    auto server = std::make_unique<LocalHttpServer>(QHostAddress(address), port);
    server->setReply({status, body, "Content-Type: text/plain\r\n"});
    return server;
}

// The text a probe response body must contain, with case, for an address to be confirmed.
const QString Reelcast = QStringLiteral("This is the Reelcast");

} // namespace

class TestBonjourServiceFinder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void namesSortNaturally_data();
    void namesSortNaturally();
    void instancesFoldIntoOneNamePerService_data();
    void instancesFoldIntoOneNamePerService();
    void batchOfFindsPostsOnceAndRemovalPostsTwice();
    void sameNameOnTwoInterfacesKeepsTheFirstService();
    void daemonLossRemovesEveryService();
    void searchStoresTypeAndRescanPosts();
    void backgroundEmptiesSilentlyAndActiveSearchesAgain();
    void finderReportsWhenSearchingIsImpossible();
    void serviceByNameAndFirstResolved();

    void txtRecordParsing_data();
    void txtRecordParsing();
    void txtRecordWireRoundTrip();
    void resolveTimesOutOnTheScheduler();
    void resolveSucceedsOnceAndPosts();
    void resolveFailureAndFinderResolvesNewServices();
    void addressesAreIPv4UniqueAndSorted();

    void probeConfirmsTheAnsweringAddress();
    void probeWithOtherCaseOrWrongBodyConfirmsNothing();
    void probeFirstMatchWins();
    void probeWithOneOrNoAddressAsksNobody();

    void withoutBusTheFinderFailsCleanly();
    void withoutDaemonTheFinderWaits();

private:
    BonjourServiceFinder *makeFinder();
    std::shared_ptr<BonjourService> makeService(const QString &name, const QList<QHostAddress> &addresses = {},
                                                const QByteArray &txtData = {});
    FakeNetService *fake(const std::shared_ptr<BonjourService> &service)
    {
        // Valid for services whose NetService is a FakeNetService, which holds for those made by
        // makeService and by FakeBrowser.
        return static_cast<FakeNetService *>(service->service().get());
    }

    // Optional so init can build a fresh clock and scheduler per test and cleanup can drop them.
    std::optional<FakeClock> clock_;
    std::optional<FakeScheduler> scheduler_;
    std::unique_ptr<BonjourServiceFinder> finder_;
    QList<FakeBrowser *> browsers_; // every browser the finder made, newest last (owned by the finder)
    // Holds the socket path named as the system bus address in initTestCase.
    std::optional<QTemporaryDir> busDir_;
};

void TestBonjourServiceFinder::initTestCase()
{
    // The process reads the system bus address once: point it at a private socket that only
    // exists while a test runs its own bus there.
    busDir_.emplace();
    QVERIFY(busDir_->isValid());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + busDir_->filePath("bus").toUtf8());
}

void TestBonjourServiceFinder::init()
{
    clock_.emplace();
    scheduler_.emplace(*clock_);
    // The previous test's pointers point into a finder that cleanup destroyed.
    browsers_.clear();
}

void TestBonjourServiceFinder::cleanup()
{
    // Torn down in reverse order of building: the finder before the scheduler that runs its
    // deferred work, the scheduler before the clock it reads.
    finder_.reset();
    scheduler_.reset();
    clock_.reset();
}

BonjourServiceFinder *TestBonjourServiceFinder::makeFinder()
{
    // The factory runs when the finder starts a search, including after rescan or becoming active,
    // and records the browser so the test can feed it events.
    finder_ = std::make_unique<BonjourServiceFinder>([this] {
        auto browser = std::make_unique<FakeBrowser>();
        browsers_.append(browser.get());
        return browser;
    });
    return finder_.get();
}

std::shared_ptr<BonjourService> TestBonjourServiceFinder::makeService(const QString &name,
                                                                      const QList<QHostAddress> &addresses,
                                                                      const QByteArray &txtData)
{
    // Made outside any finder; setValues gives it TXT data and addresses without a resolve, so its
    // status stays new.
    auto net = std::make_shared<FakeNetService>(name, QStringLiteral("_qs-reelcast._tcp"), QStringLiteral("local"));
    net->setValues(txtData, addresses);
    return std::make_shared<BonjourService>(net);
}

void TestBonjourServiceFinder::namesSortNaturally_data()
{
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("sorted");
    // Digit runs compare by value and case is ignored: Beta 9 comes before Beta 10, and alpha
    // before Beta.
    QTest::newRow("numbers as numbers, case ignored")
        << QStringList{"Zed", "alpha", "Beta 10", "Beta 9"} << QStringList{"alpha", "Beta 9", "Beta 10", "Zed"};
    QTest::newRow("longer digit runs") << QStringList{"Helper 100", "Helper 20", "Helper 3"}
                                       << QStringList{"Helper 3", "Helper 20", "Helper 100"};
    QTest::newRow("digits inside names") << QStringList{"mac2-10", "mac2-9", "mac10-1"}
                                         << QStringList{"mac2-9", "mac2-10", "mac10-1"};
    QTest::newRow("upper and lower case interleave") << QStringList{"b", "C", "a", "B2"}
                                                     << QStringList{"a", "b", "B2", "C"};
    QTest::newRow("accents sort with their letter") << QStringList{"Zoë", "Émile", "Eve", "Ada"}
                                                    << QStringList{"Ada", "Émile", "Eve", "Zoë"};
}

void TestBonjourServiceFinder::namesSortNaturally()
{
    QFETCH(QStringList, found);
    QFETCH(QStringList, sorted);
    BonjourServiceFinder *finder = makeFinder();
    QVERIFY(finder->searchForServicesOfType("_qs-reelcast._tcp.", "local"));
    for (const QString &name : found)
        browsers_.last()->found(name);
    // One zero-length advance stands for one turn of the event loop, in which the finder takes in
    // the batch of finds.
    scheduler_->advance(0);
    QCOMPARE(names(*finder), sorted);
    // compareNames must give -1 and 1 for each neighbouring pair, both ways round.
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
        QCOMPARE(BonjourService::compareNames(sorted[i], sorted[i + 1]), -1);
        QCOMPARE(BonjourService::compareNames(sorted[i + 1], sorted[i]), 1);
    }
}

// Events: "+Name/interface/protocol" found, "-Name/interface/protocol" removed, "!" daemon gone.
void TestBonjourServiceFinder::instancesFoldIntoOneNamePerService_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("listed");
    // An instance is keyed by name, interface and protocol; a name stays listed while any instance
    // of it remains.
    QTest::newRow("IPv4 and IPv6 instances are one service") << QStringList{"+A/2/0", "+A/2/1"} << QStringList{"A"};
    QTest::newRow("stays while one instance remains") << QStringList{"+A/2/0", "+A/2/1", "-A/2/0"}
                                                      << QStringList{"A"};
    QTest::newRow("goes with its last instance") << QStringList{"+A/2/0", "+A/2/1", "-A/2/1", "-A/2/0"}
                                                 << QStringList{};
    QTest::newRow("other interfaces count too") << QStringList{"+A/2/0", "+A/3/0", "-A/2/0"} << QStringList{"A"};
    // The second +A/2/0 is the same instance, so the single removal takes A away.
    QTest::newRow("repeated instance counts once") << QStringList{"+A/2/0", "+A/2/0", "-A/2/0"} << QStringList{};
    // Removals for an instance never found, on another interface or under another name, change
    // nothing.
    QTest::newRow("removal of an unknown instance is ignored") << QStringList{"+A/2/0", "-A/3/0", "-B/2/0"}
                                                               << QStringList{"A"};
    QTest::newRow("names are separate") << QStringList{"+A/2/0", "+B/2/0", "-A/2/0"} << QStringList{"B"};
    QTest::newRow("comes back after going") << QStringList{"+A/2/0", "-A/2/0", "+A/2/1"} << QStringList{"A"};
    QTest::newRow("daemon gone drops all") << QStringList{"+A/2/0", "+B/2/1", "!"} << QStringList{};
}

void TestBonjourServiceFinder::instancesFoldIntoOneNamePerService()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, listed);
    BonjourServiceFinder *finder = makeFinder();
    QVERIFY(finder->searchForServicesOfType("_qs-reelcast._tcp.", "local"));
    FakeBrowser *browser = browsers_.last();
    for (const QString &event : events) {
        if (event == "!") {
            browser->allInstancesRemoved();
        } else {
            // "+A/2/1" splits into name A, interface 2 and protocol 1.
            const QStringList parts = event.mid(1).split('/');
            if (event.startsWith('+'))
                browser->found(parts[0], parts[1].toInt(), parts[2].toInt());
            else
                browser->removed(parts[0], parts[1].toInt(), parts[2].toInt());
        }
        // Each event in its own pass of the event loop, as the daemon's reports come.
        scheduler_->advance(0);
    }
    QCOMPARE(names(*finder), listed);
    // The browser's own name list must agree with the finder's.
    QCOMPARE(browser->serviceNames(), listed);
}

void TestBonjourServiceFinder::batchOfFindsPostsOnceAndRemovalPostsTwice()
{
    BonjourServiceFinder *finder = makeFinder();
    NotificationCounter found(BonjourServiceFinder::ServiceFoundNotification);
    QVERIFY(finder->searchForServicesOfType("_qs-reelcast._tcp.", "local"));
    FakeBrowser *browser = browsers_.last();

    browser->found("Zed");
    browser->found("alpha");
    browser->found("Beta 10");
    QCOMPARE(found.count, 0); // not before the event loop turns
    scheduler_->advance(0);
    // The three finds posted once together, from the finder, and the list comes out sorted.
    QCOMPARE(found.count, 1);
    QCOMPARE(found.lastSender, finder);
    QCOMPARE(names(*finder), (QStringList{"alpha", "Beta 10", "Zed"}));

    browser->found("Beta 9");
    scheduler_->advance(0);
    QCOMPARE(found.count, 2);
    QCOMPARE(names(*finder), (QStringList{"alpha", "Beta 9", "Beta 10", "Zed"}));

    // A removal posts at once and once more when no more are coming.
    browser->removed("alpha");
    scheduler_->advance(0);
    // From 2 to 4: one post for the removal itself and one for the end of the batch.
    QCOMPARE(found.count, 4);
    QCOMPARE(names(*finder), (QStringList{"Beta 9", "Beta 10", "Zed"}));

    // Two removals in one batch: one post each, then one for the end of the batch.
    browser->removed("Zed");
    browser->removed("Beta 9");
    scheduler_->advance(0);
    QCOMPARE(found.count, 7);
    QCOMPARE(names(*finder), QStringList{"Beta 10"});
}

void TestBonjourServiceFinder::sameNameOnTwoInterfacesKeepsTheFirstService()
{
    BonjourServiceFinder *finder = makeFinder();
    QVERIFY(finder->searchForServicesOfType("_qs-reelcast._tcp.", "local"));
    FakeBrowser *browser = browsers_.last();
    browser->found("Helper", 2, 0);
    scheduler_->advance(0);
    QCOMPARE(finder->services().size(), 1);
    const std::shared_ptr<BonjourService> first = finder->services().first();
    // The same name on interface 3, with both protocols, adds instances to the existing service
    // instead of listing a second one.
    browser->found("Helper", 3, 0);
    browser->found("Helper", 3, 1);
    scheduler_->advance(0);
    QCOMPARE(finder->services().size(), 1);
    QCOMPARE(finder->services().first(), first);
    // One instance on interface 2 plus two on interface 3.
    QCOMPARE(first->service()->instances().size(), 3);
}

void TestBonjourServiceFinder::daemonLossRemovesEveryService()
{
    BonjourServiceFinder *finder = makeFinder();
    QVERIFY(finder->searchForServicesOfType("_qs-reelcast._tcp.", "local"));
    FakeBrowser *browser = browsers_.last();
    browser->found("A");
    browser->found("B");
    scheduler_->advance(0);
    QCOMPARE(finder->services().size(), 2);

    browser->allInstancesRemoved();
    // The error shows at once while the finder stays browsing, waiting for the daemon.
    browser->reportDidNotSearch("Daemon connection failed");
    QCOMPARE(finder->error(), QString("Daemon connection failed"));
    QVERIFY(finder->isBrowsing());
    // The services go only when the batch runs.
    scheduler_->advance(0);
    QVERIFY(finder->services().isEmpty());

    // The daemon is back: searching again clears the error and the services come back.
    browser->reportWillSearch();
    QVERIFY(finder->error().isEmpty());
    browser->found("A");
    scheduler_->advance(0);
    QCOMPARE(names(*finder), QStringList{"A"});
}

void TestBonjourServiceFinder::searchStoresTypeAndRescanPosts()
{
    BonjourServiceFinder *finder = makeFinder();
    NotificationCounter found(BonjourServiceFinder::ServiceFoundNotification);
    // asprintf builds the same text as the literal; the finder keeps the type as given, trailing
    // dot included.
    const QString type = QString::asprintf("_%s._tcp.", "qs-reelcast");
    QVERIFY(finder->searchForServicesOfType(type, "local"));
    QCOMPARE(finder->type(), QString("_qs-reelcast._tcp."));
    QCOMPARE(finder->domain(), QString("local"));
    QCOMPARE(browsers_.last()->searchedType, QString("_qs-reelcast._tcp."));
    QCOMPARE(browsers_.last()->searchedDomain, QString("local"));
    browsers_.last()->found("A");
    scheduler_->advance(0);
    QCOMPARE(found.count, 1);

    finder->stopScanning();
    QVERIFY(!finder->isBrowsing());
    QCOMPARE(names(*finder), QStringList{"A"}); // the list stays

    // A rescan makes a fresh browser with the stored type, empties the list and posts a found
    // notification, raising the count to 2.
    finder->rescan();
    QVERIFY(finder->isBrowsing());
    QCOMPARE(browsers_.size(), 2);
    QCOMPARE(browsers_.last()->searchedType, QString("_qs-reelcast._tcp."));
    QVERIFY(finder->services().isEmpty());
    QCOMPARE(found.count, 2);
}

void TestBonjourServiceFinder::backgroundEmptiesSilentlyAndActiveSearchesAgain()
{
    BonjourServiceFinder *finder = makeFinder();
    NotificationCounter found(BonjourServiceFinder::ServiceFoundNotification);
    // Becoming active before any search starts nothing.
    NSNotificationCenterQS::postNotificationName(BonjourServiceFinder::ApplicationDidBecomeActiveNotification, nullptr);
    QCOMPARE(browsers_.size(), 0);

    QVERIFY(finder->searchForServicesOfType("_qs-reelcast._tcp.", "local"));
    browsers_.last()->found("A");
    scheduler_->advance(0);
    QCOMPARE(found.count, 1);

    QObject anySender;
    // Any sender counts; entering the background empties the list and stops browsing at once, and
    // no found notification follows even after the event loop turns.
    NSNotificationCenterQS::postNotificationName(BonjourServiceFinder::ApplicationDidEnterBackgroundNotification,
                                                 &anySender);
    QVERIFY(finder->services().isEmpty());
    QVERIFY(!finder->isBrowsing());
    scheduler_->advance(0);
    QCOMPARE(found.count, 1);

    // Becoming active again searches with the stored type through a second browser.
    NSNotificationCenterQS::postNotificationName(BonjourServiceFinder::ApplicationDidBecomeActiveNotification, nullptr);
    QVERIFY(finder->isBrowsing());
    QCOMPARE(browsers_.size(), 2);
    QCOMPARE(browsers_.last()->searchedType, QString("_qs-reelcast._tcp."));
    browsers_.last()->found("A");
    scheduler_->advance(0);
    QCOMPARE(names(*finder), QStringList{"A"});

    // Active again while browsing: nothing new.
    NSNotificationCenterQS::postNotificationName(BonjourServiceFinder::ApplicationDidBecomeActiveNotification, nullptr);
    QCOMPARE(browsers_.size(), 2);

    // A dropped finder no longer follows the life cycle.
    finder_.reset();
    // After the finder is destroyed, this post makes no third browser.
    NSNotificationCenterQS::postNotificationName(BonjourServiceFinder::ApplicationDidBecomeActiveNotification, nullptr);
    QCOMPARE(browsers_.size(), 2);
}

void TestBonjourServiceFinder::finderReportsWhenSearchingIsImpossible()
{
    finder_ = std::make_unique<BonjourServiceFinder>([] {
        auto browser = std::make_unique<FakeBrowser>();
        // Every browser this factory makes fails its search with "no bus".
        browser->failWith = "no bus";
        return browser;
    });
    LogCapture log;
    QVERIFY(!finder_->searchForServicesOfType("_qs-reelcast._tcp.", "local"));
    QVERIFY(!finder_->isBrowsing());
    QCOMPARE(finder_->error(), QString("no bus"));
    // The error also reaches the log.
    QVERIFY(log.contains("no bus"));
    QVERIFY(finder_->services().isEmpty());
}

void TestBonjourServiceFinder::serviceByNameAndFirstResolved()
{
    BonjourServiceFinder *finder = makeFinder();
    finder->setResolveServices(true);
    QVERIFY(finder->searchForServicesOfType("_qs-reelcast._tcp.", "local"));
    browsers_.last()->found("A");
    browsers_.last()->found("B");
    scheduler_->advance(0);
    QVERIFY(!finder->serviceByName("C"));
    // A and B are both resolving with no answer yet, so there is no resolved service.
    QVERIFY(!finder->firstResolvedService());
    const std::shared_ptr<BonjourService> b = finder->serviceByName("B");
    QVERIFY(b);
    QCOMPARE(b->name(), QString("B"));
    fake(b)->completeResolve({}, {QHostAddress("10.0.0.5")});
    // B is returned although A lists before it, because B is the one resolved.
    QCOMPARE(finder->firstResolvedService(), b);
}

void TestBonjourServiceFinder::txtRecordParsing_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // "<nil>" for none
    QTest::addColumn<int>("keyCount");

    const QByteArray helper = txt({"http=54340", "version=5", "helperVersion=3.2 (beta)", "platform=Linux x86_64",
                                   "publicMode=1"});
    // Each helper row reads one of the five entries, so keyCount is 5.
    QTest::newRow("http") << helper << "http" << "54340" << 5;
    QTest::newRow("version") << helper << "version" << "5" << 5;
    QTest::newRow("helperVersion") << helper << "helperVersion" << "3.2 (beta)" << 5;
    QTest::newRow("platform") << helper << "platform" << "Linux x86_64" << 5;
    QTest::newRow("publicMode") << helper << "publicMode" << "1" << 5;
    QTest::newRow("absent key") << helper << "missing" << "<nil>" << 5;
    // Lookup is case-sensitive: HTTP does not find http.
    QTest::newRow("keys keep their case") << helper << "HTTP" << "<nil>" << 5;
    // An entry with no '=' gives the key an empty but non-null value, unlike an absent key.
    QTest::newRow("key without =") << txt({"publicMode"}) << "publicMode" << "" << 1;
    QTest::newRow("empty value") << txt({"platform="}) << "platform" << "" << 1;
    QTest::newRow("value holding =") << txt({"platform=a=b"}) << "platform" << "a=b" << 1;
    // The later http=2 is dropped, leaving one key whose value is 1.
    QTest::newRow("first of a repeated key") << txt({"http=1", "http=2"}) << "http" << "1" << 1;
    // An entry starting with '=' has an empty key and is dropped, so only http counts.
    QTest::newRow("empty key skipped") << txt({"=x", "http=8"}) << "http" << "8" << 1;
    QTest::newRow("UTF-8 value") << txt({"platform=Mac \xe2\x80\x93 Gr\xc3\xbc\xc3\x9f"}) << "platform"
                                 << QString::fromUtf8("Mac \xe2\x80\x93 Gr\xc3\xbc\xc3\x9f") << 1;
    // A value that does not decode as UTF-8 reads as a null string, though its key still counts.
    QTest::newRow("invalid UTF-8 reads as nil") << txt({"platform=ab\xff\xfe"}) << "platform" << "<nil>" << 1;
    QTest::newRow("truncated last entry dropped")
        << QByteArray(txt({"http=1"}) + QByteArray("\x20version=5", 10)) << "version" << "<nil>" << 1;
    // A lone length byte with nothing after it yields no keys.
    QTest::newRow("length past the end only") << QByteArray("\xff", 1) << "http" << "<nil>" << 0;
    // Zero-length entries before and after http=9 are skipped.
    QTest::newRow("empty strings skipped") << QByteArray(QByteArray(1, '\0') + txt({"http=9"}) + QByteArray(1, '\0'))
                                           << "http" << "9" << 1;
    QTest::newRow("no data") << QByteArray() << "http" << "<nil>" << 0;
    QTest::newRow("longest entry") << txt({"platform=" + QByteArray(246, 'x')}) << "platform"
                                   << QString(246, 'x') << 1;
}

void TestBonjourServiceFinder::txtRecordParsing()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, keyCount);
    const std::shared_ptr<BonjourService> service = makeService("Helper", {}, data);
    // The raw data comes back unchanged, whatever parsing kept.
    QCOMPARE(service->TXTRecordData(), data);
    QCOMPARE(service->TXTRecordDictionary().size(), keyCount);
    const QString read = service->txtRecordStringForKey(key);
    // The "<nil>" sentinel separates a null result from an empty one, which the rows key without =
    // and empty value depend on.
    if (value == "<nil>") {
        QVERIFY(read.isNull());
    } else {
        QVERIFY(!read.isNull());
        QCOMPARE(read, value);
    }
}

void TestBonjourServiceFinder::txtRecordWireRoundTrip()
{
    // The 300-byte value cannot fit behind a one-byte length and is missing after the round trip.
    const QVariantMap dictionary{{"http", QByteArray("54340")},
                                 {"platform", QString::fromUtf8("Gr\xc3\xbc\xc3\x9f")},
                                 {"tooLong", QByteArray(300, 'x')}};
    const QByteArray data = NetService::dataFromTXTRecordDictionary(dictionary);
    const QVariantMap back = NetService::dictionaryFromTXTRecordData(data);
    QCOMPARE(back.keys(), (QStringList{"http", "platform"}));
    QCOMPARE(back.value("http").toByteArray(), QByteArray("54340"));
    // The QString value is stored as its UTF-8 bytes, and values come back as QByteArray.
    QCOMPARE(back.value("platform").toByteArray(), QByteArray("Gr\xc3\xbc\xc3\x9f"));
    // An empty dictionary encodes as a single zero byte, the form DNS-SD uses for an empty TXT
    // record.
    QCOMPARE(NetService::dataFromTXTRecordDictionary({}), QByteArray(1, '\0'));
}

void TestBonjourServiceFinder::resolveTimesOutOnTheScheduler()
{
    NotificationCounter resolved(BonjourService::ServiceResolvedNotification);
    const std::shared_ptr<BonjourService> service = makeService("Helper");
    QCOMPARE(service->status(), int(BonjourService::StatusNew));
    // The timeout is given in seconds and runs on the fake scheduler: 10.0 becomes 10000 ms.
    service->resolveWithTimeout(10.0);
    QCOMPARE(service->status(), int(BonjourService::StatusResolving));
    QCOMPARE(fake(service)->resolveCalls, 1);
    scheduler_->advance(9999);
    QCOMPARE(service->status(), int(BonjourService::StatusResolving));
    // 9999 + 1 reaches 10000 ms: the service fails and the backend resolve is stopped once.
    scheduler_->advance(1);
    QCOMPARE(service->status(), int(BonjourService::StatusFailed));
    QCOMPARE(fake(service)->stopCalls, 1);

    // A late answer changes nothing.
    fake(service)->completeResolve({}, {QHostAddress("10.0.0.5")});
    QCOMPARE(service->status(), int(BonjourService::StatusFailed));
    QCOMPARE(resolved.count, 0);
}

void TestBonjourServiceFinder::resolveSucceedsOnceAndPosts()
{
    NotificationCounter resolved(BonjourService::ServiceResolvedNotification);
    const std::shared_ptr<BonjourService> service = makeService("Helper");
    service->resolveWithTimeout(10.0);
    // A second request while resolving does not call resolve on the backend again.
    service->resolveWithTimeout(10.0); // already resolving
    QCOMPARE(fake(service)->resolveCalls, 1);
    scheduler_->advance(3000);
    // Answered at 3000 ms, well before the 10 s timeout.
    fake(service)->completeResolve(txt({"http=8080"}), {QHostAddress("10.0.0.5")});
    QCOMPARE(service->status(), int(BonjourService::StatusResolved));
    QCOMPARE(resolved.count, 1);
    // The service itself is the sender.
    QCOMPARE(resolved.lastSender, service.get());
    QCOMPARE(service->txtRecordStringForKey("http"), QString("8080"));
    QCOMPARE(service->ipV4Address(), QString("10.0.0.5"));
    QCOMPARE(service->description(), QString("BonjourService Helper  status 2"));

    // Success cancels the timeout, so 20 s more leaves the status resolved.
    scheduler_->advance(20000); // the timeout is gone
    QCOMPARE(service->status(), int(BonjourService::StatusResolved));
    // A resolved service is not resolved again, and no second post follows.
    service->resolveWithTimeout(10.0); // not resolved again
    QCOMPARE(fake(service)->resolveCalls, 1);
    QCOMPARE(resolved.count, 1);
}

void TestBonjourServiceFinder::resolveFailureAndFinderResolvesNewServices()
{
    const std::shared_ptr<BonjourService> service = makeService("Helper");
    service->resolveWithTimeout(10.0);
    // A failure reported by the backend marks the service failed, with no address.
    fake(service)->failResolve("Timeout reached");
    QCOMPARE(service->status(), int(BonjourService::StatusFailed));
    QVERIFY(service->ipV4Address().isNull());
    scheduler_->advance(20000);
    // A backend failure also cancels the timeout, so stop is not called later.
    QCOMPARE(fake(service)->stopCalls, 0);

    BonjourServiceFinder *finder = makeFinder();
    QVERIFY(finder->searchForServicesOfType("_qs-reelcast._tcp.", "local"));
    browsers_.last()->found("Quiet");
    scheduler_->advance(0);
    // Without setResolveServices the finder leaves found services new.
    QCOMPARE(finder->services().first()->status(), int(BonjourService::StatusNew));
    // The setting applies to services found afterwards: Eager starts resolving at once.
    finder->setResolveServices(true);
    browsers_.last()->found("Eager");
    scheduler_->advance(0);
    QCOMPARE(finder->serviceByName("Eager")->status(), int(BonjourService::StatusResolving));
    // Eager's 10 s timeout passes with no answer.
    scheduler_->advance(10000);
    QCOMPARE(finder->serviceByName("Eager")->status(), int(BonjourService::StatusFailed));
}

void TestBonjourServiceFinder::addressesAreIPv4UniqueAndSorted()
{
    const std::shared_ptr<BonjourService> service =
        makeService("Helper", {QHostAddress("192.168.1.5"), QHostAddress("fe80::1"), QHostAddress("10.0.0.5"),
                               QHostAddress("192.168.1.5"), QHostAddress("172.16.0.9")});
    // The IPv6 address and the repeated address are dropped, and the rest sorted.
    QCOMPARE(service->ipV4Addresses(), (QStringList{"10.0.0.5", "172.16.0.9", "192.168.1.5"}));
    QCOMPARE(service->ipV4Address(), QString("192.168.1.5")); // the resolver's own comes first
    // The host name that setValues sets gives the computer name helper, without its domain.
    QCOMPARE(NSNetServiceQS::computerName(*service->service()), QString("helper"));

    const std::shared_ptr<BonjourService> v6only = makeService("Six", {QHostAddress("fe80::1")});
    QVERIFY(v6only->ipV4Addresses().isEmpty());
    QVERIFY(v6only->ipV4Address().isNull());
    const FakeNetService unresolved("Unresolved", "_qs-reelcast._tcp", "local");
    // An unresolved service has no host name, so no computer name.
    QVERIFY(NSNetServiceQS::computerName(unresolved).isNull());
}

void TestBonjourServiceFinder::probeConfirmsTheAnsweringAddress()
{
    // 127.0.0.2 answers nothing on the port, 127.0.0.3 answers "/t" with the required text.
    const auto helper = probeResponder("127.0.0.3", 0, 200, "<html>This is the Reelcast helper</html>");
    QVERIFY(helper->isListening());
    // %@ in the format stands for each address tried.
    const QString format = QString("http://%@:%1/t").arg(helper->port());
    const std::shared_ptr<BonjourService> service =
        makeService("Helper", {QHostAddress("127.0.0.2"), QHostAddress("127.0.0.3")});
    NotificationCounter hostChanged(BonjourService::HostChangedNotification);
    // Before any probe, ipV4Address is the resolver's first address.
    QCOMPARE(service->ipV4Address(), QString("127.0.0.2"));

    service->testAllAddressesWithUrl(format, Reelcast);
    QCOMPARE(service->requiredResponse(), Reelcast);
    // The probe time comes from the fake clock, and the later clock advances are measured from it.
    QCOMPARE(service->testAllDate(), clock_->now());
    // The probe runs asynchronously, so nothing is confirmed when the call returns.
    QVERIFY(service->confirmedIp().isNull());
    // QTRY waits in real time, since the HTTP exchange is real.
    QTRY_COMPARE_WITH_TIMEOUT(hostChanged.count, 1, 15000);
    QCOMPARE(hostChanged.lastSender, service.get());
    QCOMPARE(service->confirmedIp(), QString("127.0.0.3"));
    QCOMPARE(service->ipV4Address(), QString("127.0.0.3"));
    // Only the listening address received a request.
    QCOMPARE(helper->requests.size(), 1);

    // Another failure within 10 s starts no probe.
    clock_->advance(9000);
    service->testAllAddressesWithUrl(format, Reelcast);
    QTest::qWait(200); // proves that no probe goes out
    QCOMPARE(helper->requests.size(), 1);
    QCOMPARE(service->confirmedIp(), QString("127.0.0.3"));

    // 10 s after the confirmation it probes again, clearing the confirmation meanwhile.
    clock_->advance(1000);
    service->testAllAddressesWithUrl(format, Reelcast);
    QVERIFY(service->confirmedIp().isNull());
    QTRY_COMPARE_WITH_TIMEOUT(hostChanged.count, 2, 15000);
    QCOMPARE(helper->requests.size(), 2);
    QCOMPARE(service->confirmedIp(), QString("127.0.0.3"));
}

void TestBonjourServiceFinder::probeWithOtherCaseOrWrongBodyConfirmsNothing()
{
    // Any HTTP status is an answer; only the body counts, with case.
    const auto shouting = probeResponder("127.0.0.2", 0, 200, "THIS IS THE REELCAST HELPER");
    QVERIFY(shouting->isListening());
    // On another loopback address with the first server's port, so the one format reaches both.
    const auto missing = probeResponder("127.0.0.3", shouting->port(), 404, "not here");
    QVERIFY(missing->isListening());
    const QString format = QString("http://%@:%1/t").arg(shouting->port());
    const std::shared_ptr<BonjourService> service =
        makeService("Helper", {QHostAddress("127.0.0.2"), QHostAddress("127.0.0.3")});
    NotificationCounter hostChanged(BonjourService::HostChangedNotification);
    LogCapture log;
    service->testAllAddressesWithUrl(format, Reelcast);
    // Both addresses answered.
    QTRY_COMPARE_WITH_TIMEOUT(shouting->requests.size() + missing->requests.size(), 2, 15000);
    // Each answer was logged as not matching: one for the wrong case, one for the missing text.
    QTRY_COMPARE_WITH_TIMEOUT(log.texts(LogFlagInfo).filter("address didn't match requirement").size(), 2, 5000);
    QCOMPARE(hostChanged.count, 0);
    QVERIFY(service->confirmedIp().isNull());
    // With nothing confirmed, ipV4Address stays the resolver's first.
    QCOMPARE(service->ipV4Address(), QString("127.0.0.2"));

    // A 404 whose body holds the text does confirm.
    const auto helper =
        probeResponder("127.0.0.4", shouting->port(), 404, "This is the Reelcast helper, but no such page");
    QVERIFY(helper->isListening());
    const std::shared_ptr<BonjourService> other =
        makeService("Other", {QHostAddress("127.0.0.2"), QHostAddress("127.0.0.4")});
    other->testAllAddressesWithUrl(format, Reelcast);
    QTRY_COMPARE_WITH_TIMEOUT(hostChanged.count, 1, 15000);
    QCOMPARE(other->confirmedIp(), QString("127.0.0.4"));
}

void TestBonjourServiceFinder::probeFirstMatchWins()
{
    const auto first = probeResponder("127.0.0.2", 0, 200, "This is the Reelcast helper");
    QVERIFY(first->isListening());
    const auto second = probeResponder("127.0.0.3", first->port(), 200, "This is the Reelcast helper");
    QVERIFY(second->isListening());
    const QString format = QString("http://%@:%1/t").arg(first->port());
    const std::shared_ptr<BonjourService> service =
        makeService("Helper", {QHostAddress("127.0.0.2"), QHostAddress("127.0.0.3")});
    NotificationCounter hostChanged(BonjourService::HostChangedNotification);
    LogCapture log;
    service->testAllAddressesWithUrl(format, Reelcast);
    // Both addresses answer with the text; the later match finds a confirmation already there and
    // logs it.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("confirmed address already set"), 15000);
    // Only the first match posts.
    QCOMPARE(hostChanged.count, 1);
    // Which answer comes first is not fixed, so either address may win.
    QVERIFY(service->confirmedIp() == "127.0.0.2" || service->confirmedIp() == "127.0.0.3");
}

void TestBonjourServiceFinder::probeWithOneOrNoAddressAsksNobody()
{
    NotificationCounter hostChanged(BonjourService::HostChangedNotification);
    LogCapture log;
    const std::shared_ptr<BonjourService> none = makeService("None", {QHostAddress("fe80::1")});
    // An IPv6-only service has no address to probe: the error is logged and nothing is confirmed,
    // though the probe time is still recorded.
    none->testAllAddressesWithUrl("http://%@:1/t", Reelcast);
    QVERIFY(log.errors().contains("testing addresses - but no ipv4 addresses available"));
    QVERIFY(none->confirmedIp().isNull());
    QCOMPARE(none->testAllDate(), clock_->now());

    const std::shared_ptr<BonjourService> one = makeService("One", {QHostAddress("10.9.9.9")});
    // A single address is confirmed at once, before any request could answer, and no HostChanged
    // is posted.
    one->testAllAddressesWithUrl("http://%@:1/t", Reelcast);
    QCOMPARE(one->confirmedIp(), QString("10.9.9.9"));
    QVERIFY(log.contains("testing addresses - only one ipv4 addresses available"));
    QCOMPARE(hostChanged.count, 0);
}

void TestBonjourServiceFinder::withoutBusTheFinderFailsCleanly()
{
    // No system bus at all: no browser, an error to show, nothing else breaks.
    BonjourServiceFinder finder;
    NotificationCounter found(BonjourServiceFinder::ServiceFoundNotification);
    QVERIFY(!finder.searchForServicesOfType("_qs-reelcast._tcp.", "local"));
    QVERIFY(!finder.isBrowsing());
    QVERIFY(!finder.error().isEmpty());
    finder.rescan();
    QVERIFY(finder.services().isEmpty());
    // One found post across the failed search and the rescan, with the list still empty.
    QCOMPARE(found.count, 1);
}

void TestBonjourServiceFinder::withoutDaemonTheFinderWaits()
{
    // A bus without an avahi daemon: the finder keeps waiting for one and says why it finds nothing.
    QProcess bus;
    // A dbus-daemon listening on the socket path this process already uses as its system bus.
    bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1",
                              "--address=unix:path=" + busDir_->filePath("bus")});
    if (!bus.waitForStarted(5000))
        QSKIP("dbus-daemon is not installed");
    // The printed address shows the daemon is up before the finder connects.
    QVERIFY(bus.waitForReadyRead(5000));
    {
        // Scoped so the finder goes before the bus daemon is stopped.
        BonjourServiceFinder finder;
        QVERIFY2(finder.searchForServicesOfType("_qs-reelcast._tcp.", "local"), qPrintable(finder.error()));
        QVERIFY(finder.isBrowsing());
        // The finder keeps browsing and reports through error() why nothing is found.
        QCOMPARE(finder.error(), QString("the avahi daemon is not running"));
        QTest::qWait(100); // proves that nothing is found meanwhile
        QVERIFY(finder.services().isEmpty());
    }
    bus.terminate();
    QVERIFY(bus.waitForFinished(5000));
}

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestBonjourServiceFinder)
#include "tst_BonjourServiceFinder.moc"
