/*
 * Tests a key-value store whose values are kept as keychain items. Each test gets a fresh
 * temporary data root, where the default keychain keeps its items in keychain.json, and a log
 * capture for checking error messages. Some tests install a memory keychain or a refusing keychain
 * through KeychainStore::setItems, and cleanup resets it to nullptr so no test inherits another's
 * keychain. Several reads go through a second store object for the same service on purpose. This
 * shows that the value came back from storage rather than from the state of the object that wrote
 * it.
 */
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/PersistentUserDefaults.h"
#include "platform/FileKeychainStore.h"
#include "platform/MemoryKeychainStore.h"
#include "platform/Paths.h"
#include "platform/PlistCodec.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TempDataRoot.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace {
// A keychain that refuses every write, as one without the shared access group does.
class RefusingKeychain final : public LocalKeychainStore
{
public:
    // Lookups and removals report no item, so a saved device id is never found; add and update
    // return a non-zero error code, so every save attempt fails.
    int copyMatching(const KeychainQuery &, QByteArray *) override { return ItemNotFound; }
    int add(const KeychainQuery &, const QByteArray &) override { return -34018; }
    int update(const KeychainQuery &, const QByteArray &) override { return -34018; }
    int remove(const KeychainQuery &) override { return ItemNotFound; }
};

// Reads the items array from the keychain file under the current data root. If the file cannot be
// opened it returns an empty array, which the tests read as nothing stored; malformed JSON also
// yields an empty array, because the document's object is then empty.
QJsonArray keychainFileItems()
{
    QFile file(Paths::dataRoot() + QStringLiteral("/keychain.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("items")).toArray();
}
} // namespace

class TestPersistentUserDefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void valuesKeepTheirType_data();
    void valuesKeepTheirType();
    void setReplacesOneItemPerKey();
    void itemAttributes();
    void nilAndDeleteRemoveTheItem();
    void undecodableDataReadsNil();
    void deviceIdIsStable();
    void deviceIdWhenKeychainRefuses();
    void countersRunOnKeychainItems();

private:
    // Recreated in init so each test writes to its own data root; cleanup drops it last, after the
    // keychain and log are reset.
    std::unique_ptr<TempDataRoot> root_;
    // Optional so init can emplace a fresh capture per test and cleanup can end it before the data
    // root goes away.
    std::optional<LogCapture> log_;
};

void TestPersistentUserDefaults::init()
{
    root_ = std::make_unique<TempDataRoot>();
    log_.emplace();
}

void TestPersistentUserDefaults::cleanup()
{
    // The fake keychains that tests install live on their stacks and are already destroyed by now,
    // so the pointer must be cleared before any later test touches the keychain.
    KeychainStore::setItems(nullptr);
    log_.reset();
    root_.reset();
}

void TestPersistentUserDefaults::valuesKeepTheirType_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    const QDateTime date(QDate(2026, 2, 3), QTime(4, 5, 6, 7), Qt::UTC);
    // Integers come back widened to qint64, so the expected type differs from the stored one,
    // while a string of digits stays a string.
    QTest::newRow("integer") << QVariant(3) << QVariant(qint64(3));
    QTest::newRow("digits string") << QVariant(QStringLiteral("3")) << QVariant(QStringLiteral("3"));
    QTest::newRow("bool") << QVariant(true) << QVariant(true);
    QTest::newRow("date") << QVariant(date) << QVariant(date);
    // Nested values are widened too: the map's int 2 is expected back as qint64 2, and the date is
    // unchanged.
    QTest::newRow("dictionary") << QVariant(QVariantMap{{"countKey", 2}, {"dateKey", date}})
                                << QVariant(QVariantMap{{"countKey", qint64(2)}, {"dateKey", date}});
}

void TestPersistentUserDefaults::valuesKeepTheirType()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    PersistentUserDefaults store = PersistentUserDefaults::sharedQuellmoorDefaults();
    QVERIFY(store.checkSetObject(value, QStringLiteral("k")));
    // Another object for the same service reads the same item, from the file.
    const QVariant got = PersistentUserDefaults::sharedQuellmoorDefaults().objectForKey(QStringLiteral("k"));
    // The type is checked on its own so the test pins the widened integer type, not just an equal
    // value.
    QCOMPARE(got.typeId(), expected.typeId());
    QCOMPARE(got, expected);
}

