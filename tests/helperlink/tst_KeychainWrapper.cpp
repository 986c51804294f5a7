/*
 * Exercises the wrapper that keeps a table of password digests in one secrets item. Every call
 * answers later through a Done callback, and KeychainWaits turns each call into a blocking status.
 * Most tests call count() first, which points KeychainStore::setSecrets at a CountingStore
 * wrapping a memory store, so they can check how many writes reached it; cleanup() then restores
 * the store that initTestCase chose. The restart test starts this same binary again, running only
 * readTableInNewProcess, and passes the expected digest in an environment variable.
 */
#include "helperlink/KeychainWrapper.h"
#include "platform/MemoryKeychainStore.h"
#include "platform/PlistCodec.h"
#include "platform/PlistEqual.h"
#include "platform/SecretServiceKeychainStore.h"
#include "support/KeychainWaits.h"
#include "support/KeyringSession.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QTest>

namespace {
// Counts the writes reaching a memory store; can be told to fail every write.
class CountingStore final : public LocalKeychainStore
{
public:
    // Reads are passed straight through and not counted, so the counters show writes only.
    int copyMatching(const KeychainQuery &query, QByteArray *data) override { return inner.copyMatching(query, data); }
    int add(const KeychainQuery &attributes, const QByteArray &data) override
    {
        // The call is counted even when it fails, and a failed add or update never reaches the
        // inner store, so the table saved earlier stays there.
        ++adds;
        return failWrites ? int(IOError) : inner.add(attributes, data);
    }
    int update(const KeychainQuery &query, const QByteArray &data) override
    {
        ++updates;
        return failWrites ? int(IOError) : inner.update(query, data);
    }
    int remove(const KeychainQuery &query) override
    {
        // Removes are never failed, so a reset still deletes the item while failWrites is set.
        ++removes;
        return inner.remove(query);
    }

    MemoryKeychainStore inner;
    int adds = 0, updates = 0, removes = 0;
    bool failWrites = false;
};

// Hex MD5 of the UTF-8 password, always 32 characters; tests search the captured logs for these
// strings.
QString digest(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A wrapper that has looked the item up.
std::shared_ptr<KeychainWrapper> lookedUp()
{
    auto wrapper = std::make_shared<KeychainWrapper>();
    // The lambda holds a shared_ptr, which keeps the wrapper alive until Done runs. The lookup
    // status is ignored because the item may or may not exist yet.
    KeychainWaits::status([wrapper](KeychainWrapper::Done done) { wrapper->lookUp(std::move(done)); });
    return wrapper;
}

int setTable(const std::shared_ptr<KeychainWrapper> &wrapper, const QVariant &table)
{
    return KeychainWaits::status([wrapper, table](KeychainWrapper::Done done) {
        wrapper->setObject(table, KeychainWrapper::ValueDataKey, std::move(done));
    });
}

int reset(const std::shared_ptr<KeychainWrapper> &wrapper)
{
    return KeychainWaits::status([wrapper](KeychainWrapper::Done done) { wrapper->resetKeychainItem(std::move(done)); });
}

// Empty in a normal run; only the restarted process gets it set.
const QString ExpectTableVariable = QStringLiteral("REELCAST_EXPECT_DIGEST");
} // namespace

// Runs twice under with-keyring.sh: without any Secret Service, then with a private keyring. The
// wrapper answers later; each step waits for it.
class TestKeychainWrapper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void noItemStartsWithThePlaceholderAndWritesNothing();
    void firstTableAddsTheItemLaterOnesUpdateIt();
    void equalTableWritesNothing();
    void undecodableItemGivesNoTable();
    void resetDeletesTheItem();
    void failedWriteKeepsTheItemAndLogsNoDigest();
    void digestsSurviveARestartOnlyThroughTheKeyring();
    void readTableInNewProcess();

private:
    void count();

    // True when KeyringSession::prepare set up a private keyring; it decides which store secrets()
    // must return and what the restarted process should read.
    bool keyring_ = false;
    KeychainStore *chosen_ = nullptr;
    std::unique_ptr<CountingStore> countingStore_;
};

void TestKeychainWrapper::initTestCase()
{
    keyring_ = KeyringSession::prepare();
    // Must run before secrets() is read. The check that follows requires the Secret Service store
    // exactly when a keyring exists.
    SecretServiceKeychainStore::installForSecrets();
    chosen_ = &KeychainStore::secrets();
    QCOMPARE(dynamic_cast<SecretServiceKeychainStore *>(chosen_) != nullptr, keyring_);
}

