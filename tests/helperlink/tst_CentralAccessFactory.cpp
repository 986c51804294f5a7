/*
 * Tests the shared factory's password table, sleep policy, current and local remotes and injected
 * hooks, using in-memory keychain stores and a fake scheduler. init installs a fresh fixture and
 * memory store as the keychain's secrets, turns password saving on by default and resets the
 * factory, so each test's first sharedFactory call makes a new factory that starts by reading the
 * stored table. HeldStore queues the factory's asynchronous keychain operations until a test
 * releases them, while tableIn reads the item synchronously to check what actually reached the
 * keychain. Most checks poll with QTRY because reads and saves finish on the event loop.
 */
#include "fixtures/SampleHelper.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/KeychainWrapper.h"
#include "platform/KeychainStore.h"
#include "platform/MemoryKeychainStore.h"
#include "platform/PlistCodec.h"
#include "support/LogCapture.h"
#include "support/SyncedStoresFixture.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <deque>

namespace {
// A memory store whose operations wait until the test lets them through, one at a time in the
// order asked, as a keychain that is slow to answer (one asking the person to unlock it).
class HeldStore final : public LocalKeychainStore
{
public:
    // The synchronous calls go straight to inner, so the tests and the queued operations see one
    // item; only add and update bump writes, which is how tests tell whether the factory saved.
    int copyMatching(const KeychainQuery &query, QByteArray *data) override { return inner.copyMatching(query, data); }
    int add(const KeychainQuery &attributes, const QByteArray &data) override
    {
        ++writes;
        return inner.add(attributes, data);
    }
    int update(const KeychainQuery &query, const QByteArray &data) override
    {
        ++writes;
        return inner.update(query, data);
    }
    int remove(const KeychainQuery &query) override { return inner.remove(query); }
    // asked counts every asynchronous operation the factory starts; nothing runs until releaseAll
    // or a test pops the queue.
    void start(Operation operation, const KeychainQuery &query, const QByteArray &data, Reply reply) override
    {
        ++asked;
        // The closure copies the arguments, so it can run long after the caller's references are
        // gone.
        held.push_back([=, this] { LocalKeychainStore::start(operation, query, data, reply); });
    }
    // Lets every operation through, those asked meanwhile too, until none is asked any more.
    void releaseAll()
    {
        // When the queue is empty, qWaitFor spins the event loop for up to 100 ms so a reply can
        // queue the next step (a read's reply starting a write); the loop ends only after 100 ms
        // pass with nothing queued.
        while (!held.empty() || QTest::qWaitFor([this] { return !held.empty(); }, 100)) {
            // The operation is taken off the queue before it runs, so anything it queues lands
            // behind the rest and is not popped in its place.
            auto next = std::move(held.front());
            held.pop_front();
            next();
        }
    }

    MemoryKeychainStore inner;
    std::deque<std::function<void()>> held;
    int asked = 0;
    int writes = 0;
};

// Hex MD5 of the UTF-8 password, the same 32-character form the factory keeps, so expected tables
// can be written from plain passwords.
QString md5(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The password item's table in a memory store, read at once; nil when there is none.
QVariant tableIn(LocalKeychainStore &store)
{
    QByteArray data;
    // A missing item and an unreadable one both give an invalid QVariant, so !isValid() means only
    // "no usable table".
    if (store.copyMatching(KeychainWrapper().genericPasswordQuery(), &data) != KeychainStore::Success)
        return QVariant();
    bool ok = false;
    const QVariant table = PlistCodec::unarchive(data, &ok);
    return ok ? table : QVariant();
}
} // namespace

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
    void tableReadLateKeepsWhatThisSessionChanged_data();
    void tableReadLateKeepsWhatThisSessionChanged();
    void savesWaitTheirTurnAndWriteTheNewestTable();
    void aTableTheKeychainDidNotSaveIsSaidOnce();
    void remoteWaitingForItsPasswordTriesTheOneTheTableBrings();
    void currentRemoteStoresHelperInfo();
    void currentRemoteKeepsItsServiceWhenTheBrowserGoes();
    void localRemote();
    void sleepPolicy();
    void delaySleepFromAnotherThread();
    void seams();

private:
    QVariant storedTable() const { return tableIn(*secrets_); }
    // Saved tables: the factory keeps a table of its own in its keychain's item.
    void storeTable(const QVariant &table) const
    {
        // Adds straight into the default memory store, before the factory is made, so its start-up
        // read finds this table.
        QCOMPARE(secrets_->add(KeychainWrapper().genericPasswordQuery(), PlistCodec::archive(table)),
                 int(KeychainStore::Success));
    }

