#include "foundation/QSCloudDefaults.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/PlistEqual.h"
#include "platform/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <optional>

namespace {

// Records the announcements of some plain keys.
class PostRecorder final : public QObject
{
public:
    struct Post
    {
        QString name;
        QObject *sender;
        bool onMain;
    };

    explicit PostRecorder(const QStringList &keys)
    {
        for (const QString &key : keys)
            NotificationCenter::defaultCenter().addObserver(this, key, [this](const Notification &n) {
                QMutexLocker locker(&lock_);
                posts_.append({n.name, n.object.data(), isMainThread()});
            });
    }
    QList<Post> posts() const
    {
        QMutexLocker locker(&lock_);
        return posts_;
    }
    QStringList names() const
    {
        QStringList result;
        for (const Post &post : posts())
            result << post.name;
        return result;
    }

private:
    mutable QMutex lock_;
    QList<Post> posts_;
};

QString stored(const QString &key)
{
    return QSCloudDefaults::cloudKey(key);
}

SettingsStore &standard()
{
    return SettingsStore::standard();
}

CloudKeyValueStore &cloud()
{
    return CloudKeyValueStore::defaultStore();
}

// The records in the shared cloud folder, file by file.
QMap<QString, QByteArray> cloudRecords()
{
    QMap<QString, QByteArray> records;
    QDir dir(Paths::cloudDir() + QStringLiteral("/KeyValueStore"));
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            records.insert(name, file.readAll());
    }
    return records;
}

} // namespace

class TestQSCloudDefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void unchangedValueWritesAndPostsNothing_data();
    void unchangedValueWritesAndPostsNothing();
    void newValueWritesBothStoresAndPostsOnce();
    void nilRemovesEverywhereAndAlwaysPosts();
    void updateCloudNoLeavesTheCloudAlone();
    void getRuleAndTypedGetters();
    void registrationLayerAnswersWithoutTableFallback();
    void typedValuesRoundTrip();
    void toggleOfNeverStoredDefaultYesStoresNo();
    void removeObjectForKeyUsesTheKeyUnchanged();
    void resetKeepsValuesOnlyTheStandardSettingsHold();
    void cloudChangeFromAnotherDeviceIsAppliedNotEchoed();
    void cloudRemovalRemovesTheLocalCopy();
    void secondStartSyncingReceivesOnce();
    void stoppedSyncingPicksUpChangesAtNextStart();
    void quotaViolationKeepsTheLocalValue();
    void accountChangeFromAnotherThreadPostsOnMain();
    void failedSynchronizeIsLogged();

private:
    // Another device on the same cloud account, with its own data root.
    std::unique_ptr<CloudKeyValueStore> otherDevice();
    // Lets the stores exchange: pushes and pulls on both sides, then delivers the reports.
    void exchange(CloudKeyValueStore &other);
    // The QSCloudDefaults lines, as "<flag> <text>".
    QStringList cloudLines() const { return log_->lines(QStringLiteral("QSCloudDefaults")); }

    std::optional<SyncedStoresFixture> stores_;
    std::unique_ptr<QTemporaryDir> otherRoot_;
    std::optional<LogCapture> log_;
};

void TestQSCloudDefaults::init()
{
    stores_.emplace();
    otherRoot_ = std::make_unique<QTemporaryDir>();
    log_.emplace();
}

void TestQSCloudDefaults::cleanup()
{
    log_.reset();
    otherRoot_.reset();
    stores_.reset();
}

std::unique_ptr<CloudKeyValueStore> TestQSCloudDefaults::otherDevice()
{
    return std::make_unique<CloudKeyValueStore>(Paths::cloudDir(), otherRoot_->filePath("CloudKeyValueStore.json"));
}

void TestQSCloudDefaults::exchange(CloudKeyValueStore &other)
{
    stores_->clock.advance(10);
    QVERIFY(other.synchronize());
    QVERIFY(cloud().synchronize());
    QCoreApplication::processEvents();
}

