/*
 * Tests a key-value store that syncs through a shared cloud folder, with each simulated device
 * being a CloudKeyValueStore over the same Paths::cloudDir() and its own state file under a
 * temporary data root. init creates the root and cleanup drops it. Most tests freeze time with
 * FakeClock and FakeScheduler, so pushes and pulls happen only on synchronize() or
 * scheduler.advance(). didChangeExternally emissions are then read through changes(). The cases
 * cover propagation, removal, conflicting writes, quotas, restarts, account switches, damaged
 * records, folder watching and the default store.
 */
#include "platform/CloudKeyValueStore.h"
#include "platform/Paths.h"
#include "support/FakeScheduler.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
// One didChangeExternally emission reduced to its reason code and key list, so tests can compare
// whole reports.
struct Change
{
    int reason;
    QStringList keys;
};

// The changes reported so far, once the queued signals have been delivered.
QList<Change> changes(QSignalSpy &spy)
{
    // Runs pending events so that emissions queued on this thread reach the spy before it is read.
    QCoreApplication::processEvents();
    QList<Change> result;
    for (const QList<QVariant> &args : std::as_const(spy)) {
        // Argument 0 is the reason and argument 1 the keys; sorting makes a report of {"k2","k1"}
        // compare equal to {"k1","k2"}.
        QStringList keys = args.at(1).toStringList();
        keys.sort();
        result.append({args.at(0).toInt(), keys});
    }
    // Each call returns only what arrived since the previous one, so a call whose result is
    // ignored just discards earlier news.
    spy.clear();
    return result;
}
} // namespace

class TestCloudKeyValueStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void changesReachTheOtherDevice();
    void removalPropagates();
    void laterWriteWins_data();
    void laterWriteWins();
    void quotaRefusesAndReports_data();
    void quotaRefusesAndReports();
    void localCopySurvivesRestart();
    void accountChangeIsReported();
    void damagedRecordIsSkipped();
    void watchedFolderDeliversWithoutSynchronize();
    void defaultStoreFollowsPaths();

private:
    std::unique_ptr<CloudKeyValueStore> device(const QString &name);
    std::unique_ptr<TempDataRoot> root_;
};

void TestCloudKeyValueStore::init()
{
    root_ = std::make_unique<TempDataRoot>();
}

void TestCloudKeyValueStore::cleanup()
{
    // Drops the default store before its data root is removed, so the next test's defaultStore()
    // is built for its own root.
    CloudKeyValueStore::resetDefaultForTesting();
    root_.reset();
}

std::unique_ptr<CloudKeyValueStore> TestCloudKeyValueStore::device(const QString &name)
{
    // All devices share one cloud folder but keep their state in a state.json named after the
    // device, so two names act as two machines and reusing a name reopens one.
    return std::make_unique<CloudKeyValueStore>(Paths::cloudDir(),
                                                root_->path() + QLatin1Char('/') + name + QStringLiteral("/state.json"));
}

void TestCloudKeyValueStore::changesReachTheOtherDevice()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    auto a = device("A");
    auto b = device("B");
    QSignalSpy spyA(a.get(), &CloudKeyValueStore::didChangeExternally);
    QSignalSpy spyB(b.get(), &CloudKeyValueStore::didChangeExternally);
    // Separate state files give separate device ids.
    QVERIFY(a->deviceId() != b->deviceId());

    // An int and the string "5" under two keys; B must read back LongLong and QString, so types
    // survive the trip through the folder.
    QVERIFY(a->setObject(5, QStringLiteral("k1")));
    QVERIFY(a->setObject(QStringLiteral("5"), QStringLiteral("k2")));
    QVERIFY(a->synchronize());
    // B's first pull reports everything it found as one InitialSyncChange carrying both keys.
    QVERIFY(b->synchronize());
    auto got = changes(spyB);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].reason, int(CloudKeyValueStore::InitialSyncChange));
    QCOMPARE(got[0].keys, (QStringList{"k1", "k2"}));
    QCOMPARE(b->objectForKey(QStringLiteral("k1")).typeId(), QMetaType::LongLong);
    QCOMPARE(b->objectForKey(QStringLiteral("k1")).toLongLong(), 5);
    QCOMPARE(b->objectForKey(QStringLiteral("k2")).typeId(), QMetaType::QString);
    QVERIFY(changes(spyA).isEmpty()); // its own writes are not news to A

    // Moves the clock so B's write is stamped later than A's.
    clock.advance(1000);
    QVERIFY(b->setObject(QVariantMap{{"n", 1}}, QStringLiteral("k1")));
    QVERIFY(b->synchronize());
    QVERIFY(a->synchronize());
    got = changes(spyA);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].reason, int(CloudKeyValueStore::ServerChange));
    QCOMPARE(got[0].keys, QStringList{"k1"});
    // The nested map's int comes back as qint64, hence the expected value.
    QCOMPARE(a->objectForKey(QStringLiteral("k1")), QVariant(QVariantMap{{"n", qint64(1)}}));
    QVERIFY(changes(spyB).isEmpty());

    // Nothing new: nothing reported, by either.
    QVERIFY(a->synchronize());
    QVERIFY(b->synchronize());
    QVERIFY(changes(spyA).isEmpty());
    QVERIFY(changes(spyB).isEmpty());
}