    // Holds the scheduler that the sleep tests advance in place of real time.
    std::unique_ptr<SyncedStoresFixture> stores_;
    // The default keychain; tests that install their own store call setSecrets themselves, and
    // cleanup detaches whichever is set.
    std::unique_ptr<MemoryKeychainStore> secrets_;
};

void TestCentralAccessFactory::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    secrets_ = std::make_unique<MemoryKeychainStore>();
    // Set before the factory is reset, so the next factory reads from this store.
    KeychainStore::setSecrets(secrets_.get());
    QSCloudDefaults::addDefault(true, CentralAccessFactory::SavePasswordsKey);
    // Drops any factory left over, so the next sharedFactory call builds a new one against this
    // test's store and defaults.
    CentralAccessFactory::resetForTesting();
}

void TestCentralAccessFactory::cleanup()
{
    // The factory is reset first, while its keychain store still exists; the store is then
    // detached and destroyed.
    CentralAccessFactory::resetForTesting();
    KeychainStore::setSecrets(nullptr);
    secrets_.reset();
    stores_.reset();
}

void TestCentralAccessFactory::oneFactoryFromAnyThread()
{
    CentralAccessFactory *fromThread = nullptr;
    // The worker asks for the factory first; QTRY below keeps the main loop running so the main
    // thread can build it while the worker waits.
    QThread *thread = QThread::create([&] { fromThread = &CentralAccessFactory::sharedFactory(); });
    thread->start();
    QTRY_VERIFY(thread->isFinished()); // the main loop runs the creation
    delete thread;
    QCOMPARE(fromThread, &CentralAccessFactory::sharedFactory());
    // The factory belongs to the main thread even though a worker asked for it first.
    QCOMPARE(fromThread->thread(), QThread::currentThread());
}

void TestCentralAccessFactory::passwordDigests()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    factory.setPassword(QStringLiteral("secret"), QStringLiteral("found-Den"));
    const QString expected = QString::fromLatin1(QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex());
    QCOMPARE(factory.passwordForKey(QStringLiteral("found-Den")), expected);
    // MD5 gives 16 bytes and hex writes two characters per byte, so 32.
    QCOMPARE(expected.size(), 32);
    // The save is asynchronous, so the stored table is polled until the digest appears under the
    // same key.
    QTRY_COMPARE(storedTable().toMap().value(QStringLiteral("found-Den")).toString(), expected);
    // An empty password removes the key, both in memory at once and in the stored table once the
    // save lands.
    factory.setPassword(QString(), QStringLiteral("found-Den"));
    QVERIFY(factory.passwordForKey(QStringLiteral("found-Den")).isNull());
    QTRY_VERIFY(storedTable().toMap().isEmpty());
}

void TestCentralAccessFactory::passwordsSurviveARestartWhenSaved()
{
    CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("pw"), QStringLiteral("saved-k"));
    QTRY_COMPARE(storedTable().toMap().size(), 1);
    // A new factory stands for the next launch; it finds the digest only by reading the saved
    // item, which takes a few turns of the loop.
    CentralAccessFactory::resetForTesting();
    QTRY_COMPARE(CentralAccessFactory::sharedFactory().passwordForKey(QStringLiteral("saved-k")).size(), 32);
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
    // With saving off, resigning drops the digest from memory; with saving on it stays, and the
    // item still holds the one entry.
    QTRY_COMPARE(factory.passwordForKey(QStringLiteral("k")).isNull(), !saving);
    if (saving)
        QTRY_COMPARE(storedTable().toMap().size(), 1);
}

