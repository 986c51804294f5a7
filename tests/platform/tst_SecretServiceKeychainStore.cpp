/*
 * Tests SecretServiceKeychainStore, which is meant to run once without a Secret Service and once
 * with a private keyring. keyring_, set by KeyringSession::prepare, decides which tests run and
 * which are skipped. Every operation goes through KeychainWaits::run, which waits for the store's
 * later answer; the helpers return its status as an int. init() gives each test its own service
 * name, so items left by other tests never match. The last test installs the process-wide secrets
 * store, which is chosen only once.
 */
#include "platform/MemoryKeychainStore.h"
#include "platform/SecretServiceKeychainStore.h"
#include "support/KeychainWaits.h"
#include "support/KeyringSession.h"
#include "support/LogCapture.h"
#include "support/TempDataRoot.h"

#include <QDBusConnection>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QUuid>

// Runs twice under with-keyring.sh: without any Secret Service, then with a private keyring. The
// store answers later; each operation here is waited for.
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
    // Builds a query for this test's service with the given account, access group and generic
    // bytes.
    KeychainQuery query(const QByteArray &account, const QString &group = QString(),
                        const QByteArray &generic = QByteArray()) const
    {
        return {service_, account, group, generic};
    }
    // The store's answer to one operation; what CopyMatching found goes to *found.
    static int ask(SecretServiceKeychainStore &store, KeychainStore::Operation operation, const KeychainQuery &query,
                   const QByteArray &data = QByteArray(), QByteArray *found = nullptr)
    {
        const KeychainWaits::Answer answer = KeychainWaits::run(store, operation, query, data);
        if (!answer.came)
            return 1; // no status at all: never one the store answers
        // The caller's buffer is written only on Success, so a failed lookup leaves it unchanged.
        if (found && answer.status == KeychainStore::Success)
            *found = answer.data;
        return answer.status;
    }
    static int copyMatching(SecretServiceKeychainStore &store, const KeychainQuery &query, QByteArray *data)
    {
        return ask(store, KeychainStore::Operation::CopyMatching, query, QByteArray(), data);
    }
    static int add(SecretServiceKeychainStore &store, const KeychainQuery &query, const QByteArray &data)
    {
        return ask(store, KeychainStore::Operation::Add, query, data);
    }
    static int update(SecretServiceKeychainStore &store, const KeychainQuery &query, const QByteArray &data)
    {
        return ask(store, KeychainStore::Operation::Update, query, data);
    }
    static int remove(SecretServiceKeychainStore &store, const KeychainQuery &query)
    {
        return ask(store, KeychainStore::Operation::Remove, query);
    }

    // Whether a private keyring answers; set once in initTestCase and compared with what the
    // service reports.
    bool keyring_ = false;
    QString service_;
};