void TestCloudKeyValueStore::removalPropagates()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    auto a = device("A");
    auto b = device("B");
    QSignalSpy spyB(b.get(), &CloudKeyValueStore::didChangeExternally);
    a->setObject(true, QStringLiteral("gone"));
    a->setObject(1, QStringLiteral("kept"));
    QVERIFY(a->synchronize());
    QVERIFY(b->synchronize());
    changes(spyB);

    // Stamps the removal later than the original write.
    clock.advance(10);
    a->removeObject(QStringLiteral("gone"));
    // The removal takes effect locally at once, before any push.
    QVERIFY(!a->dictionaryRepresentation().contains(QStringLiteral("gone")));
    // Scheduled push, then B's pull.
    scheduler.advance(1000);
    QVERIFY(b->synchronize());
    const auto got = changes(spyB);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].keys, QStringList{"gone"});
    QVERIFY(!b->objectForKey(QStringLiteral("gone")).isValid());
    QCOMPARE(b->dictionaryRepresentation().keys(), QStringList{"kept"});

    // A device that never held the key learns nothing from its removal.
    auto c = device("C");
    QSignalSpy spyC(c.get(), &CloudKeyValueStore::didChangeExternally);
    QVERIFY(c->synchronize());
    const auto gotC = changes(spyC);
    // C's initial sync lists only "kept", so a removed key is not reported to a device that never
    // held it.
    QCOMPARE(gotC.size(), 1);
    QCOMPARE(gotC[0].keys, QStringList{"kept"});
}

void TestCloudKeyValueStore::laterWriteWins_data()
{
    QTest::addColumn<qint64>("gapMs");
    QTest::addColumn<bool>("bSawA");
    // In the first row B writes 1000 ms later without having seen A's value. In the second both
    // share one clock reading but B had synced A's write first. Either way B wins, and the third
    // row only demands agreement.
    QTest::addColumn<QString>("winner"); // empty: either, as long as both agree
    QTest::newRow("unseen, one second later") << qint64(1000) << false << QStringLiteral("from B");
    QTest::newRow("seen, same clock reading") << qint64(0) << true << QStringLiteral("from B");
    QTest::newRow("unseen, same clock reading") << qint64(0) << false << QString();
}

void TestCloudKeyValueStore::laterWriteWins()
{
    QFETCH(qint64, gapMs);
    QFETCH(bool, bSawA);
    QFETCH(QString, winner);
    FakeClock clock;
    FakeScheduler scheduler(clock);
    auto a = device("A");
    auto b = device("B");
    QSignalSpy spyA(a.get(), &CloudKeyValueStore::didChangeExternally);
    QSignalSpy spyB(b.get(), &CloudKeyValueStore::didChangeExternally);
    a->setObject(QStringLiteral("first"), QStringLiteral("k"));
    QVERIFY(a->synchronize());
    QVERIFY(b->synchronize());
    changes(spyB);

    // A's second write reaches B before B writes only when bSawA is set.
    a->setObject(QStringLiteral("from A"), QStringLiteral("k"));
    if (bSawA) {
        QVERIFY(a->synchronize());
        QVERIFY(b->synchronize());
        changes(spyB);
    }
    clock.advance(gapMs);
    b->setObject(QStringLiteral("from B"), QStringLiteral("k"));
    // B pushes, A syncs, then B syncs again, so each side has had the chance to see the other's
    // write.
    QVERIFY(b->synchronize());
    QVERIFY(a->synchronize());
    QVERIFY(b->synchronize());
    const QString onA = a->objectForKey(QStringLiteral("k")).toString();
    QCOMPARE(b->objectForKey(QStringLiteral("k")).toString(), onA);
    if (!winner.isEmpty())
        QCOMPARE(onA, winner);
    // Whoever lost heard about the winning value, the winner heard nothing.
    const auto gotA = changes(spyA);
    const auto gotB = changes(spyB);
    // Exactly one emission in total: only the side whose value lost reports.
    QCOMPARE(gotA.size() + gotB.size(), 1);
    QCOMPARE((gotA.isEmpty() ? gotB : gotA).first().keys, QStringList{"k"});
    // A reported nothing exactly when A's own value won.
    QCOMPARE(gotA.isEmpty(), onA == QStringLiteral("from A"));
}