void TestCentralAccessFactory::switchingSavingOffClearsTheStoredItem()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    factory.setPassword(QStringLiteral("pw"), QStringLiteral("k"));
    QTRY_COMPARE(storedTable().toMap().size(), 1);
    QSCloudDefaults::setBool(false, CentralAccessFactory::SavePasswordsKey);
    // Switching saving off empties the in-memory table at once, while the stored item goes away
    // asynchronously.
    QVERIFY(factory.passwordStore().isEmpty());
    QTRY_VERIFY(!storedTable().isValid());
    // Nothing comes back at the next launch either.
    CentralAccessFactory::resetForTesting();
    QTRY_VERIFY(!CentralAccessFactory::sharedFactory().passwordsLoading());
    QVERIFY(CentralAccessFactory::sharedFactory().passwordStore().isEmpty());
    // While off, new digests live in memory only.
    CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("pw2"), QStringLiteral("k"));
    // Checked at once, not polled: with saving off no write is ever started.
    QVERIFY(storedTable().toMap().isEmpty());
}

void TestCentralAccessFactory::unreadableItemGivesAnEmptyTable()
{
    // A string archives fine but is not a map, so the factory has a readable item with no table in
    // it.
    storeTable(QStringLiteral("not a table"));
    QTRY_VERIFY(!CentralAccessFactory::sharedFactory().passwordsLoading());
    QVERIFY(CentralAccessFactory::sharedFactory().passwordStore().isEmpty());
}

// The stored table may come long after the start (the keyring asking the person to unlock it):
// what this session typed, removed or wiped meanwhile stands over it.
void TestCentralAccessFactory::tableReadLateKeepsWhatThisSessionChanged_data()
{
    QTest::addColumn<bool>("wipe");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("typed and removed") << false
                                       << QVariantMap{{"saved-typed", md5("new")}, {"saved-kept", md5("kept")}};
    QTest::newRow("wiped, then typed") << true << QVariantMap{{"saved-typed", md5("new")}};
}

// Trace: the store holds typed=old, removed=gone, kept=kept. Without a wipe the late table merges
// under this session's changes, leaving typed=new and kept=kept; with a wipe everything stored is
// dropped first, leaving only typed=new.
void TestCentralAccessFactory::tableReadLateKeepsWhatThisSessionChanged()
{
    QFETCH(bool, wipe);
    QFETCH(QVariantMap, expected);
    HeldStore held;
    // Installed before sharedFactory is first called, so the new factory's start-up read is queued
    // in held.
    KeychainStore::setSecrets(&held);
    const QVariantMap stored{{"saved-typed", md5("old")}, {"saved-removed", md5("gone")}, {"saved-kept", md5("kept")}};
    // Written through inner so the seeding is not counted in writes.
    QCOMPARE(held.inner.add(KeychainWrapper().genericPasswordQuery(), PlistCodec::archive(stored)),
             int(KeychainStore::Success));
    auto &factory = CentralAccessFactory::sharedFactory();
    QVERIFY(factory.passwordsLoading());
    if (wipe)
        factory.wipePasswords();
    factory.setPassword(QStringLiteral("new"), QStringLiteral("saved-typed"));
    factory.setPassword(QString(), QStringLiteral("saved-removed"));
    QCOMPARE(factory.passwordForKey(QStringLiteral("saved-typed")), md5("new"));
    QCOMPARE(held.writes, 0); // a save waits for the table

    held.releaseAll();
    // Checked without polling: releaseAll already let the read and the one merged save run.
    QVERIFY(!factory.passwordsLoading());
    QCOMPARE(factory.passwordStore(), expected);
    QCOMPARE(tableIn(held.inner).toMap(), expected);
    QCOMPARE(held.writes, 1);
}

// Saves asked while the keychain is still busy wait their turn, one after the other, and those
// that waited together write the newest table once.
void TestCentralAccessFactory::savesWaitTheirTurnAndWriteTheNewestTable()
{
    HeldStore held;
    KeychainStore::setSecrets(&held);
    auto &factory = CentralAccessFactory::sharedFactory();
    // From here on only saves are queued.
    held.releaseAll(); // the start's read
    factory.setPassword(QStringLiteral("one"), QStringLiteral("saved-a"));
    QVERIFY(!held.held.empty());
    held.held.front()(); // the first save's read is answered; its write waits
    held.held.pop_front();
    // Waits until the first save's next step is queued; the three changes below then arrive while
    // that save is still under way.
    QTRY_VERIFY(!held.held.empty());
    factory.setPassword(QStringLiteral("two"), QStringLiteral("saved-b"));
    factory.setPassword(QStringLiteral("three"), QStringLiteral("saved-a"));
    factory.setPassword(QString(), QStringLiteral("saved-b"));
    held.releaseAll();
    // Two writes: the first save's, then one for the three changes that waited together, ending
    // with saved-a=three and saved-b removed.
    QCOMPARE(held.writes, 2);
    QCOMPARE(tableIn(held.inner).toMap(), (QVariantMap{{"saved-a", md5("three")}}));
    // The start's read, and two saves (each reads the item, looks it up again and writes it): the
    // three that waited ran as one.
    QCOMPARE(held.asked, 1 + 2 * 3);
}