void TestSecretServiceKeychainStore::initTestCase()
{
    keyring_ = KeyringSession::prepare();
    bool asked = false;
    bool answers = false;
    QString reason;
    SecretServiceKeychainStore::askService([&](bool serviceAnswers, const QString &why) {
        asked = true;
        answers = serviceAnswers;
        reason = why;
    });
    QVERIFY(!asked); // never within the call
    // Waits up to two minutes for the answer. The service must answer exactly when a keyring was
    // prepared, and give a reason only when it does not.
    QTRY_VERIFY_WITH_TIMEOUT(asked, 120000);
    QCOMPARE(answers, keyring_);
    QCOMPARE(reason.isEmpty(), keyring_);
    // Without a session bus the question never opens libsecret (nor GIO with it).
    if (!QDBusConnection::sessionBus().isConnected()) {
        QVERIFY(reason.startsWith("no session bus"));
        // /proc/self/maps lists the libraries mapped into this process, which shows whether
        // libsecret was ever loaded.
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
    // A missing item gives ItemNotFound for every operation, and the buffer keeps "unchanged".
    QCOMPARE(copyMatching(store, item, &data), int(KeychainStore::ItemNotFound));
    QCOMPARE(data, QByteArray("unchanged"));
    QCOMPARE(update(store, item, "x"), int(KeychainStore::ItemNotFound));
    QCOMPARE(remove(store, item), int(KeychainStore::ItemNotFound));

    // Eight bytes with an embedded NUL and a 0xff byte must come back byte for byte.
    QCOMPARE(add(store, item, QByteArray("one\0two\xff", 8)), int(KeychainStore::Success));
    // A second add under the same query is refused with DuplicateItem and keeps the first data, as
    // the next read shows.
    QCOMPARE(add(store, item, "again"), int(KeychainStore::DuplicateItem));
    QCOMPARE(copyMatching(store, item, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("one\0two\xff", 8));
    // A lookup without a buffer still reports Success.
    QCOMPARE(copyMatching(store, item, nullptr), int(KeychainStore::Success));

    QCOMPARE(update(store, item, "second"), int(KeychainStore::Success));
    QCOMPARE(copyMatching(store, item, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("second"));

    // Another account of the same service is another item; accounts are bytes, matched exactly.
    const KeychainQuery other = query(QByteArray("acc\0t", 5));
    QCOMPARE(add(store, other, "o"), int(KeychainStore::Success));
    // Removing the first item leaves the other account's item in place.
    QCOMPARE(remove(store, item), int(KeychainStore::Success));
    QCOMPARE(copyMatching(store, item, &data), int(KeychainStore::ItemNotFound));
    QCOMPARE(copyMatching(store, other, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("o"));
    // Empty data is stored and read back as empty.
    QCOMPARE(add(store, query("empty"), QByteArray()), int(KeychainStore::Success));
    QCOMPARE(copyMatching(store, query("empty"), &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray());

    // A query with an empty service or an empty account is rejected with Param.
    QCOMPARE(add(store, {QString(), QByteArray("a"), QString(), QByteArray()}, "x"), int(KeychainStore::Param));
    QCOMPARE(add(store, query(QByteArray()), "x"), int(KeychainStore::Param));
}

void TestSecretServiceKeychainStore::accessGroupsAndGeneric()
{
    if (!keyring_)
        QSKIP("needs the private keyring (with-keyring.sh)");
    SecretServiceKeychainStore store;
    // An item in group T.Family with generic bytes "k".
    const KeychainQuery inGroup = query("k", QStringLiteral("T.Family"), "k");
    QCOMPARE(add(store, inGroup, "g"), int(KeychainStore::Success));
    QByteArray data;
    // A query without a group finds items of any group; another group or generic finds nothing.
    QCOMPARE(copyMatching(store, query("k"), &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("g"));
    QCOMPARE(copyMatching(store, query("k", QStringLiteral("U.Family")), &data), int(KeychainStore::ItemNotFound));
    QCOMPARE(copyMatching(store, query("k", QString(), "other"), &data), int(KeychainStore::ItemNotFound));
    QCOMPARE(copyMatching(store, query("k", QStringLiteral("T.Family"), "k"), &data), int(KeychainStore::Success));

    // The same service and account in another group, or in none, is a separate item.
    QCOMPARE(add(store, query("k", QStringLiteral("U.Family")), "u"), int(KeychainStore::Success));
    QCOMPARE(add(store, query("k"), "none"), int(KeychainStore::Success));
    // Adding with no group succeeded even though grouped items existed, so the group is part of an
    // item's identity; repeating it is DuplicateItem.
    QCOMPARE(add(store, query("k"), "twice"), int(KeychainStore::DuplicateItem));
    // An update without a group reaches every group's item.
    QCOMPARE(update(store, query("k"), "all"), int(KeychainStore::Success));
    QCOMPARE(copyMatching(store, query("k", QStringLiteral("U.Family")), &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("all"));
    QCOMPARE(copyMatching(store, inGroup, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("all"));
    // Removing with a group leaves the T.Family item; the group-less removal that follows removes
    // it too.
    QCOMPARE(remove(store, query("k", QStringLiteral("U.Family"))), int(KeychainStore::Success));
    QCOMPARE(copyMatching(store, inGroup, &data), int(KeychainStore::Success));
    QCOMPARE(remove(store, query("k")), int(KeychainStore::Success));
    QCOMPARE(copyMatching(store, inGroup, &data), int(KeychainStore::ItemNotFound));
}

void TestSecretServiceKeychainStore::newInstanceReadsWhatAnEarlierOneStored()
{
    if (!keyring_)
        QSKIP("needs the private keyring (with-keyring.sh)");
    {
        // The first store is destroyed before the later one opens, so the item has to come from
        // the keyring.
        SecretServiceKeychainStore first;
        QCOMPARE(add(first, query("digests"), "table"), int(KeychainStore::Success));
    }
    SecretServiceKeychainStore later;
    QByteArray data;
    QCOMPARE(copyMatching(later, query("digests"), &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("table"));
}

void TestSecretServiceKeychainStore::secretsReachNoFileInTheClearAndNoLog()
{
    if (!keyring_)
        QSKIP("needs the private keyring (with-keyring.sh)");
    // A temporary data root and a capture of every log line, both searched for the secret below.
    TempDataRoot root;
    LogCapture log;
    const QByteArray secret = "0123456789abcdef-very-secret-digest";
    SecretServiceKeychainStore store;
    QCOMPARE(add(store, query("remote-account"), secret), int(KeychainStore::Success));
    QCOMPARE(add(store, query("remote-account"), secret), int(KeychainStore::DuplicateItem));
    QCOMPARE(update(store, query("remote-account"), secret + "2"), int(KeychainStore::Success));
    QByteArray data;
    QCOMPARE(copyMatching(store, query("remote-account"), &data), int(KeychainStore::Success));

    // The keyring files live under the wrapper's temporary HOME; the data root is ours.
    int filesSeen = 0;
    // Every readable file under HOME and the data root is searched for the secret in plain form
    // and in base64. The secret is a prefix of the updated value secret + "2", so either value
    // would be found.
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
    // Log lines may contain neither the secret nor the account name.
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
    // Without a service every operation gives IOError, and the lookup leaves the buffer alone.
    QCOMPARE(add(store, query("acct"), secret), int(KeychainStore::IOError));
    QCOMPARE(copyMatching(store, query("acct"), &data), int(KeychainStore::IOError));
    QCOMPARE(data, QByteArray("unchanged"));
    QCOMPARE(update(store, query("acct"), secret), int(KeychainStore::IOError));
    QCOMPARE(remove(store, query("acct")), int(KeychainStore::IOError));
    // Exactly one error line is logged for each of the four failed operations.
    QCOMPARE(log.errors().size(), 4);
    for (const QString &line : log.allTexts())
        QVERIFY2(!line.contains(QString::fromLatin1(secret)), qPrintable(line));
}

// Last: the choice is made once per process.
void TestSecretServiceKeychainStore::installForSecretsChoosesOnceAndSaysSo()
{
    LogCapture log;
    // Chosen at once, without waiting for the service; the check that it answers follows.
    SecretServiceKeychainStore::installForSecrets();
    KeychainStore &secrets = KeychainStore::secrets();
    if (keyring_) {
        // With a keyring the Secret Service store is chosen and announces itself with one info
        // line, within two minutes.
        QVERIFY(dynamic_cast<SecretServiceKeychainStore *>(&secrets));
        QTRY_COMPARE_WITH_TIMEOUT(log.texts(LogFlagInfo), QStringList{"Passwords are kept in the Secret Service"}, 120000);
    } else {
        QVERIFY(dynamic_cast<MemoryKeychainStore *>(&secrets));
        // Without one, the memory store is chosen with one warning.
        QCOMPARE(log.texts(LogFlagWarning).size(), 1);
        QVERIFY(log.texts(LogFlagWarning).first().endsWith("passwords are kept in memory for this session only"));
    }
    // Either chosen store accepts an add.
    QCOMPARE(KeychainWaits::run(secrets, KeychainStore::Operation::Add, query("chosen"), "v").status,
             int(KeychainStore::Success));
    // A second call keeps the first choice and says nothing more.
    log.clear();
    SecretServiceKeychainStore::installForSecrets();
    // The second call returns the same object as the first.
    QCOMPARE(&KeychainStore::secrets(), &secrets);
    QVERIFY(log.allTexts().isEmpty());
    // What survives a new process is what a new store instance sees.
    SecretServiceKeychainStore later;
    // A new instance finds the item only in the keyring. Without one the item lives in the memory
    // store, and the new instance gets IOError.
    QCOMPARE(copyMatching(later, query("chosen"), nullptr), int(keyring_ ? KeychainStore::Success : KeychainStore::IOError));
}

QTEST_GUILESS_MAIN(TestSecretServiceKeychainStore)
#include "tst_SecretServiceKeychainStore.moc"