void TestPersistentUserDefaults::setReplacesOneItemPerKey()
{
    MemoryKeychainStore keychain;
    KeychainStore::setItems(&keychain);
    PersistentUserDefaults store(QStringLiteral("svc"), QString());
    QVERIFY(store.checkSetObject(1, QStringLiteral("a")));
    QVERIFY(store.checkSetObject(2, QStringLiteral("a")));
    store.setObject(QStringLiteral("three"), QStringLiteral("a"));
    QVERIFY(store.checkSetObject(1, QStringLiteral("b")));
    // Three writes to a and one to b leave two items, so setting a key replaces its item instead
    // of adding another.
    QCOMPARE(keychain.count(), 2);
    QCOMPARE(store.objectForKey(QStringLiteral("a")), QVariant(QStringLiteral("three")));
    // Creating on a key that already exists reports DuplicateItem and does not overwrite it.
    QCOMPARE(store.createKeychainValue("x", QStringLiteral("a")), int(KeychainStore::DuplicateItem));
    // update takes already-encoded bytes, so the number is archived with PlistCodec first;
    // integerForKey then decodes 5 from the replaced item.
    QCOMPARE(store.updateKeychainValue(PlistCodec::archive(5), QStringLiteral("b")), int(KeychainStore::Success));
    QCOMPARE(store.integerForKey(QStringLiteral("b")), 5);
    QCOMPARE(keychain.count(), 2);
}

void TestPersistentUserDefaults::itemAttributes()
{
    // The team id is read from the environment only while the shared store is built. The object
    // keeps its group after the variable is unset, but sharedAccessGroup then falls back to
    // DefaultTeamId.
    qputenv("REELCAST_TEAM_ID", "TEAM123456");
    PersistentUserDefaults shared = PersistentUserDefaults::sharedQuellmoorDefaults();
    qunsetenv("REELCAST_TEAM_ID");
    QCOMPARE(shared.keychainId(), QStringLiteral("qs_sharedDefaults"));
    QCOMPARE(shared.keychainGroup(), QStringLiteral("TEAM123456.QuellmoorFamily"));
    QCOMPARE(PersistentUserDefaults::sharedAccessGroup(),
             QString::fromLatin1(PersistentUserDefaults::DefaultTeamId) + QStringLiteral(".QuellmoorFamily"));
    QVERIFY(shared.checkSetObject(QStringLiteral("v"), QStringLiteral("QS_Key")));

    // The file holds one item with the service and group in clear text and the key base64-encoded
    // in both the account and generic attributes.
    const QJsonArray items = keychainFileItems();
    QCOMPARE(items.size(), 1);
    const QJsonObject item = items.first().toObject();
    QCOMPARE(item.value("service").toString(), QStringLiteral("qs_sharedDefaults"));
    QCOMPARE(item.value("accessGroup").toString(), QStringLiteral("TEAM123456.QuellmoorFamily"));
    QCOMPARE(QByteArray::fromBase64(item.value("account").toString().toLatin1()), QByteArray("QS_Key"));
    QCOMPARE(QByteArray::fromBase64(item.value("generic").toString().toLatin1()), QByteArray("QS_Key"));

    // A store of another service or another group does not see it.
    QVERIFY(!PersistentUserDefaults(QStringLiteral("other"), QString()).objectForKey(QStringLiteral("QS_Key")).isValid());
    QVERIFY(!PersistentUserDefaults(QStringLiteral("qs_sharedDefaults"), QStringLiteral("X.QuellmoorFamily"))
                 .objectForKey(QStringLiteral("QS_Key"))
                 .isValid());
    // Without a group it is found in any group.
    QCOMPARE(PersistentUserDefaults(QStringLiteral("qs_sharedDefaults"), QString()).objectForKey(QStringLiteral("QS_Key")),
             QVariant(QStringLiteral("v")));
}

void TestPersistentUserDefaults::nilAndDeleteRemoveTheItem()
{
    PersistentUserDefaults store(QStringLiteral("svc"), QString());
    QVERIFY(store.checkSetObject(1, QStringLiteral("a")));
    QVERIFY(store.checkSetObject(2, QStringLiteral("b")));
    // Setting an invalid QVariant removes the item and still reports success.
    QVERIFY(store.checkSetObject(QVariant(), QStringLiteral("a")));
    QVERIFY(!store.objectForKey(QStringLiteral("a")).isValid());
    store.deleteKeychainValue(QStringLiteral("b"));
    QVERIFY(!store.objectForKey(QStringLiteral("b")).isValid());
    // Both removal routes leave no items in the file.
    QVERIFY(keychainFileItems().isEmpty());
    // A QUrl value is refused, reported by a false return.
    QVERIFY(!store.checkSetObject(QVariant::fromValue(QUrl("x:y")), QStringLiteral("c")));
}