void TestQSCloudDefaults::unchangedValueWritesAndPostsNothing_data()
{
    QTest::addColumn<bool>("registerOnly");
    QTest::addColumn<QVariant>("current");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("stored string") << false << QVariant("abc") << QVariant("abc");
    QTest::newRow("stored integer, set as double") << false << QVariant(qint64(3)) << QVariant(3.0);
    QTest::newRow("stored array") << false << QVariant(QVariantList{"a", qint64(1)})
                                  << QVariant(QVariantList{"a", qint64(1)});
    QTest::newRow("registered default") << true << QVariant(true) << QVariant(true);
}

void TestQSCloudDefaults::unchangedValueWritesAndPostsNothing()
{
    QFETCH(bool, registerOnly);
    QFETCH(QVariant, current);
    QFETCH(QVariant, value);
    if (registerOnly) {
        QSCloudDefaults::addDefault(current, "K");
    } else {
        QSCloudDefaults::setObject(current, "K");
        // Take the cloud copy away: a write would bring it back.
        cloud().removeObject(stored("K"));
    }
    PostRecorder posts({"K"});
    QSCloudDefaults::setObject(value, "K");
    QVERIFY(posts.posts().isEmpty());
    QVERIFY(!cloud().objectForKey(stored("K")).isValid());
    QCOMPARE(standard().persistentDomain().contains(stored("K")), !registerOnly);
}

void TestQSCloudDefaults::newValueWritesBothStoresAndPostsOnce()
{
    QSCloudDefaults::addDefault(true, "QSShowRecents");
    PostRecorder posts({"QSShowRecents"});
    QSCloudDefaults::setBool(false, "QSShowRecents");
    QCOMPARE(posts.names(), QStringList{"QSShowRecents"});
    QCOMPARE(posts.posts().at(0).sender, &QSCloudDefaults::sharedInstance());
    QVERIFY(posts.posts().at(0).onMain);
    QCOMPARE(standard().persistentDomain().value("QSCloudKey2-QSShowRecents"), QVariant(false));
    QCOMPARE(cloud().objectForKey("QSCloudKey2-QSShowRecents"), QVariant(false));

    // A string is never equal to a number: "5" replaces 5.
    QSCloudDefaults::setInteger(5, "N");
    QSCloudDefaults::setObject("5", "N");
    QCOMPARE(QSCloudDefaults::objectForKey("N").typeId(), QMetaType::QString);
    QCOMPARE(posts.names().size(), 1); // "N" is not recorded; the first post stays the only one
}

void TestQSCloudDefaults::nilRemovesEverywhereAndAlwaysPosts()
{
    QSCloudDefaults::setString("x", "K");
    PostRecorder posts({"K", "Never"});
    QSCloudDefaults::setObject({}, "K");
    QVERIFY(!standard().objectForKey(stored("K")).isValid());
    QVERIFY(!cloud().objectForKey(stored("K")).isValid());
    QSCloudDefaults::setObject({}, "Never");
    QSCloudDefaults::setObject({}, "Never");
    QCOMPARE(posts.names(), (QStringList{"K", "Never", "Never"}));
}

void TestQSCloudDefaults::updateCloudNoLeavesTheCloudAlone()
{
    PostRecorder posts({"K"});
    QSCloudDefaults::setObject(qint64(7), "K", false);
    QCOMPARE(QSCloudDefaults::integerForKey("K"), 7);
    QVERIFY(!cloud().objectForKey(stored("K")).isValid());
    QCOMPARE(posts.names(), QStringList{"K"});
}

