#include "helperlink/KeychainWrapper.h"
#include "platform/MemoryKeychainStore.h"
#include "platform/PlistCodec.h"
#include "platform/PlistEqual.h"
#include "platform/SecretServiceKeychainStore.h"
#include "support/KeyringSession.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QTest>

namespace {
// Counts the writes reaching a memory store; can be told to fail every write.
class CountingStore final : public KeychainStore
{
public:
    int copyMatching(const KeychainQuery &query, QByteArray *data) override { return inner.copyMatching(query, data); }
    int add(const KeychainQuery &attributes, const QByteArray &data) override
    {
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
        ++removes;
        return inner.remove(query);
    }

    MemoryKeychainStore inner;
    int adds = 0, updates = 0, removes = 0;
    bool failWrites = false;
};

QString digest(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

const QString ExpectTableVariable = QStringLiteral("REELCAST_EXPECT_DIGEST");
} // namespace

// Runs twice under with-keyring.sh: without any Secret Service, then with a private keyring.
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
    bool keyring_ = false;
    KeychainStore *chosen_ = nullptr;
    std::unique_ptr<CountingStore> countingStore_;
};

void TestKeychainWrapper::initTestCase()
{
    keyring_ = KeyringSession::prepare();
    QCOMPARE(SecretServiceKeychainStore::installForSecrets(), keyring_);
    chosen_ = &KeychainStore::secrets();
}

void TestKeychainWrapper::cleanup()
{
    KeychainStore::setSecrets(chosen_);
    countingStore_.reset();
}

void TestKeychainWrapper::noItemStartsWithThePlaceholderAndWritesNothing()
{
    countingStore_ = std::make_unique<CountingStore>();
    KeychainStore::setSecrets(countingStore_.get());
    KeychainWrapper wrapper;
    const QVariant value = wrapper.objectForKey(KeychainWrapper::ValueDataKey);
    QCOMPARE(value.typeId(), QMetaType::QString); // not a table: readers start with an empty one
    QCOMPARE(value.toString().size(), 5);
    QCOMPARE(wrapper.objectForKey(KeychainWrapper::LabelKey), QVariant("Name"));
    const KeychainQuery query = wrapper.genericPasswordQuery();
    QCOMPARE(query.generic, QByteArray("com.apple.dts.KeychainUI"));
    QCOMPARE(query.generic.size(), 24);
    QCOMPARE(countingStore_->adds + countingStore_->updates + countingStore_->removes, 0);
    wrapper.setObject(QVariant(), KeychainWrapper::ValueDataKey); // nil does nothing
    QCOMPARE(countingStore_->adds + countingStore_->updates, 0);
}

void TestKeychainWrapper::firstTableAddsTheItemLaterOnesUpdateIt()
{
    countingStore_ = std::make_unique<CountingStore>();
    KeychainStore::setSecrets(countingStore_.get());
    const QVariantMap table{{"saved-a1b2c3d4e5", digest("one")}};
    KeychainWrapper().setObject(table, KeychainWrapper::ValueDataKey);
    QCOMPARE(countingStore_->adds, 1);
    QCOMPARE(countingStore_->inner.count(), 1);

    KeychainWrapper reread;
    QVERIFY(plistEqual(reread.objectForKey(KeychainWrapper::ValueDataKey), table));
    QCOMPARE(reread.objectForKey(KeychainWrapper::LabelKey), QVariant("Name"));
    const QVariantMap changed{{"saved-a1b2c3d4e5", digest("one")}, {"found-Den", digest("two")}};
    reread.setObject(changed, KeychainWrapper::ValueDataKey);
    QCOMPARE(countingStore_->adds, 1);
    QCOMPARE(countingStore_->updates, 1);
    QCOMPARE(countingStore_->inner.count(), 1);
    QVERIFY(plistEqual(KeychainWrapper().objectForKey(KeychainWrapper::ValueDataKey), changed));
}

void TestKeychainWrapper::equalTableWritesNothing()
{
    countingStore_ = std::make_unique<CountingStore>();
    KeychainStore::setSecrets(countingStore_.get());
    KeychainWrapper().setObject(QVariantMap{{"found-Den", digest("pw")}}, KeychainWrapper::ValueDataKey);
    const int writes = countingStore_->adds + countingStore_->updates;
    KeychainWrapper later;
    later.setObject(QVariantMap{{"found-Den", digest("pw")}}, KeychainWrapper::ValueDataKey);
    later.setObject(QVariantMap{{"found-Den", digest("pw")}}, KeychainWrapper::ValueDataKey);
    QCOMPARE(countingStore_->adds + countingStore_->updates, writes);
}