void TestPersistentUserDefaults::undecodableDataReadsNil()
{
    PersistentUserDefaults store(QStringLiteral("svc"), QString());
    // setKeychainValue stores raw bytes without archiving them.
    QVERIFY(store.setKeychainValue("not an archive", QStringLiteral("a")));
    QCOMPARE(store.searchKeychainCopyMatching(QStringLiteral("a")), QByteArray("not an archive"));
    // Bytes that do not decode read back as an invalid QVariant, even though the raw search still
    // returns them.
    QVERIFY(!store.objectForKey(QStringLiteral("a")).isValid());
    // A key with no item gives a null QByteArray.
    QVERIFY(store.searchKeychainCopyMatching(QStringLiteral("none")).isNull());
}

void TestPersistentUserDefaults::deviceIdIsStable()
{
    // The first call makes a UUID string and saves it under QS_SharedUserId in the shared store;
    // the repeat call must return the same id.
    const QString id = PersistentUserDefaults::qsDeviceId();
    QVERIFY(!QUuid::fromString(id).isNull());
    QCOMPARE(PersistentUserDefaults::qsDeviceId(), id);
    QCOMPARE(PersistentUserDefaults::sharedQuellmoorDefaults().objectForKey(QStringLiteral("QS_SharedUserId")),
             QVariant(id));
    // Both calls together leave a single item and log no error.
    QCOMPARE(keychainFileItems().size(), 1);
    QVERIFY(log_->errors().isEmpty());

    // Gone from the keychain: a new one is made and kept.
    PersistentUserDefaults::sharedQuellmoorDefaults().deleteKeychainValue(QStringLiteral("QS_SharedUserId"));
    // With the item deleted, the next call makes a different id and saves it, so the call after
    // that returns it again.
    const QString second = PersistentUserDefaults::qsDeviceId();
    QVERIFY(second != id);
    QCOMPARE(PersistentUserDefaults::qsDeviceId(), second);
}

void TestPersistentUserDefaults::deviceIdWhenKeychainRefuses()
{
    RefusingKeychain keychain;
    KeychainStore::setItems(&keychain);
    // Every save fails and no lookup finds a stored id, so each call makes a new id and logs the
    // error once, giving two different ids and two identical log lines.
    const QString first = PersistentUserDefaults::qsDeviceId();
    const QString second = PersistentUserDefaults::qsDeviceId();
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(first != second);
    QCOMPARE(log_->errors(),
             QStringList(2, QStringLiteral("Failed saving User Id - probably need to set shared keychain access group")));
}

void TestPersistentUserDefaults::countersRunOnKeychainItems()
{
    // Installs a controllable clock so the days-used count can be moved into the next day.
    FakeClock clock;
    PersistentUserDefaults store = PersistentUserDefaults::sharedQuellmoorDefaults();
    // The counters live in the store passed in, so they persist as items of the shared service.
    QCOMPARE(NSUserDefaultsQS::increment(QStringLiteral("QS_Launches"), &store), 1);
    QCOMPARE(NSUserDefaultsQS::increment(QStringLiteral("QS_Launches"), &store), 2);
    QVERIFY(NSUserDefaultsQS::doOnce(QStringLiteral("install"), &store));
    QCOMPARE(NSUserDefaultsQS::countDaysUsed(QStringLiteral("app"), &store), 1);
    // 24 * 3600 * 1000 ms is one day, so the next call counts a second day.
    clock.advance(24 * 3600 * 1000);
    QCOMPARE(NSUserDefaultsQS::countDaysUsed(QStringLiteral("app"), &store), 2);

    // Another object of the same service (a later launch) continues the counts.
    PersistentUserDefaults later = PersistentUserDefaults::sharedQuellmoorDefaults();
    QCOMPARE(NSUserDefaultsQS::increment(QStringLiteral("QS_Launches"), &later), 3);
    // The once flag was saved by the earlier object, so this object sees it already done.
    QVERIFY(!NSUserDefaultsQS::doOnce(QStringLiteral("install"), &later));
    QCOMPARE(NSUserDefaultsQS::getDaysUsed(QStringLiteral("app"), &later), 2);
    // The three helpers together leave three items in the file.
    QCOMPARE(keychainFileItems().size(), 3);
}

QTEST_GUILESS_MAIN(TestPersistentUserDefaults)
#include "tst_PersistentUserDefaults.moc"