void TestQSCloudDefaults::getRuleAndTypedGetters()
{
    QSCloudDefaults::addDefault(qint64(4), "Registered");
    QCOMPARE(QSCloudDefaults::objectForKey("Registered"), QVariant(qint64(4)));
    QCOMPARE(QSCloudDefaults::defaultForKey("Registered"), QVariant(qint64(4)));
    QCOMPARE(QSCloudDefaults::integerForKey("Registered"), 4);

    QVERIFY(!QSCloudDefaults::objectForKey("Unknown").isValid());
    QVERIFY(!QSCloudDefaults::defaultForKey("Unknown").isValid());
    QCOMPARE(QSCloudDefaults::boolForKey("Unknown"), false);
    QCOMPARE(QSCloudDefaults::integerForKey("Unknown"), 0);
    QCOMPARE(QSCloudDefaults::floatForKey("Unknown"), 0.0f);
    QCOMPARE(QSCloudDefaults::doubleForKey("Unknown"), 0.0);
    QVERIFY(QSCloudDefaults::stringForKey("Unknown").isNull());
    QVERIFY(QSCloudDefaults::dataForKey("Unknown").isNull());

    // Reads look at the standard settings only, never at the cloud.
    cloud().setObject("cloud only", stored("CloudOnly"));
    QVERIFY(!QSCloudDefaults::objectForKey("CloudOnly").isValid());
}

void TestQSCloudDefaults::registrationLayerAnswersWithoutTableFallback()
{
    QSCloudDefaults::addDefault("dflt", "K");
    QCOMPARE(QSCloudDefaults::objectForKey("K", false), QVariant("dflt"));
    QCOMPARE(standard().registeredDefaults().value("QSCloudKey2-K"), QVariant("dflt"));
    QVERIFY(!standard().registeredDefaults().contains("K"));

    // A new standard settings object has no registration layer: only the table answers.
    SettingsStore::resetSharedForTesting();
    QVERIFY(!QSCloudDefaults::objectForKey("K", false).isValid());
    QCOMPARE(QSCloudDefaults::objectForKey("K"), QVariant("dflt"));
}

void TestQSCloudDefaults::typedValuesRoundTrip()
{
    QSCloudDefaults::setBool(true, "B");
    QSCloudDefaults::setFloat(1.5f, "F");
    QSCloudDefaults::setDouble(2.25, "D");
    QSCloudDefaults::setInteger(-9000000000LL, "I");
    QSCloudDefaults::setString("text", "S");
    QSCloudDefaults::setData(QByteArray("\x00\x01", 2), "Data");
    QCOMPARE(QSCloudDefaults::boolForKey("B"), true);
    QCOMPARE(QSCloudDefaults::objectForKey("B").typeId(), QMetaType::Bool);
    QCOMPARE(QSCloudDefaults::floatForKey("F"), 1.5f);
    QCOMPARE(QSCloudDefaults::doubleForKey("D"), 2.25);
    QCOMPARE(QSCloudDefaults::integerForKey("I"), -9000000000LL);
    QCOMPARE(QSCloudDefaults::stringForKey("S"), QString("text"));
    QCOMPARE(QSCloudDefaults::dataForKey("Data"), QByteArray("\x00\x01", 2));
    QCOMPARE(cloud().objectForKey(stored("I")), QVariant(qint64(-9000000000LL)));

    // A null string removes the key, as nil does.
    PostRecorder posts({"S"});
    QSCloudDefaults::setString(QString(), "S");
    QVERIFY(!QSCloudDefaults::objectForKey("S").isValid());
    QCOMPARE(posts.names(), QStringList{"S"});
}

void TestQSCloudDefaults::toggleOfNeverStoredDefaultYesStoresNo()
{
    QSCloudDefaults::addDefault(true, "QSSavePasswords");
    PostRecorder posts({"QSSavePasswords"});
    QCOMPARE(QSCloudDefaults::toggleBoolForKey("QSSavePasswords"), false);
    QCOMPARE(standard().persistentDomain().value(stored("QSSavePasswords")), QVariant(false));
    QCOMPARE(cloud().objectForKey(stored("QSSavePasswords")), QVariant(false));
    QCOMPARE(QSCloudDefaults::toggleBoolForKey("QSSavePasswords"), true);
    QCOMPARE(posts.names(), (QStringList{"QSSavePasswords", "QSSavePasswords"}));
}

void TestQSCloudDefaults::removeObjectForKeyUsesTheKeyUnchanged()
{
    QSCloudDefaults::setString("v", "K");
    PostRecorder posts({"K"});
    QSCloudDefaults::removeObjectForKey("K");
    QCOMPARE(QSCloudDefaults::stringForKey("K"), QString("v"));
    QCOMPARE(cloud().objectForKey(stored("K")), QVariant("v"));

    QSCloudDefaults::removeObjectForKey(stored("K"));
    QVERIFY(!QSCloudDefaults::objectForKey("K").isValid());
    QVERIFY(!cloud().objectForKey(stored("K")).isValid());
    QVERIFY(posts.posts().isEmpty());
}

