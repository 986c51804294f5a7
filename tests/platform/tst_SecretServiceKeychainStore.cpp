#include "platform/MemoryKeychainStore.h"
#include "platform/SecretServiceKeychainStore.h"
#include "support/KeyringSession.h"
#include "support/LogCapture.h"
#include "support/TempDataRoot.h"

#include <QDBusConnection>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QUuid>

// Runs twice under with-keyring.sh: without any Secret Service, then with a private keyring.
class TestSecretServiceKeychainStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void addGetUpdateDelete();
    void accessGroupsAndGeneric();
    void newInstanceReadsWhatAnEarlierOneStored();
    void secretsReachNoFileInTheClearAndNoLog();
    void withoutServiceOperationsFail();
    void installForSecretsChoosesOnceAndSaysSo();

private:
    KeychainQuery query(const QByteArray &account, const QString &group = QString(),
                        const QByteArray &generic = QByteArray()) const
    {
        return {service_, account, group, generic};
    }

    bool keyring_ = false;
    QString service_;
};

void TestSecretServiceKeychainStore::initTestCase()
{
    keyring_ = KeyringSession::prepare();
    QString reason;
    QCOMPARE(SecretServiceKeychainStore::serviceAnswers(&reason), keyring_);
    QCOMPARE(reason.isEmpty(), keyring_);
    // Without a session bus the question never opens libsecret (nor GIO with it).
    if (!QDBusConnection::sessionBus().isConnected()) {
        QVERIFY(reason.startsWith("no session bus"));
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libsecret"));
    }
}

