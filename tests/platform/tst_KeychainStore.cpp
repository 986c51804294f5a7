#include "platform/FileKeychainStore.h"
#include "platform/KeychainStore.h"
#include "platform/MemoryKeychainStore.h"
#include "platform/Paths.h"
#include "support/KeychainWaits.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>

class TestKeychainStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addGetUpdateDelete_data();
    void addGetUpdateDelete();
    void accessGroupsAndGeneric_data();
    void accessGroupsAndGeneric();
    void fileIsOwnerOnlyAndSurvivesReopen();
    void updateToTheSameDataLeavesTheFile();
    void damagedFileIsKeptAside();
    void defaultsAndReplacements();
    void startedOperationsAnswerOnTheNextTurn_data();
    void startedOperationsAnswerOnTheNextTurn();

private:
    std::unique_ptr<TempDataRoot> root_;
};

void TestKeychainStore::init()
{
    root_ = std::make_unique<TempDataRoot>();
}

void TestKeychainStore::cleanup()
{
    KeychainStore::setItems(nullptr);
    KeychainStore::setSecrets(nullptr);
    root_.reset();
}

static std::unique_ptr<LocalKeychainStore> makeStore(const QString &kind)
{
    if (kind == QLatin1String("file"))
        return std::make_unique<FileKeychainStore>();
    return std::make_unique<MemoryKeychainStore>();
}

void TestKeychainStore::addGetUpdateDelete_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("memory") << QStringLiteral("memory");
}