void TestCloudKeyValueStore::quotaRefusesAndReports_data()
{
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("bytes") << false;
    QTest::newRow("keys") << true;
}

void TestCloudKeyValueStore::quotaRefusesAndReports()
{
    QFETCH(bool, byKeys);
    FakeClock clock;
    FakeScheduler scheduler(clock);
    auto a = device("A");
    QSignalSpy spy(a.get(), &CloudKeyValueStore::didChangeExternally);
    QString refused;
    if (byKeys) {
        // Fills the store to QuotaKeys distinct keys, so any new key exceeds the key limit.
        for (int i = 0; i < CloudKeyValueStore::QuotaKeys; ++i)
            QVERIFY(a->setObject(i, QStringLiteral("key%1").arg(i)));
        QVERIFY(a->setObject(-1, QStringLiteral("key0"))); // replacing keeps the count
        refused = QStringLiteral("one too many");
        QVERIFY(!a->setObject(1, refused));
    } else {
        // 600 KiB is accepted, but adding 300 KiB more under a new key (900 KiB in all) is
        // refused.
        QVERIFY(a->setObject(QByteArray(600 * 1024, 'a'), QStringLiteral("big")));
        refused = QStringLiteral("bigger");
        QVERIFY(!a->setObject(QByteArray(300 * 1024, 'b'), refused));
        // Replacing a value counts only the new one.
        QVERIFY(a->setObject(QByteArray(700 * 1024, 'c'), QStringLiteral("big")));
    }
    QVERIFY(!a->objectForKey(refused).isValid());
    // The refusal is reported as a QuotaViolationChange naming only the refused key.
    const auto got = changes(spy);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].reason, int(CloudKeyValueStore::QuotaViolationChange));
    QCOMPARE(got[0].keys, QStringList{refused});
    QVERIFY(a->synchronize());
    // After syncing, no record exists for the refused key; record files are named by the key's
    // UTF-8 bytes in unpadded base64url plus ".json".
    QVERIFY(!QFile::exists(Paths::cloudDir() + QStringLiteral("/KeyValueStore/")
                           + QString::fromLatin1(refused.toUtf8().toBase64(QByteArray::Base64UrlEncoding
                                                                          | QByteArray::OmitTrailingEquals))
                           + QStringLiteral(".json")));
}

void TestCloudKeyValueStore::localCopySurvivesRestart()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    QString id;
    {
        auto a = device("A");
        // Kept to prove the reopened device keeps its identity.
        id = a->deviceId();
        a->setObject(QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC), QStringLiteral("when"));
        // Gone before the change was pushed.
    }
    // Reopened from the same state file: the same id, and the value written before the first
    // instance went is still there to push.
    auto a = device("A");
    QCOMPARE(a->deviceId(), id);
    QCOMPARE(a->objectForKey(QStringLiteral("when")).toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
    QVERIFY(a->synchronize());
    auto b = device("B");
    QVERIFY(b->synchronize());
    // A QDateTime value keeps its type on the other device.
    QCOMPARE(b->objectForKey(QStringLiteral("when")).typeId(), QMetaType::QDateTime);
}