void TestSecretServiceKeychainStore::init()
{
    // Each test its own items, whatever the others left.
    service_ = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void TestSecretServiceKeychainStore::addGetUpdateDelete()
{
    if (!keyring_)
        QSKIP("needs the private keyring (with-keyring.sh)");
    SecretServiceKeychainStore store;
    const KeychainQuery item = query("acct");
    QByteArray data("unchanged");
    QCOMPARE(store.copyMatching(item, &data), int(KeychainStore::ItemNotFound));
    QCOMPARE(data, QByteArray("unchanged"));
    QCOMPARE(store.update(item, "x"), int(KeychainStore::ItemNotFound));
    QCOMPARE(store.remove(item), int(KeychainStore::ItemNotFound));

    QCOMPARE(store.add(item, QByteArray("one\0two\xff", 8)), int(KeychainStore::Success));
    QCOMPARE(store.add(item, "again"), int(KeychainStore::DuplicateItem));
    QCOMPARE(store.copyMatching(item, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("one\0two\xff", 8));
    QCOMPARE(store.copyMatching(item, nullptr), int(KeychainStore::Success));

    QCOMPARE(store.update(item, "second"), int(KeychainStore::Success));
    QCOMPARE(store.copyMatching(item, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("second"));

    // Another account of the same service is another item; accounts are bytes, matched exactly.
    const KeychainQuery other = query(QByteArray("acc\0t", 5));
    QCOMPARE(store.add(other, "o"), int(KeychainStore::Success));
    QCOMPARE(store.remove(item), int(KeychainStore::Success));
    QCOMPARE(store.copyMatching(item, &data), int(KeychainStore::ItemNotFound));
    QCOMPARE(store.copyMatching(other, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("o"));
    QCOMPARE(store.add(query("empty"), QByteArray()), int(KeychainStore::Success));
    QCOMPARE(store.copyMatching(query("empty"), &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray());

    QCOMPARE(store.add({QString(), QByteArray("a"), QString(), QByteArray()}, "x"), int(KeychainStore::Param));
    QCOMPARE(store.add(query(QByteArray()), "x"), int(KeychainStore::Param));
}

void TestSecretServiceKeychainStore::accessGroupsAndGeneric()
{
    if (!keyring_)
        QSKIP("needs the private keyring (with-keyring.sh)");
    SecretServiceKeychainStore store;
    const KeychainQuery inGroup = query("k", QStringLiteral("T.Family"), "k");
    QCOMPARE(store.add(inGroup, "g"), int(KeychainStore::Success));
    QByteArray data;
    // A query without a group finds items of any group; another group or generic finds nothing.
    QCOMPARE(store.copyMatching(query("k"), &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("g"));
    QCOMPARE(store.copyMatching(query("k", QStringLiteral("U.Family")), &data), int(KeychainStore::ItemNotFound));
    QCOMPARE(store.copyMatching(query("k", QString(), "other"), &data), int(KeychainStore::ItemNotFound));
    QCOMPARE(store.copyMatching(query("k", QStringLiteral("T.Family"), "k"), &data), int(KeychainStore::Success));

    // The same service and account in another group, or in none, is a separate item.
    QCOMPARE(store.add(query("k", QStringLiteral("U.Family")), "u"), int(KeychainStore::Success));
    QCOMPARE(store.add(query("k"), "none"), int(KeychainStore::Success));
    QCOMPARE(store.add(query("k"), "twice"), int(KeychainStore::DuplicateItem));
    // An update without a group reaches every group's item.
    QCOMPARE(store.update(query("k"), "all"), int(KeychainStore::Success));
    QCOMPARE(store.copyMatching(query("k", QStringLiteral("U.Family")), &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("all"));
    QCOMPARE(store.copyMatching(inGroup, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("all"));
    QCOMPARE(store.remove(query("k", QStringLiteral("U.Family"))), int(KeychainStore::Success));
    QCOMPARE(store.copyMatching(inGroup, &data), int(KeychainStore::Success));
    QCOMPARE(store.remove(query("k")), int(KeychainStore::Success));
    QCOMPARE(store.copyMatching(inGroup, &data), int(KeychainStore::ItemNotFound));
}

void TestSecretServiceKeychainStore::newInstanceReadsWhatAnEarlierOneStored()
{
    if (!keyring_)
        QSKIP("needs the private keyring (with-keyring.sh)");
    {
        SecretServiceKeychainStore first;
        QCOMPARE(first.add(query("digests"), "table"), int(KeychainStore::Success));
    }
    SecretServiceKeychainStore later;
    QByteArray data;
    QCOMPARE(later.copyMatching(query("digests"), &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("table"));
}

void TestSecretServiceKeychainStore::secretsReachNoFileInTheClearAndNoLog()
{
    if (!keyring_)
        QSKIP("needs the private keyring (with-keyring.sh)");
    TempDataRoot root;
    LogCapture log;
    const QByteArray secret = "0123456789abcdef-very-secret-digest";
    SecretServiceKeychainStore store;
    QCOMPARE(store.add(query("remote-account"), secret), int(KeychainStore::Success));
    QCOMPARE(store.add(query("remote-account"), secret), int(KeychainStore::DuplicateItem));
    QCOMPARE(store.update(query("remote-account"), secret + "2"), int(KeychainStore::Success));
    QByteArray data;
    QCOMPARE(store.copyMatching(query("remote-account"), &data), int(KeychainStore::Success));

    // The keyring files live under the wrapper's temporary HOME; the data root is ours.
    int filesSeen = 0;
    for (const QString &folder : {qEnvironmentVariable("HOME"), root.path()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            ++filesSeen;
            const QByteArray bytes = file.readAll();
            QVERIFY2(!bytes.contains(secret) && !bytes.contains(secret.toBase64()), qPrintable(file.fileName()));
        }
    }
    QVERIFY(filesSeen > 0); // the keyring did write its (encrypted) file
    for (const QString &line : log.allTexts())
        QVERIFY2(!line.contains(QString::fromLatin1(secret)) && !line.contains("remote-account"), qPrintable(line));
}

void TestSecretServiceKeychainStore::withoutServiceOperationsFail()
{
    if (keyring_)
        QSKIP("needs a process without a Secret Service");
    LogCapture log;
    SecretServiceKeychainStore store;
    const QByteArray secret = "a-secret-that-must-not-be-logged";
    QByteArray data("unchanged");
    QCOMPARE(store.add(query("acct"), secret), int(KeychainStore::IOError));
    QCOMPARE(store.copyMatching(query("acct"), &data), int(KeychainStore::IOError));
    QCOMPARE(data, QByteArray("unchanged"));
    QCOMPARE(store.update(query("acct"), secret), int(KeychainStore::IOError));
    QCOMPARE(store.remove(query("acct")), int(KeychainStore::IOError));
    QCOMPARE(log.errors().size(), 4);
    for (const QString &line : log.allTexts())
        QVERIFY2(!line.contains(QString::fromLatin1(secret)), qPrintable(line));
}

// Last: the choice is made once per process.
void TestSecretServiceKeychainStore::installForSecretsChoosesOnceAndSaysSo()
{
    LogCapture log;
    QCOMPARE(SecretServiceKeychainStore::installForSecrets(), keyring_);
    KeychainStore &secrets = KeychainStore::secrets();
    if (keyring_) {
        QVERIFY(dynamic_cast<SecretServiceKeychainStore *>(&secrets));
        QCOMPARE(log.texts(LogFlagInfo), QStringList{"Passwords are kept in the Secret Service"});
    } else {
        QVERIFY(dynamic_cast<MemoryKeychainStore *>(&secrets));
        QCOMPARE(log.texts(LogFlagWarning).size(), 1);
        QVERIFY(log.texts(LogFlagWarning).first().endsWith("passwords are kept in memory for this session only"));
    }
    QCOMPARE(secrets.add(query("chosen"), "v"), int(KeychainStore::Success));
    // A second call answers the first choice and says nothing more.
    log.clear();
    QCOMPARE(SecretServiceKeychainStore::installForSecrets(), keyring_);
    QCOMPARE(&KeychainStore::secrets(), &secrets);
    QVERIFY(log.allTexts().isEmpty());
    // What survives a new process is what a new store instance sees.
    QCOMPARE(SecretServiceKeychainStore().copyMatching(query("chosen"), nullptr),
             int(keyring_ ? KeychainStore::Success : KeychainStore::IOError));
}

QTEST_GUILESS_MAIN(TestSecretServiceKeychainStore)
#include "tst_SecretServiceKeychainStore.moc"