void TestKeychainStore::addGetUpdateDelete()
{
    QFETCH(QString, kind);
    auto store = makeStore(kind);
    const KeychainQuery item{QStringLiteral("svc"), QByteArray("acct"), QString(), QByteArray()};
    QByteArray data("unchanged");
    QCOMPARE(store->copyMatching(item, &data), int(KeychainStore::ItemNotFound));
    QCOMPARE(data, QByteArray("unchanged"));
    QCOMPARE(store->update(item, "x"), int(KeychainStore::ItemNotFound));
    QCOMPARE(store->remove(item), int(KeychainStore::ItemNotFound));

    QCOMPARE(store->add(item, QByteArray("one\0two", 7)), int(KeychainStore::Success));
    QCOMPARE(store->add(item, "again"), int(KeychainStore::DuplicateItem));
    QCOMPARE(store->copyMatching(item, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("one\0two", 7));

    QCOMPARE(store->update(item, "second"), int(KeychainStore::Success));
    QCOMPARE(store->copyMatching(item, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("second"));

    // Another account of the same service is another item.
    const KeychainQuery other{QStringLiteral("svc"), QByteArray("other"), QString(), QByteArray()};
    QCOMPARE(store->add(other, "o"), int(KeychainStore::Success));
    QCOMPARE(store->remove(item), int(KeychainStore::Success));
    QCOMPARE(store->copyMatching(item, &data), int(KeychainStore::ItemNotFound));
    QCOMPARE(store->copyMatching(other, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("o"));

    QCOMPARE(store->add({QString(), QByteArray("a"), QString(), QByteArray()}, "x"), int(KeychainStore::Param));
}

void TestKeychainStore::accessGroupsAndGeneric_data()
{
    addGetUpdateDelete_data();
}

void TestKeychainStore::accessGroupsAndGeneric()
{
    QFETCH(QString, kind);
    auto store = makeStore(kind);
    const KeychainQuery inGroup{QStringLiteral("svc"), QByteArray("k"), QStringLiteral("T.Family"), QByteArray("k")};
    QCOMPARE(store->add(inGroup, "g"), int(KeychainStore::Success));
    QByteArray data;
    // A query without a group finds items of any group; another group finds nothing.
    QCOMPARE(store->copyMatching({QStringLiteral("svc"), QByteArray("k"), QString(), QByteArray()}, &data),
             int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("g"));
    QCOMPARE(store->copyMatching({QStringLiteral("svc"), QByteArray("k"), QStringLiteral("U.Family"), QByteArray()},
                                 &data),
             int(KeychainStore::ItemNotFound));
    QCOMPARE(store->copyMatching({QStringLiteral("svc"), QByteArray("k"), QString(), QByteArray("other")}, &data),
             int(KeychainStore::ItemNotFound));
    // The same service and account in another group is a separate item.
    QCOMPARE(store->add({QStringLiteral("svc"), QByteArray("k"), QStringLiteral("U.Family"), QByteArray()}, "u"),
             int(KeychainStore::Success));
    QCOMPARE(store->remove({QStringLiteral("svc"), QByteArray("k"), QString(), QByteArray()}),
             int(KeychainStore::Success));
    QCOMPARE(store->copyMatching(inGroup, &data), int(KeychainStore::ItemNotFound));
}

void TestKeychainStore::fileIsOwnerOnlyAndSurvivesReopen()
{
    const QString path = Paths::dataRoot() + QStringLiteral("/keychain.json");
    {
        FileKeychainStore store;
        QCOMPARE(store.filePath(), path);
        QCOMPARE(store.add({QStringLiteral("svc"), QByteArray("k"), QString(), QByteArray()}, "v1"),
                 int(KeychainStore::Success));
        QCOMPARE(store.update({QStringLiteral("svc"), QByteArray("k"), QString(), QByteArray()}, "v2"),
                 int(KeychainStore::Success));
    }
    struct stat info {};
    QCOMPARE(::stat(path.toLocal8Bit().constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    QCOMPARE(QDir(Paths::dataRoot()).entryList(QDir::Files), QStringList{"keychain.json"}); // no temp left

    FileKeychainStore reopened;
    QByteArray data;
    QCOMPARE(reopened.copyMatching({QStringLiteral("svc"), QByteArray("k"), QString(), QByteArray()}, &data),
             int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("v2"));
}

// An update that changes nothing writes nothing: the file is the same one, not a new copy
// renamed over it; a real change still replaces it.
void TestKeychainStore::updateToTheSameDataLeavesTheFile()
{
    const QString path = Paths::dataRoot() + QStringLiteral("/keychain.json");
    const auto fileId = [&path] {
        struct stat info {};
        return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    FileKeychainStore store;
    const KeychainQuery item{QStringLiteral("svc"), QByteArray("k"), QString(), QByteArray()};
    QCOMPARE(store.add(item, "v1"), int(KeychainStore::Success));
    const ino_t written = fileId();
    QVERIFY(written != 0);
    QCOMPARE(store.update(item, "v1"), int(KeychainStore::Success));
    QCOMPARE(fileId(), written);
    QCOMPARE(store.update(item, "v2"), int(KeychainStore::Success));
    QVERIFY(fileId() != written);
    QByteArray data;
    QCOMPARE(FileKeychainStore().copyMatching(item, &data), int(KeychainStore::Success));
    QCOMPARE(data, QByteArray("v2"));
}

void TestKeychainStore::damagedFileIsKeptAside()
{
    const QString path = Paths::dataRoot() + QStringLiteral("/keychain.json");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{broken");
    }
    FileKeychainStore store;
    QByteArray data;
    QCOMPARE(store.copyMatching({QStringLiteral("svc"), QByteArray("k"), QString(), QByteArray()}, &data),
             int(KeychainStore::ItemNotFound));
    const QStringList aside = QDir(Paths::dataRoot()).entryList({QStringLiteral("keychain.json.damaged-*")});
    QCOMPARE(aside.size(), 1);
    QFile kept(Paths::dataRoot() + QLatin1Char('/') + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("{broken"));
    QCOMPARE(store.add({QStringLiteral("svc"), QByteArray("k"), QString(), QByteArray()}, "v"),
             int(KeychainStore::Success));
}

void TestKeychainStore::defaultsAndReplacements()
{
    // The default item store is the file in the current data root.
    LocalKeychainStore &items = KeychainStore::items();
    QVERIFY(dynamic_cast<FileKeychainStore *>(&items));
    QCOMPARE(items.add({QStringLiteral("svc"), QByteArray("k"), QString(), QByteArray()}, "v"),
             int(KeychainStore::Success));
    QVERIFY(QFile::exists(Paths::dataRoot() + QStringLiteral("/keychain.json")));

    // Secrets never reach the disk.
    QCOMPARE(KeychainWaits::run(KeychainStore::secrets(), KeychainStore::Operation::Add,
                                {QStringLiteral("pw"), QByteArray("host"), QString(), QByteArray()}, "digest")
                 .status,
             int(KeychainStore::Success));
    QFile file(Paths::dataRoot() + QStringLiteral("/keychain.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    QVERIFY(!onDisk.contains("digest") && !onDisk.contains(QByteArray("digest").toBase64()));
    QByteArray data;
    QCOMPARE(KeychainStore::items().copyMatching({QStringLiteral("pw"), QByteArray("host"), QString(), QByteArray()},
                                                 &data),
             int(KeychainStore::ItemNotFound));

    MemoryKeychainStore replacement;
    KeychainStore::setItems(&replacement);
    KeychainStore::setSecrets(&replacement);
    QCOMPARE(&KeychainStore::items(), static_cast<LocalKeychainStore *>(&replacement));
    QCOMPARE(&KeychainStore::secrets(), static_cast<KeychainStore *>(&replacement));
    KeychainStore::setItems(nullptr);
    QCOMPARE(&KeychainStore::items(), &items);
}

void TestKeychainStore::startedOperationsAnswerOnTheNextTurn_data()
{
    addGetUpdateDelete_data();
}

// The stores that answer at once still answer a started operation later, never within the call.
void TestKeychainStore::startedOperationsAnswerOnTheNextTurn()
{
    QFETCH(QString, kind);
    auto store = makeStore(kind);
    const KeychainQuery item{QStringLiteral("svc"), QByteArray("acct"), QString(), QByteArray()};
    QList<int> statuses;
    QByteArray found;
    const auto answer = [&](int status, const QByteArray &data) {
        statuses << status;
        found = data;
    };
    store->start(KeychainStore::Operation::Add, item, "v", answer);
    store->start(KeychainStore::Operation::CopyMatching, item, QByteArray(), answer);
    QVERIFY(statuses.isEmpty());
    QTRY_COMPARE(statuses, (QList<int>{KeychainStore::Success, KeychainStore::Success}));
    QCOMPARE(found, QByteArray("v"));
    QCOMPARE(KeychainWaits::run(*store, KeychainStore::Operation::Update, item, "w").status, int(KeychainStore::Success));
    QCOMPARE(KeychainWaits::run(*store, KeychainStore::Operation::CopyMatching, item).data, QByteArray("w"));
    QCOMPARE(KeychainWaits::run(*store, KeychainStore::Operation::Remove, item).status, int(KeychainStore::Success));
    QCOMPARE(KeychainWaits::run(*store, KeychainStore::Operation::CopyMatching, item).status,
             int(KeychainStore::ItemNotFound));
}

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_KeychainStore.moc"