void TestKeychainWrapper::cleanup()
{
    // Restores the store before countingStore_ is freed; in the other order the secrets pointer
    // would briefly point at a deleted store.
    KeychainStore::setSecrets(chosen_);
    countingStore_.reset();
}

// The next steps go to a counting store in memory.
void TestKeychainWrapper::count()
{
    // Each call replaces any earlier store with an empty one whose counters start at zero.
    countingStore_ = std::make_unique<CountingStore>();
    KeychainStore::setSecrets(countingStore_.get());
}

void TestKeychainWrapper::noItemStartsWithThePlaceholderAndWritesNothing()
{
    count();
    auto wrapper = std::make_shared<KeychainWrapper>();
    QCOMPARE(KeychainWaits::status([wrapper](KeychainWrapper::Done done) { wrapper->lookUp(std::move(done)); }),
             int(KeychainStore::ItemNotFound));
    const QVariant value = wrapper->objectForKey(KeychainWrapper::ValueDataKey);
    QCOMPARE(value.typeId(), QMetaType::QString); // not a table: readers start with an empty one
    // The placeholder is a 5-character string, not a map.
    QCOMPARE(value.toString().size(), 5);
    QCOMPARE(wrapper->objectForKey(KeychainWrapper::LabelKey), QVariant("Name"));
    const KeychainQuery query = wrapper->genericPasswordQuery();
    QCOMPARE(query.generic, QByteArray("com.apple.dts.KeychainUI"));
    QCOMPARE(query.generic.size(), 24);
    QCOMPARE(countingStore_->adds + countingStore_->updates + countingStore_->removes, 0);
    QCOMPARE(setTable(wrapper, QVariant()), int(KeychainStore::Success)); // nil does nothing
    QCOMPARE(countingStore_->adds + countingStore_->updates, 0);
}

void TestKeychainWrapper::firstTableAddsTheItemLaterOnesUpdateIt()
{
    count();
    // The first save through a wrapper whose lookup found nothing adds the item: one add and one
    // stored item.
    const QVariantMap table{{"saved-a1b2c3d4e5", digest("one")}};
    QCOMPARE(setTable(lookedUp(), table), int(KeychainStore::Success));
    QCOMPARE(countingStore_->adds, 1);
    QCOMPARE(countingStore_->inner.count(), 1);

    // A fresh lookup finds the item, so the next save through this wrapper updates the item in
    // place instead of adding a second one.
    auto reread = lookedUp();
    QVERIFY(plistEqual(reread->objectForKey(KeychainWrapper::ValueDataKey), table));
    QCOMPARE(reread->objectForKey(KeychainWrapper::LabelKey), QVariant("Name"));
    const QVariantMap changed{{"saved-a1b2c3d4e5", digest("one")}, {"found-Den", digest("two")}};
    QCOMPARE(setTable(reread, changed), int(KeychainStore::Success));
    QCOMPARE(countingStore_->adds, 1);
    QCOMPARE(countingStore_->updates, 1);
    QCOMPARE(countingStore_->inner.count(), 1);
    QVERIFY(plistEqual(KeychainWaits::storedValue(), changed));
}

void TestKeychainWrapper::equalTableWritesNothing()
{
    count();
    QCOMPARE(setTable(lookedUp(), QVariantMap{{"found-Den", digest("pw")}}), int(KeychainStore::Success));
    // A snapshot of the writes after the first save; two more saves of an equal table must leave
    // it unchanged.
    const int writes = countingStore_->adds + countingStore_->updates;
    auto later = lookedUp();
    QCOMPARE(setTable(later, QVariantMap{{"found-Den", digest("pw")}}), int(KeychainStore::Success));
    QCOMPARE(setTable(later, QVariantMap{{"found-Den", digest("pw")}}), int(KeychainStore::Success));
    QCOMPARE(countingStore_->adds + countingStore_->updates, writes);
}

void TestKeychainWrapper::undecodableItemGivesNoTable()
{
    count();
    LogCapture log;
    // Undecodable bytes are written straight to the inner store under the wrapper's own query, so
    // the counters stay at zero.
    QCOMPARE(countingStore_->inner.add(KeychainWrapper().genericPasswordQuery(), "not an archive"),
             int(KeychainStore::Success));
    auto wrapper = lookedUp();
    QVERIFY(!wrapper->objectForKey(KeychainWrapper::ValueDataKey).isValid());
    // Exactly one error is logged for the failed decode, and the value is left invalid.
    QCOMPARE(log.errors().size(), 1);
    // The next table saved replaces the unusable data.
    const QVariantMap table{{"found-Den", digest("pw")}};
    QCOMPARE(setTable(wrapper, table), int(KeychainStore::Success));
    // An update, not an add, because the lookup found the item even though its data could not be
    // used.
    QCOMPARE(countingStore_->updates, 1);
    QVERIFY(plistEqual(KeychainWaits::storedValue(), table));
}

