#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/KeychainWrapper.h"
#include "platform/KeychainStore.h"
#include "platform/MemoryKeychainStore.h"
#include "support/LogCapture.h"
#include "support/SyncedStoresFixture.h"

#include <QCryptographicHash>
#include <QTest>
#include <QThread>

class TestCentralAccessFactory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void oneFactoryFromAnyThread();
    void passwordDigests();
    void passwordsSurviveARestartWhenSaved();
    void resignActiveWipesWhenNotSaving_data();
    void resignActiveWipesWhenNotSaving();
    void switchingSavingOffClearsTheStoredItem();
    void unreadableItemGivesAnEmptyTable();
    void currentRemoteStoresHelperInfo();
    void currentRemoteKeepsItsServiceWhenTheBrowserGoes();
    void localRemote();
    void sleepPolicy();
    void delaySleepFromAnotherThread();
    void seams();

private:
    static QVariant storedTable() { return KeychainWrapper().objectForKey(KeychainWrapper::ValueDataKey); }

    std::unique_ptr<SyncedStoresFixture> stores_;
    std::unique_ptr<MemoryKeychainStore> secrets_;
};

void TestCentralAccessFactory::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    secrets_ = std::make_unique<MemoryKeychainStore>();
    KeychainStore::setSecrets(secrets_.get());
    QSCloudDefaults::addDefault(true, CentralAccessFactory::SavePasswordsKey);
    CentralAccessFactory::resetForTesting();
}

void TestCentralAccessFactory::cleanup()
{
    CentralAccessFactory::resetForTesting();
    KeychainStore::setSecrets(nullptr);
    secrets_.reset();
    stores_.reset();
}

void TestCentralAccessFactory::oneFactoryFromAnyThread()
{
    CentralAccessFactory *fromThread = nullptr;
    QThread *thread = QThread::create([&] { fromThread = &CentralAccessFactory::sharedFactory(); });
    thread->start();
    QTRY_VERIFY(thread->isFinished()); // the main loop runs the creation
    delete thread;
    QCOMPARE(fromThread, &CentralAccessFactory::sharedFactory());
    QCOMPARE(fromThread->thread(), QThread::currentThread());
}

void TestCentralAccessFactory::passwordDigests()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    factory.setPassword(QStringLiteral("secret"), QStringLiteral("found-Den"));
    const QString expected = QString::fromLatin1(QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex());
    QCOMPARE(factory.passwordForKey(QStringLiteral("found-Den")), expected);
    QCOMPARE(expected.size(), 32);
    QCOMPARE(storedTable().toMap().value(QStringLiteral("found-Den")).toString(), expected);
    factory.setPassword(QString(), QStringLiteral("found-Den"));
    QVERIFY(factory.passwordForKey(QStringLiteral("found-Den")).isNull());
    QVERIFY(storedTable().toMap().isEmpty());
}

void TestCentralAccessFactory::passwordsSurviveARestartWhenSaved()
{
    CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("pw"), QStringLiteral("saved-k"));
    CentralAccessFactory::resetForTesting();
    QCOMPARE(CentralAccessFactory::sharedFactory().passwordForKey(QStringLiteral("saved-k")).size(), 32);
}

void TestCentralAccessFactory::resignActiveWipesWhenNotSaving_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("saving") << true;
    QTest::newRow("not saving") << false;
}

void TestCentralAccessFactory::resignActiveWipesWhenNotSaving()
{
    QFETCH(bool, saving);
    auto &factory = CentralAccessFactory::sharedFactory();
    QSCloudDefaults::setBool(saving, CentralAccessFactory::SavePasswordsKey);
    factory.setPassword(QStringLiteral("pw"), QStringLiteral("k"));
    NSNotificationCenterQS::postNotificationName(CentralAccessFactory::WillResignActiveNotification, nullptr);
    QTRY_COMPARE(factory.passwordForKey(QStringLiteral("k")).isNull(), !saving);
    if (saving)
        QCOMPARE(storedTable().toMap().size(), 1);
}

void TestCentralAccessFactory::switchingSavingOffClearsTheStoredItem()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    factory.setPassword(QStringLiteral("pw"), QStringLiteral("k"));
    QCOMPARE(storedTable().toMap().size(), 1);
    QSCloudDefaults::setBool(false, CentralAccessFactory::SavePasswordsKey);
    QVERIFY(factory.passwordStore().isEmpty());
    QVERIFY(storedTable().toMap().isEmpty());
    // Nothing comes back at the next launch either.
    CentralAccessFactory::resetForTesting();
    QVERIFY(CentralAccessFactory::sharedFactory().passwordStore().isEmpty());
    // While off, new digests live in memory only.
    CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("pw2"), QStringLiteral("k"));
    QVERIFY(storedTable().toMap().isEmpty());
}

void TestCentralAccessFactory::unreadableItemGivesAnEmptyTable()
{
    KeychainWrapper wrapper;
    wrapper.setObject(QStringLiteral("not a table"), KeychainWrapper::ValueDataKey);
    QVERIFY(CentralAccessFactory::sharedFactory().passwordStore().isEmpty());
}