void TestKeychainWrapper::undecodableItemGivesNoTable()
{
    countingStore_ = std::make_unique<CountingStore>();
    KeychainStore::setSecrets(countingStore_.get());
    LogCapture log;
    QCOMPARE(countingStore_->inner.add(KeychainWrapper().genericPasswordQuery(), "not an archive"),
             int(KeychainStore::Success));
    KeychainWrapper wrapper;
    QVERIFY(!wrapper.objectForKey(KeychainWrapper::ValueDataKey).isValid());
    QCOMPARE(log.errors().size(), 1);
    // The next table saved replaces the unusable data.
    const QVariantMap table{{"found-Den", digest("pw")}};
    wrapper.setObject(table, KeychainWrapper::ValueDataKey);
    QCOMPARE(countingStore_->updates, 1);
    QVERIFY(plistEqual(KeychainWrapper().objectForKey(KeychainWrapper::ValueDataKey), table));
}

void TestKeychainWrapper::resetDeletesTheItem()
{
    countingStore_ = std::make_unique<CountingStore>();
    KeychainStore::setSecrets(countingStore_.get());
    KeychainWrapper().setObject(QVariantMap{{"found-Den", digest("pw")}}, KeychainWrapper::ValueDataKey);
    KeychainWrapper wrapper;
    wrapper.resetKeychainItem();
    QCOMPARE(countingStore_->inner.count(), 0);
    QCOMPARE(wrapper.objectForKey(KeychainWrapper::ValueDataKey).typeId(), QMetaType::QString);
    QCOMPARE(KeychainWrapper().objectForKey(KeychainWrapper::ValueDataKey).typeId(), QMetaType::QString);
}

void TestKeychainWrapper::failedWriteKeepsTheItemAndLogsNoDigest()
{
    countingStore_ = std::make_unique<CountingStore>();
    KeychainStore::setSecrets(countingStore_.get());
    const QVariantMap before{{"found-Den", digest("old")}};
    KeychainWrapper().setObject(before, KeychainWrapper::ValueDataKey);
    countingStore_->failWrites = true;
    LogCapture log;
    const QString secretDigest = digest("new password");
    KeychainWrapper().setObject(QVariantMap{{"found-Den", secretDigest}}, KeychainWrapper::ValueDataKey);
    QCOMPARE(log.errors().size(), 1);
    for (const QString &line : log.allTexts())
        QVERIFY2(!line.contains(secretDigest) && !line.contains(digest("old")), qPrintable(line));
    QVERIFY(plistEqual(KeychainWrapper().objectForKey(KeychainWrapper::ValueDataKey), before));
}

void TestKeychainWrapper::digestsSurviveARestartOnlyThroughTheKeyring()
{
    LogCapture log;
    KeychainWrapper().resetKeychainItem(); // whatever an earlier run left
    const QString stored = digest("kept?");
    KeychainWrapper().setObject(QVariantMap{{"saved-a1b2c3d4e5", stored}}, KeychainWrapper::ValueDataKey);
    // This process reads it back through whichever store it chose ...
    QVERIFY(plistEqual(KeychainWrapper().objectForKey(KeychainWrapper::ValueDataKey),
                       QVariantMap{{"saved-a1b2c3d4e5", stored}}));

    // ... a new one only through the keyring.
    QProcess restarted;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ExpectTableVariable, keyring_ ? stored : QStringLiteral("none"));
    restarted.setProcessEnvironment(environment);
    restarted.setProcessChannelMode(QProcess::ForwardedChannels);
    restarted.start(QCoreApplication::applicationFilePath(), {QStringLiteral("readTableInNewProcess")});
    QVERIFY(restarted.waitForFinished(120000));
    QCOMPARE(restarted.exitStatus(), QProcess::NormalExit);
    QCOMPARE(restarted.exitCode(), 0);
    for (const QString &line : log.allTexts())
        QVERIFY2(!line.contains(stored), qPrintable(line));
}

// The restarted process of the test above.
void TestKeychainWrapper::readTableInNewProcess()
{
    const QString expected = qEnvironmentVariable(qPrintable(ExpectTableVariable));
    if (expected.isEmpty())
        QSKIP("runs only as the restarted process");
    const QVariant table = KeychainWrapper().objectForKey(KeychainWrapper::ValueDataKey);
    if (expected == QLatin1String("none"))
        QCOMPARE(table.typeId(), QMetaType::QString); // the placeholder: no table
    else
        QVERIFY(plistEqual(table, QVariantMap{{"saved-a1b2c3d4e5", expected}}));
}

QTEST_GUILESS_MAIN(TestKeychainWrapper)
#include "tst_KeychainWrapper.moc"