void TestKeychainWrapper::resetDeletesTheItem()
{
    count();
    QCOMPARE(setTable(lookedUp(), QVariantMap{{"found-Den", digest("pw")}}), int(KeychainStore::Success));
    auto wrapper = lookedUp();
    QCOMPARE(reset(wrapper), int(KeychainStore::Success));
    QCOMPARE(countingStore_->inner.count(), 0);
    // After the reset, both this wrapper and a fresh read show the placeholder again.
    QCOMPARE(wrapper->objectForKey(KeychainWrapper::ValueDataKey).typeId(), QMetaType::QString);
    QCOMPARE(KeychainWaits::storedValue().typeId(), QMetaType::QString);
}

void TestKeychainWrapper::failedWriteKeepsTheItemAndLogsNoDigest()
{
    count();
    const QVariantMap before{{"found-Den", digest("old")}};
    QCOMPARE(setTable(lookedUp(), before), int(KeychainStore::Success));
    // Writes fail only from here on, so the table saved just above stays in the inner store.
    countingStore_->failWrites = true;
    LogCapture log;
    const QString secretDigest = digest("new password");
    // The lookup found the item, so the save tries an update; the store's IOError is handed back
    // unchanged.
    QCOMPARE(setTable(lookedUp(), QVariantMap{{"found-Den", secretDigest}}), int(KeychainStore::IOError));
    QCOMPARE(log.errors().size(), 1);
    for (const QString &line : log.allTexts())
        QVERIFY2(!line.contains(secretDigest) && !line.contains(digest("old")), qPrintable(line));
    QVERIFY(plistEqual(KeychainWaits::storedValue(), before));
}

void TestKeychainWrapper::digestsSurviveARestartOnlyThroughTheKeyring()
{
    LogCapture log;
    // No count() in this test: the reset goes to the real chosen store and clears what earlier
    // runs left.
    QCOMPARE(reset(std::make_shared<KeychainWrapper>()), int(KeychainStore::Success)); // whatever an earlier run left
    const QString stored = digest("kept?");
    QCOMPARE(setTable(lookedUp(), QVariantMap{{"saved-a1b2c3d4e5", stored}}), int(KeychainStore::Success));
    // This process reads it back through whichever store it chose ...
    QVERIFY(plistEqual(KeychainWaits::storedValue(), QVariantMap{{"saved-a1b2c3d4e5", stored}}));

    // ... a new one only through the keyring.
    QProcess restarted;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With a keyring the new process must read the same digest. Without one, the test expects it
    // to see only the placeholder.
    environment.insert(ExpectTableVariable, keyring_ ? stored : QStringLiteral("none"));
    restarted.setProcessEnvironment(environment);
    restarted.setProcessChannelMode(QProcess::ForwardedChannels);
    // The test binary is given a single slot name as its argument, so only that slot runs.
    restarted.start(QCoreApplication::applicationFilePath(), {QStringLiteral("readTableInNewProcess")});
    QVERIFY(restarted.waitForFinished(120000));
    QCOMPARE(restarted.exitStatus(), QProcess::NormalExit);
    QCOMPARE(restarted.exitCode(), 0);
    // The digest must not show up in anything this process logged.
    for (const QString &line : log.allTexts())
        QVERIFY2(!line.contains(stored), qPrintable(line));
}

// The restarted process of the test above.
void TestKeychainWrapper::readTableInNewProcess()
{
    const QString expected = qEnvironmentVariable(qPrintable(ExpectTableVariable));
    // In a normal run the variable is unset, so this slot skips.
    if (expected.isEmpty())
        QSKIP("runs only as the restarted process");
    // Reads through whichever store the new process chose at start-up.
    const QVariant table = KeychainWaits::storedValue();
    if (expected == QLatin1String("none"))
        QCOMPARE(table.typeId(), QMetaType::QString); // the placeholder: no table
    else
        QVERIFY(plistEqual(table, QVariantMap{{"saved-a1b2c3d4e5", expected}}));
}

QTEST_GUILESS_MAIN(TestKeychainWrapper)
#include "tst_KeychainWrapper.moc"