// A keychain that does not save the table: the person is told once, and the session goes on with
// the password.
void TestCentralAccessFactory::aTableTheKeychainDidNotSaveIsSaidOnce()
{
    // Reads find no item and every write fails with IOError, so every save the factory tries
    // fails.
    class RefusingStore final : public LocalKeychainStore
    {
    public:
        int copyMatching(const KeychainQuery &, QByteArray *) override { return ItemNotFound; }
        int add(const KeychainQuery &, const QByteArray &) override { return IOError; }
        int update(const KeychainQuery &, const QByteArray &) override { return IOError; }
        int remove(const KeychainQuery &) override { return ItemNotFound; }
    } refusing;
    KeychainStore::setSecrets(&refusing);
    int told = 0;
    const auto token = NotificationCenter::defaultCenter().addObserverForName(
        CentralAccessFactory::PasswordNotSavedNotification, nullptr, [&told](const Notification &) { ++told; });
    auto &factory = CentralAccessFactory::sharedFactory();
    LogCapture log;
    factory.setPassword(QStringLiteral("one"), QStringLiteral("saved-a"));
    // The first failed save posts the notification once.
    QTRY_COMPARE(told, 1);
    factory.setPassword(QStringLiteral("two"), QStringLiteral("saved-b"));
    // The second save fails too and is logged as the first was, giving two errors, yet no second
    // notification is posted.
    QTRY_COMPARE(log.errors().size(), 2);
    QCOMPARE(told, 1);
    // A failed save leaves the digest in memory for the rest of the session.
    QCOMPARE(factory.passwordForKey(QStringLiteral("saved-b")), md5("two"));
    NotificationCenter::defaultCenter().removeObserver(token);
}

// The current remote, refused for want of a password before the stored table came, is asked again
// with the saved one once it comes.
void TestCentralAccessFactory::remoteWaitingForItsPasswordTriesTheOneTheTableBrings()
{
    QTemporaryDir folder;
    SampleHelper::Options options;
    options.password = QStringLiteral("helper pw");
    options.rootFolder = folder.path();
    options.jobsFolder = folder.filePath(QStringLiteral("jobs"));
    // A local helper that only accepts "helper pw", so authed() shows whether the right digest was
    // sent.
    SampleHelper helper(options);
    QVERIFY(helper.start());
    auto remote = std::make_shared<Remote>();
    remote->setIsSavedRemote(true);
    remote->setHost(QStringLiteral("127.0.0.1:%1").arg(helper.port()));
    HeldStore held;
    KeychainStore::setSecrets(&held);
    // The stored table already has the helper's digest under this remote's id, but the factory
    // cannot see it until held is released.
    QCOMPARE(held.inner.add(KeychainWrapper().genericPasswordQuery(),
                            PlistCodec::archive(QVariantMap{{remote->remoteId(), md5(QStringLiteral("helper pw"))}})),
             int(KeychainStore::Success));
    auto &factory = CentralAccessFactory::sharedFactory();
    factory.setCurrentRemote(remote);
    remote->checkPassword();
    // Asked before the table is read, the remote has no password and waits on the person.
    QTRY_COMPARE(remote->status(), QStringLiteral("Please enter your password"));
    QVERIFY(!remote->authed());
    // Releasing the start-up read brings the table, and the factory retries the current remote
    // with the saved digest.
    held.releaseAll();
    QTRY_VERIFY(remote->authed());
    // The current remote is cleared while the helper is still up, before it stops.
    factory.setCurrentRemote(nullptr);
    helper.stop();
}