void TestQSCloudDefaults::resetKeepsValuesOnlyTheStandardSettingsHold()
{
    QSCloudDefaults::addDefault("dflt", "R");
    QSCloudDefaults::setString("both", "A");
    QSCloudDefaults::setString("both", "R");
    QSCloudDefaults::setObject("local", "B", false);
    PostRecorder posts({"A", "B", "R"});
    QSCloudDefaults::resetAllValues();
    QVERIFY(!QSCloudDefaults::objectForKey("A").isValid());
    QVERIFY(cloud().dictionaryRepresentation().isEmpty());
    QCOMPARE(QSCloudDefaults::stringForKey("B"), QString("local"));
    QCOMPARE(QSCloudDefaults::stringForKey("R"), QString("dflt"));
    QVERIFY(posts.posts().isEmpty());
    // The removals reached the account too.
    QVERIFY(QDir(Paths::cloudDir()).exists());
    const auto other = otherDevice();
    QVERIFY(other->synchronize());
    QVERIFY(other->dictionaryRepresentation().isEmpty());
}

void TestQSCloudDefaults::cloudChangeFromAnotherDeviceIsAppliedNotEchoed()
{
    QSCloudDefaults::addDefault(true, "QSShowRecents");
    QSCloudDefaults::startSyncing();
    const QString secret = QStringLiteral("http://user:pa55word@host/stream");
    PostRecorder posts({"QSShowRecents", "QSStreams", "Foreign"});
    auto other = otherDevice();
    other->setObject(false, "QSCloudKey2-QSShowRecents");
    other->setObject(QVariantList{secret}, "QSCloudKey2-QSStreams");
    other->setObject("x", "Foreign");
    exchange(*other);
    QTRY_COMPARE(posts.names().size(), 2);
    QStringList names = posts.names();
    names.sort();
    QCOMPARE(names, (QStringList{"QSShowRecents", "QSStreams"}));
    for (const auto &post : posts.posts()) {
        QVERIFY(post.onMain);
        QCOMPARE(post.sender, &QSCloudDefaults::sharedInstance());
    }
    QCOMPARE(QSCloudDefaults::objectForKey("QSShowRecents"), QVariant(false));
    QCOMPARE(QSCloudDefaults::objectForKey("QSStreams"), QVariant(QVariantList{secret}));
    // Keys without the prefix are not the store's.
    QVERIFY(!standard().objectForKey("Foreign").isValid());
    QVERIFY(!QSCloudDefaults::objectForKey("Foreign").isValid());

    // The value arrived from the cloud: nothing is written back there.
    const auto before = cloudRecords();
    QVERIFY(!before.isEmpty());
    stores_->clock.advance(10);
    stores_->scheduler.advance(5000);
    QVERIFY(cloud().synchronize());
    QCOMPARE(cloudRecords(), before);

    // The log names the key, never the value.
    const QStringList lines = cloudLines();
    QVERIFY(lines.contains("4 fromCloud: QSStreams"));
    QVERIFY(lines.contains("4 fromCloud: QSShowRecents"));
    for (const QString &line : lines)
        QVERIFY2(!line.contains("pa55word"), qPrintable(line));
}

void TestQSCloudDefaults::cloudRemovalRemovesTheLocalCopy()
{
    QSCloudDefaults::setString("mine", "K");
    QSCloudDefaults::startSyncing();
    auto other = otherDevice();
    QVERIFY(other->synchronize());
    QCOMPARE(other->objectForKey(stored("K")), QVariant("mine"));
    PostRecorder posts({"K"});
    other->removeObject(stored("K"));
    exchange(*other);
    QTRY_COMPARE(posts.names(), QStringList{"K"});
    QVERIFY(!QSCloudDefaults::objectForKey("K").isValid());
    QVERIFY(!standard().persistentDomain().contains(stored("K")));
}

