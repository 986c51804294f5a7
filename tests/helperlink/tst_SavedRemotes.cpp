/*
 * Tests SavedRemotes, which keeps saved remotes, per-remote bookmark lists and per-remote current
 * folders in one JSON archive in the app support folder. init gives each test a fresh data root
 * and clock, so archivePath points into a new tree every time. Tests write and read the archive
 * file directly through static helpers, and they build fresh SavedRemotes instances to see what a
 * restart would load. Cases cover first launch, the round trip, the exact JSON layout, immediate
 * saves, removal of emptied lists, deletion with a notification, partial archives, and unreadable
 * archives. An unreadable archive is moved aside under a new name, or left untouched when it
 * cannot be moved.
 */
#include "foundation/NSNotificationCenterQS.h"
#include "helperlink/SavedRemotes.h"
#include "platform/Paths.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <optional>

class TestSavedRemotes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstLaunchHasNothing();
    void remotesBookmarksAndFoldersSurviveARestart();
    void archiveIsOurJson();
    void currentFolderIsWrittenAtOnce();
    void emptiedBookmarkListLeavesTheArchive();
    void deleteRemoteSavesAndPosts();
    void archiveWithSomeKeysOnly();
    void unreadableArchiveIsKeptAside_data();
    void unreadableArchiveIsKeptAside();
    void archiveThatCannotBeMovedIsNeverReplaced();

private:
    static void writeArchive(const QByteArray &bytes);
    static QByteArray readArchive();
    static QStringList asideFiles();

    // Made fresh in init and dropped in cleanup, so no archive or clock state carries over between
    // tests.
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
};

void TestSavedRemotes::init()
{
    root_ = std::make_unique<TempDataRoot>();
    clock_ = std::make_unique<FakeClock>();
}

void TestSavedRemotes::cleanup()
{
    // Released in the reverse order of creation.
    clock_.reset();
    root_.reset();
}