void TestCentralAccessFactory::currentRemoteStoresHelperInfo()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    auto remote = std::make_shared<Remote>();
    factory.setCurrentRemote(remote);
    QCOMPARE(factory.currentRemote(), remote);
    const QVariantMap info = factory.storedHelperInfo();
    // QVariantMap keys come back sorted, and "Helper Version" sorts before "Stored helper" because
    // 'H' comes before 'S'.
    QCOMPARE(info.keys(), (QStringList{"Helper Version", "Stored helper"}));
    // A fresh remote that never reached a helper reports "unknown".
    QCOMPARE(info.value(QStringLiteral("Helper Version")).toString(), QStringLiteral("unknown"));
    QVERIFY(!info.value(QStringLiteral("Stored helper")).toString().isEmpty());
}

namespace {
// A service whose resolve and stop do nothing, so no network is used.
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
    // Dropping the test's own reference leaves the service alive only if the factory's current
    // remote keeps a strong one.
    service.reset();
    QVERIFY(!watched.expired());
    QCOMPARE(remote->service(), watched.lock().get());
    QCOMPARE(remote->name(), QStringLiteral("Den"));
    // Choosing another remote lets it go.
    factory.setCurrentRemote(std::make_shared<Remote>());
    QVERIFY(watched.expired());
    // Letting go also clears the remote's service pointer, so it does not point at a freed
    // service.
    QCOMPARE(remote->service(), nullptr);
}

void TestCentralAccessFactory::localRemote()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    factory.setLocalTitleProvider([] { return QStringLiteral("On this computer"); });
    const auto local = factory.localRemote();
    QVERIFY(local->localListingOnly());
    QCOMPARE(local->name(), QStringLiteral("On this computer"));
    // The local remote is made once and the same pointer is handed out again.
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
    // The hook records each idle-timer change, so the final list checks the whole sequence below.
    factory.setSleepDisabled(true);
    QVERIFY(factory.idleTimerDisabled());
    // delaySleep takes seconds: 60 becomes 60000 ms on the scheduler, so 59999 ms leaves it
    // pending and one more ms lets it expire.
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
    // A one-second delay ends after 1000 ms, but the player's setting keeps the idle timer off.
    factory.delaySleep(1);
    stores_->scheduler.advance(1000);
    QVERIFY(factory.idleTimerDisabled());
    QCOMPARE(idle, (QList<bool>{true, true, false, true, false, true, true}));
}

void TestCentralAccessFactory::delaySleepFromAnotherThread()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    // delaySleep is asked off the main thread and the worker is joined before any check.
    QThread *thread = QThread::create([&] { factory.delaySleep(10); });
    thread->start();
    thread->wait();
    delete thread;
    // Polled because the request reaches the main thread only through its event loop.
    QTRY_VERIFY(factory.idleTimerDisabled());
    // 10 s is 10000 ms of scheduler time.
    stores_->scheduler.advance(10000);
    QVERIFY(!factory.idleTimerDisabled());
}

void TestCentralAccessFactory::seams()
{
    auto &factory = CentralAccessFactory::sharedFactory();
    int tests = 0;
    factory.setServerTester([&] { ++tests; });
    // Coming back to the foreground runs the injected server tester once.
    NSNotificationCenterQS::postNotificationName(CentralAccessFactory::WillEnterForegroundNotification, nullptr);
    QTRY_COMPARE(tests, 1);

    QObject news;
    int made = 0;
    factory.setFeedsViewControllerMaker([&] { ++made; return &news; });
    QCOMPARE(factory.feedsViewController(), &news);
    QCOMPARE(factory.feedsViewController(), &news);
    // The maker runs only once; the second call returns the cached controller.
    QCOMPARE(made, 1);
    QObject nav;
    factory.setNavController(&nav);
    QCOMPARE(factory.navController(), &nav);
    QVERIFY(!factory.sharedAdView());
    // With no provider set the ad unit id is empty.
    QVERIFY(CentralAccessFactory::bannerAdUnitId().isEmpty());
    CentralAccessFactory::setBannerAdUnitIdProvider([] { return QStringLiteral("unit"); });
    QCOMPARE(CentralAccessFactory::bannerAdUnitId(), QStringLiteral("unit"));
    // An empty provider is put back so later tests see no ad unit id.
    CentralAccessFactory::setBannerAdUnitIdProvider({});
    QVERIFY(factory.shouldAutorotate());
    QCOMPARE(factory.supportedInterfaceOrientations(), 30);
}

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestCentralAccessFactory)
#include "tst_CentralAccessFactory.moc"