void TestQSCloudDefaults::secondStartSyncingReceivesOnce()
{
    QSCloudDefaults::startSyncing();
    QSCloudDefaults::startSyncing();
    auto other = otherDevice();
    other->setObject(qint64(2), stored("K"));
    PostRecorder posts({"K"});
    exchange(*other);
    QTRY_COMPARE(posts.names(), QStringList{"K"});
    QCoreApplication::processEvents();
    QCOMPARE(cloudLines().count("4 fromCloud: K"), 1);
    QCOMPARE(cloudLines().count("4 iCloud sync success"), 2);
}

void TestQSCloudDefaults::stoppedSyncingPicksUpChangesAtNextStart()
{
    QSCloudDefaults::startSyncing();
    QSCloudDefaults::stopSyncing();
    auto other = otherDevice();
    other->setObject("later", stored("K"));
    PostRecorder posts({"K"});
    exchange(*other);
    QCoreApplication::processEvents();
    QVERIFY(posts.posts().isEmpty());
    QVERIFY(!QSCloudDefaults::objectForKey("K").isValid());

    // The store delivers what arrived meanwhile again once syncing restarts.
    stores_->clock.advance(10);
    other->setObject("latest", stored("K"));
    QVERIFY(other->synchronize());
    QSCloudDefaults::startSyncing();
    QTRY_COMPARE(posts.names(), QStringList{"K"});
    QCOMPARE(QSCloudDefaults::stringForKey("K"), QString("latest"));
}

void TestQSCloudDefaults::quotaViolationKeepsTheLocalValue()
{
    QSCloudDefaults::setString("small", "Big");
    QSCloudDefaults::startSyncing();
    PostRecorder posts({"Big"});
    const QString big(int(CloudKeyValueStore::QuotaBytes), QLatin1Char('x'));
    QSCloudDefaults::setString(big, "Big");
    QTRY_VERIFY(cloudLines().contains("1 iCloud NSUbiquitousKeyValueStoreQuotaViolationChange"));
    QCoreApplication::processEvents();
    QCOMPARE(QSCloudDefaults::stringForKey("Big"), big);
    QCOMPARE(cloud().objectForKey(stored("Big")), QVariant("small"));
    QCOMPARE(posts.names(), QStringList{"Big"});
}

void TestQSCloudDefaults::accountChangeFromAnotherThreadPostsOnMain()
{
    cloud().setObject("new account", stored("K"));
    cloud().setObject("x", "Foreign");
    PostRecorder posts({"K"});
    std::unique_ptr<QThread> thread(QThread::create([] {
        QSCloudDefaults::sharedInstance().receiveUpdatesFromiCloud(CloudKeyValueStore::AccountChange,
                                                                   {"Foreign", stored("K")});
    }));
    thread->start();
    thread->wait();
    QTRY_COMPARE(posts.names(), QStringList{"K"});
    QVERIFY(posts.posts().at(0).onMain);
    QCOMPARE(QSCloudDefaults::stringForKey("K"), QString("new account"));
    const QStringList lines = cloudLines();
    QVERIFY(lines.contains("4 iCloud NSUbiquitousKeyValueStoreAccountChange"));
    QCOMPARE(lines.filter("fromCloud").size(), 1);
}

void TestQSCloudDefaults::failedSynchronizeIsLogged()
{
    // An account folder that cannot be made: a plain file stands in its way.
    QFile blocker(stores_->root.path() + "/blocker");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("REELCAST_CLOUD_DIR", (blocker.fileName() + "/Cloud").toUtf8());
    QSCloudDefaults::startSyncing();
    QVERIFY(cloudLines().contains("1 iCloud synchronize failed"));

    qputenv("REELCAST_CLOUD_DIR", (stores_->root.path() + "/Cloud").toUtf8());
    QSCloudDefaults::startSyncing();
    QVERIFY(cloudLines().contains("4 iCloud sync success"));
}

QTEST_GUILESS_MAIN(TestQSCloudDefaults)
#include "tst_QSCloudDefaults.moc"