void TestCloudKeyValueStore::accountChangeIsReported()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    // One state file used first against account1's folder, then against account2's.
    const QString state = root_->path() + QStringLiteral("/A/state.json");
    {
        CloudKeyValueStore a(root_->path() + QStringLiteral("/account1"), state);
        a.setObject(1, QStringLiteral("old"));
        QVERIFY(a.synchronize());
    }
    {
        CloudKeyValueStore other(root_->path() + QStringLiteral("/account2"), root_->path() + "/B/state.json");
        other.setObject(2, QStringLiteral("new"));
        QVERIFY(other.synchronize());
    }
    // A's state reopened over account2's folder: the local copy from account1 is already gone
    // before any sync.
    CloudKeyValueStore a(root_->path() + QStringLiteral("/account2"), state);
    QSignalSpy spy(&a, &CloudKeyValueStore::didChangeExternally);
    QVERIFY(!a.objectForKey(QStringLiteral("old")).isValid());
    QVERIFY(a.synchronize());
    const auto got = changes(spy);
    QCOMPARE(got.size(), 1);
    // The first sync reports an AccountChange naming both the dropped "old" and the arrived "new".
    QCOMPARE(got[0].reason, int(CloudKeyValueStore::AccountChange));
    QCOMPARE(got[0].keys, (QStringList{"new", "old"}));
    QCOMPARE(a.dictionaryRepresentation(), (QVariantMap{{"new", qint64(2)}}));
}

void TestCloudKeyValueStore::damagedRecordIsSkipped()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    auto a = device("A");
    a->setObject(1, QStringLiteral("k"));
    QVERIFY(a->synchronize());
    // An unparsable record beside A's; B's sync must still succeed and load only "k".
    QFile junk(Paths::cloudDir() + QStringLiteral("/KeyValueStore/junk.json"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("{not json");
    junk.close();
    auto b = device("B");
    QVERIFY(b->synchronize());
    QCOMPARE(b->dictionaryRepresentation(), (QVariantMap{{"k", qint64(1)}}));
}

void TestCloudKeyValueStore::watchedFolderDeliversWithoutSynchronize()
{
    // Real timers and a real folder watch: no synchronize() on either side.
    auto a = device("A");
    auto b = device("B");
    QSignalSpy spyA(a.get(), &CloudKeyValueStore::didChangeExternally);
    QSignalSpy spyB(b.get(), &CloudKeyValueStore::didChangeExternally);
    // B syncs once on the still-empty folder, so A's later value arrives as a ServerChange rather
    // than in an initial sync.
    QVERIFY(b->synchronize());
    a->setObject(QStringLiteral("hello"), QStringLiteral("greeting"));
    // Allows up to 10 s for A's timed push and B's watch-triggered pull.
    QTRY_COMPARE_WITH_TIMEOUT(spyB.count(), 1, 10000);
    QCOMPARE(spyB.at(0).at(0).toInt(), int(CloudKeyValueStore::ServerChange));
    QCOMPARE(spyB.at(0).at(1).toStringList(), QStringList{"greeting"});
    QCOMPARE(b->objectForKey(QStringLiteral("greeting")).toString(), QStringLiteral("hello"));
    // Let the last pulls and state writes run before the stores go.
    QTest::qWait(1500); // proves that no further change is reported, while the last pulls run
    QCOMPARE(spyA.count(), 0);
    QCOMPARE(spyB.count(), 1);
}

void TestCloudKeyValueStore::defaultStoreFollowsPaths()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    CloudKeyValueStore &store = CloudKeyValueStore::defaultStore();
    // While the data root stays the same, defaultStore() returns the same object.
    QCOMPARE(&CloudKeyValueStore::defaultStore(), &store);
    QCOMPARE(store.cloudFolder(), Paths::cloudDir());
    QVERIFY(store.setObject(1, QStringLiteral("k")));
    {
        TempDataRoot other;
        // A new TempDataRoot moves the paths, and defaultStore() then builds a new store under it
        // with none of the old keys.
        CloudKeyValueStore &fresh = CloudKeyValueStore::defaultStore();
        QVERIFY(&fresh != &store);
        QCOMPARE(fresh.cloudFolder(), other.path() + QStringLiteral("/Cloud"));
        QVERIFY(!fresh.objectForKey(QStringLiteral("k")).isValid());
        QVERIFY(!store.synchronize()); // the former store no longer syncs
        // Resets inside the scope so the fresh store goes before other's folder is removed.
        CloudKeyValueStore::resetDefaultForTesting();
    }
    // The first store's unsynced "k" never reached its folder: either there is no KeyValueStore
    // directory or it holds no .json records.
    QVERIFY(!QDir(root_->path() + QStringLiteral("/Cloud/KeyValueStore")).exists()
            || QDir(root_->path() + QStringLiteral("/Cloud/KeyValueStore")).entryList({"*.json"}).isEmpty());
}

QTEST_GUILESS_MAIN(TestCloudKeyValueStore)
#include "tst_CloudKeyValueStore.moc"