void TestCentralAccessFactory::currentRemoteStoresHelperInfo()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    auto remote = std::make_shared<Remote>();
    factory.setCurrentRemote(remote);
    QCOMPARE(factory.currentRemote(), remote);
    const QVariantMap info = factory.storedHelperInfo();
    QCOMPARE(info.keys(), (QStringList{"Helper Version", "Stored helper"}));
    QCOMPARE(info.value(QStringLiteral("Helper Version")).toString(), QStringLiteral("unknown"));
    QVERIFY(!info.value(QStringLiteral("Stored helper")).toString().isEmpty());
}

namespace {
class IdleNetService final : public NetService
{
public:
    using NetService::NetService;
    void resolve() override {}
    void stop() override {}
};
} // namespace

void TestCentralAccessFactory::currentRemoteKeepsItsServiceWhenTheBrowserGoes()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    // As the computers list makes them: the browser holds the service, the service its remote.
    auto service = std::make_shared<BonjourService>(
        std::make_shared<IdleNetService>(QStringLiteral("Den"), QStringLiteral("_qs-reelcast._tcp"), QStringLiteral("local")));
    auto remote = std::make_shared<Remote>();
    remote->setService(service.get());
    factory.setCurrentRemote(remote);
    // The list goes away and its browser with it: the chosen helper keeps its service.
    const std::weak_ptr<BonjourService> watched = service;
    service.reset();
    QVERIFY(!watched.expired());
    QCOMPARE(remote->service(), watched.lock().get());
    QCOMPARE(remote->name(), QStringLiteral("Den"));
    // Choosing another remote lets it go.
    factory.setCurrentRemote(std::make_shared<Remote>());
    QVERIFY(watched.expired());
    QCOMPARE(remote->service(), nullptr);
}

void TestCentralAccessFactory::localRemote()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    factory.setLocalTitleProvider([] { return QStringLiteral("On this computer"); });
    const auto local = factory.localRemote();
    QVERIFY(local->localListingOnly());
    QCOMPARE(local->name(), QStringLiteral("On this computer"));
    QCOMPARE(factory.localRemote(), local);
    // It never sends anything.
    local->updateMovieList();
    local->checkConnection();
    QVERIFY(local->operations().isEmpty());
}

void TestCentralAccessFactory::sleepPolicy()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    QList<bool> idle;
    factory.setIdleTimerHook([&](bool disabled) { idle.append(disabled); });
    factory.setSleepDisabled(true);
    QVERIFY(factory.idleTimerDisabled());
    factory.delaySleep(60);
    factory.setSleepDisabled(false);
    QVERIFY(factory.idleTimerDisabled()); // the timer lets it sleep
    stores_->scheduler.advance(59999);
    QVERIFY(factory.idleTimerDisabled());
    stores_->scheduler.advance(1);
    QVERIFY(!factory.idleTimerDisabled());
    // A file served while no player is shown: awake for 60 s, then asleep.
    factory.delaySleep(60);
    QVERIFY(factory.idleTimerDisabled());
    stores_->scheduler.advance(60000);
    QVERIFY(!factory.idleTimerDisabled());
    // While a player keeps it awake, the timer leaves it so.
    factory.setSleepDisabled(true);
    factory.delaySleep(1);
    stores_->scheduler.advance(1000);
    QVERIFY(factory.idleTimerDisabled());
    QCOMPARE(idle, (QList<bool>{true, true, false, true, false, true, true}));
}

void TestCentralAccessFactory::delaySleepFromAnotherThread()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    QThread *thread = QThread::create([&] { factory.delaySleep(10); });
    thread->start();
    thread->wait();
    delete thread;
    QTRY_VERIFY(factory.idleTimerDisabled());
    stores_->scheduler.advance(10000);
    QVERIFY(!factory.idleTimerDisabled());
}

void TestCentralAccessFactory::seams()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    int tests = 0;
    factory.setServerTester([&] { ++tests; });
    NSNotificationCenterQS::postNotificationName(CentralAccessFactory::WillEnterForegroundNotification, nullptr);
    QTRY_COMPARE(tests, 1);

    QObject news;
    int made = 0;
    factory.setFeedsViewControllerMaker([&] { ++made; return &news; });
    QCOMPARE(factory.feedsViewController(), &news);
    QCOMPARE(factory.feedsViewController(), &news);
    QCOMPARE(made, 1);
    QObject nav;
    factory.setNavController(&nav);
    QCOMPARE(factory.navController(), &nav);
    QVERIFY(!factory.sharedAdView());
    QVERIFY(CentralAccessFactory::bannerAdUnitId().isEmpty());
    CentralAccessFactory::setBannerAdUnitIdProvider([] { return QStringLiteral("unit"); });
    QCOMPARE(CentralAccessFactory::bannerAdUnitId(), QStringLiteral("unit"));
    CentralAccessFactory::setBannerAdUnitIdProvider({});
    QVERIFY(factory.shouldAutorotate());
    QCOMPARE(factory.supportedInterfaceOrientations(), 30);
}

QTEST_GUILESS_MAIN(TestCentralAccessFactory)
#include "tst_CentralAccessFactory.moc"