void TestSavedRemotes::writeArchive(const QByteArray &bytes)
{
    // A fresh data root may not have the folder yet, so it is created before the archive is
    // written.
    QVERIFY(Paths::ensureDir(Paths::appSupportDir()));
    QFile file(SavedRemotes::archivePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestSavedRemotes::readArchive()
{
    QFile file(SavedRemotes::archivePath());
    // Returns empty bytes when the file cannot be opened, so a missing archive reads the same as
    // an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList TestSavedRemotes::asideFiles()
{
    // Files moved aside share the "savedRemotes.unreadable-" prefix. Counting them shows whether a
    // load moved an archive away.
    return QDir(Paths::appSupportDir()).entryList({QStringLiteral("savedRemotes.unreadable-*")},
                                                  QDir::AllEntries | QDir::NoDotAndDotDot);
}

void TestSavedRemotes::firstLaunchHasNothing()
{
    LogCapture log;
    SavedRemotes store;
    QCOMPARE(SavedRemotes::archivePath(), Paths::dataRoot() + "/Library/Application Support/savedRemotes");
    QVERIFY(store.remotes().isEmpty());
    QVERIFY(store.currentDirForId("saved-abc").isNull());
    const SavedRemotes::BookmarkList list = store.bookmarksForId("found-Den");
    QVERIFY(list && list->isEmpty());
    // Compares the handles: the first call creates the list, and the second returns that same list
    // object.
    QCOMPARE(store.bookmarksForId("found-Den"), list); // made once, then the same list
    QVERIFY(log.errors().isEmpty());
    QVERIFY(asideFiles().isEmpty());
    // Reading, and even creating an empty bookmark list, leaves the disk untouched.
    QVERIFY(!QFile::exists(SavedRemotes::archivePath())); // reading writes nothing
}

void TestSavedRemotes::remotesBookmarksAndFoldersSurviveARestart()
{
    const SavedRemote den{"http://192.168.1.5:54340", "Den", "a1b2c3d4e5"};
    const SavedRemote office{"https://office.example:8443", "Office", "f6g7h8i9j0"};
    const SavedRemote bare{QString(), "No address", "k1l2m3n4o5"};
    {
        SavedRemotes store;
        store.saveRemote(den);
        store.saveRemote(office);
        store.saveRemote(bare);
        *store.bookmarksForId("saved-a1b2c3d4e5") << "/Movies/Films" << "/Movies";
        store.bookmarksForId("found-Loft")->append("/Volumes/TV");
        store.saveBookmarks();
        store.setCurrentDir("/Movies/Films", "saved-a1b2c3d4e5");
        store.setCurrentDir("/Volumes", "found-Loft");
    }
    // A new instance loads only what the first one wrote to the archive.
    SavedRemotes restarted;
    QCOMPARE(restarted.remotes(), (QList<SavedRemote>{den, office, bare}));
    QVERIFY(restarted.remotes().at(2).host.isNull());
    QCOMPARE(*restarted.bookmarksForId("saved-a1b2c3d4e5"), (QStringList{"/Movies/Films", "/Movies"}));
    QCOMPARE(*restarted.bookmarksForId("found-Loft"), QStringList{"/Volumes/TV"});
    QCOMPARE(restarted.currentDirForId("saved-a1b2c3d4e5"), QString("/Movies/Films"));
    QCOMPARE(restarted.currentDirForId("found-Loft"), QString("/Volumes"));
    // Written atomically: nothing but the archive is left in the folder.
    QCOMPARE(QDir(Paths::appSupportDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"savedRemotes"});
}

void TestSavedRemotes::archiveIsOurJson()
{
    SavedRemotes store;
    store.saveRemote({"http://10.0.0.2:54340", "Den", "a1b2c3d4e5"});
    store.bookmarksForId("found-Loft")->append("/TV");
    store.setCurrentDir("/TV", "found-Loft");
    // The bookmark was appended without saveBookmarks, yet the archive holds it, because
    // setCurrentDir writes the whole store, including the current bookmark lists.
    const QJsonObject root = QJsonDocument::fromJson(readArchive()).object();
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "remotes": [{"host": "http://10.0.0.2:54340", "name": "Den", "savedRemotePasswordKey": "a1b2c3d4e5"}],
        "bookmarkStore": {"found-Loft": ["/TV"]},
        "currentDirStore": {"found-Loft": "/TV"}})").object();
    // QJsonObject equality ignores key order, so only the keys and values must match.
    QCOMPARE(root, expected);
}

void TestSavedRemotes::currentFolderIsWrittenAtOnce()
{
    SavedRemotes store;
    store.setCurrentDir("/Movies/Kids", "found-Den");
    // A second instance sees the folder straight away, without any explicit save call.
    QCOMPARE(SavedRemotes().currentDirForId("found-Den"), QString("/Movies/Kids"));
    // A null folder removes the entry, which then reads back as null.
    store.setCurrentDir(QString(), "found-Den");
    QVERIFY(SavedRemotes().currentDirForId("found-Den").isNull());
}

void TestSavedRemotes::emptiedBookmarkListLeavesTheArchive()
{
    SavedRemotes store;
    const SavedRemotes::BookmarkList list = store.bookmarksForId("found-Den");
    list->append("/Movies");
    store.saveBookmarks();
    QCOMPARE(SavedRemotes().bookmarkStore().keys(), QStringList{"found-Den"});

    list->clear();
    store.saveBookmarks();
    // Saving an emptied list drops its key from memory as well as from the archive.
    QVERIFY(!store.bookmarkStore().contains("found-Den"));
    QVERIFY(SavedRemotes().bookmarkStore().isEmpty());
    QVERIFY(!readArchive().contains("found-Den"));
    // Asking again makes a new empty list.
    const SavedRemotes::BookmarkList again = store.bookmarksForId("found-Den");
    // The old handle is still held by the test, but a new request gets a different, empty list.
    QVERIFY(again && again->isEmpty() && again != list);
}

void TestSavedRemotes::deleteRemoteSavesAndPosts()
{
    SavedRemotes store;
    const SavedRemote den{"http://10.0.0.2:54340", "Den", "a1b2c3d4e5"};
    const SavedRemote loft{"http://10.0.0.3:54340", "Loft", "z9y8x7w6v5"};
    store.saveRemote(den);
    store.saveRemote(loft);

    QObject observer;
    QList<QObject *> senders;
    NSNotificationCenterQS::addObserver(&observer, "QS_RemoteDeleted",
                                        [&](const Notification &note) { senders << note.object.data(); });
    // The same remote, even with a changed name: its key is what identifies it.
    store.deleteRemote({den.host, "Renamed", den.savedRemotePasswordKey});
    // QS_RemoteDeleted is posted once, with the store as its object.
    QCOMPARE(senders, QList<QObject *>{&store});
    QCOMPARE(store.remotes(), QList<SavedRemote>{loft});
    QCOMPARE(SavedRemotes().remotes(), QList<SavedRemote>{loft});

    // One that is not listed still saves and posts.
    QFile::remove(SavedRemotes::archivePath());
    store.deleteRemote(den);
    QCOMPARE(senders.size(), 2);
    QCOMPARE(SavedRemotes().remotes(), QList<SavedRemote>{loft});
}

void TestSavedRemotes::archiveWithSomeKeysOnly()
{
    LogCapture log;
    // An archive with only "remotes" loads normally: the missing stores start empty, with no error
    // and no file moved aside.
    writeArchive(R"({"remotes": [{"host": "http://h:1", "name": "H", "savedRemotePasswordKey": "k"}]})");
    SavedRemotes store;
    QCOMPARE(store.remotes(), (QList<SavedRemote>{{"http://h:1", "H", "k"}}));
    QVERIFY(store.bookmarkStore().isEmpty());
    QVERIFY(store.currentDirStore().isEmpty());
    QVERIFY(log.errors().isEmpty());
    QVERIFY(asideFiles().isEmpty());
}

void TestSavedRemotes::unreadableArchiveIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    // Each row breaks the format at a different depth. A single wrong type anywhere makes the
    // whole archive unreadable instead of skipping the bad part.
    QTest::newRow("not JSON") << QByteArray("bplist00\x01\x02 binary");
    QTest::newRow("cut short") << QByteArray(R"({"remotes": [{"host": "http://h:1", "na)");
    // An empty file counts as unreadable, unlike a missing file, which is a plain first launch.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("a list") << QByteArray(R"([{"host": "http://h:1"}])");
    QTest::newRow("remotes not a list") << QByteArray(R"({"remotes": {"host": "x"}})");
    QTest::newRow("remote not an object") << QByteArray(R"({"remotes": ["http://h:1"]})");
    QTest::newRow("host not a text") << QByteArray(R"({"remotes": [{"host": 5, "name": "H"}]})");
    QTest::newRow("bookmarks not a list") << QByteArray(R"({"remotes": [], "bookmarkStore": {"k": "/a"}})");
    QTest::newRow("bookmark not a text") << QByteArray(R"({"remotes": [], "bookmarkStore": {"k": [1]}})");
    QTest::newRow("folder not a text") << QByteArray(R"({"remotes": [], "currentDirStore": {"k": ["/a"]}})");
}

void TestSavedRemotes::unreadableArchiveIsKeptAside()
{
    QFETCH(QByteArray, content);
    writeArchive(content);
    // The log capture starts after the file is written, so only errors from loading are counted.
    LogCapture log;
    SavedRemotes store;
    QVERIFY(store.remotes().isEmpty());
    QVERIFY(store.bookmarkStore().isEmpty());
    QVERIFY(store.currentDirStore().isEmpty());

    const QStringList aside = asideFiles();
    // Exactly one file is moved aside, under an exact name whose suffix marks the moment of the
    // move.
    QCOMPARE(aside, QStringList{"savedRemotes.unreadable-20260105-120000"});
    QCOMPARE(log.errors().size(), 1);
    // The single error names the file that was kept aside.
    QVERIFY(log.errors().first().contains(aside.first()));
    // The archive was moved rather than copied, which frees the path for the next save.
    QVERIFY(!QFile::exists(SavedRemotes::archivePath()));

    // The next save writes a new archive; what the old one held stays in the kept file.
    store.saveRemote({"http://new:1", "New", "n"});
    QCOMPARE(SavedRemotes().remotes(), (QList<SavedRemote>{{"http://new:1", "New", "n"}}));
    QFile kept(Paths::appSupportDir() + "/" + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The kept file holds the original bytes unchanged.
    QCOMPARE(kept.readAll(), content);

    // A second unreadable archive at the same moment does not replace the first one kept.
    writeArchive("garbage");
    SavedRemotes again;
    // The earlier kept file is still there, so a second move at the same moment got a different
    // name.
    QCOMPARE(asideFiles().size(), 2);
}

void TestSavedRemotes::archiveThatCannotBeMovedIsNeverReplaced()
{
    writeArchive("garbage");
    // Held in an optional so the folder can be unlocked partway through the test with reset.
    std::optional<ReadOnlyFolder> locked(std::in_place, Paths::appSupportDir());
    if (!locked->active())
        QSKIP("cannot make a folder read-only here");
    LogCapture log;
    SavedRemotes store;
    // The archive could not be moved aside, so this save is refused rather than written over it.
    store.saveRemote({"http://new:1", "New", "n"});
    locked.reset();
    // The unreadable archive survives byte for byte.
    QCOMPARE(readArchive(), QByteArray("garbage"));
    QCOMPARE(log.errors().size(), 2); // not moved, then not even tried to be written
    QVERIFY(log.errors().at(1).contains("still in the way"));
    // Once it can be moved, the next start keeps it aside.
    SavedRemotes later;
    QCOMPARE(asideFiles().size(), 1);
}

QTEST_GUILESS_MAIN(TestSavedRemotes)
#include "tst_SavedRemotes.moc"
