/*
 * Tests Directory, which turns a helper's folder listing into ordered browse rows, and BrowseItem,
 * which classifies one listing entry and compares names. Most cases pass setDetails a QVariantMap
 * shaped like a helper reply, then read rows through browseItems, browseItemsCount and
 * browseItemForIndex. The last case runs a SampleHelper over real temporary folders and drives a
 * Remote end to end, waiting for its operations to drain before each check. init creates a
 * SyncedStoresFixture for each test. Cases cover the up row, the Play DVD row, dropping of files
 * that are not shown, error and loading rows, rejection of malformed replies and entries, type
 * classification, network status rows, natural name order and playing a row.
 */
#include "fixtures/SampleHelper.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/movies/BrowseItem.h"
#include "library/movies/Directory.h"
#include "library/controller/LibraryFactories.h"
#include "platform/NotificationCenter.h"
#include "support/LogCapture.h"
#include "support/RecordingMovieScreens.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds one helper listing entry. The path is folder + "/" + name, such as "/Movies/Film/a.mkv".
// An empty folder gives "/Users", as in a root listing.
QVariantMap file(const QString &name, const QString &type, const QString &folder = QStringLiteral("/Movies/Film"))
{
    return {{QStringLiteral("path"), folder + QLatin1Char('/') + name},
            {QStringLiteral("name"), name},
            {QStringLiteral("type"), type}};
}

// Uses browseItems, which leaves out the error row that browseItemForIndex can still return.
QStringList names(const Directory &directory)
{
    QStringList result;
    for (const auto &item : directory.browseItems())
        result.append(item->name());
    return result;
}

// Waits up to 20 seconds for the remote's queue to empty. It then processes pending events once so
// queued replies are delivered, and checks again because that processing can start new operations.
bool settle(Remote &remote)
{
    if (!QTest::qWaitFor([&remote] { return remote.operations().isEmpty(); }, 20000))
        return false;
    QCoreApplication::processEvents();
    return remote.operations().isEmpty();
}

} // namespace

class TestDirectory : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dvdFolderOrder();
    void rootHasNoUpRow();
    void helperError();
    void replyNotAnObject();
    void malformedEntriesSkipped_data();
    void malformedEntriesSkipped();
    void itemTypes_data();
    void itemTypes();
    void networkStatus();
    void naturalOrder_data();
    void naturalOrder();
    void playRow();
    void listedByTheSampleHelper();

private:
    std::unique_ptr<SyncedStoresFixture> stores_;
};

void TestDirectory::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
}

void TestDirectory::cleanup()
{
    stores_.reset();
}

void TestDirectory::dvdFolderOrder()
{
    Remote remote;
    Directory directory(&remote, QStringLiteral("/Movies/Film"));
    // A mix of folders, movies, a disk image and files that should not be listed (mp3, jpg, srt,
    // m3u).
    const QVariantList files{file(QStringLiteral("b 10.mkv"), QStringLiteral("file")),
                             file(QStringLiteral("VIDEO_TS"), QStringLiteral("dir")),
                             file(QStringLiteral("song.mp3"), QStringLiteral("file")),
                             file(QStringLiteral("b 2.mkv"), QStringLiteral("file")),
                             file(QStringLiteral("cover.jpg"), QStringLiteral("file")),
                             file(QStringLiteral("film.srt"), QStringLiteral("file")),
                             file(QStringLiteral("list.m3u"), QStringLiteral("file")),
                             file(QStringLiteral("image.ISO"), QStringLiteral("file")),
                             file(QStringLiteral("extras"), QStringLiteral("dir")),
                             file(QStringLiteral("AUDIO_TS"), QStringLiteral("dir"))};
    directory.setDetails(QVariantMap{{QStringLiteral("files"), files}});
    QVERIFY(directory.message().isNull());
    // The 10 entries give 8 rows: Up, Play DVD (VIDEO_TS is present), then folders ordered without
    // regard to case (AUDIO_TS, extras, VIDEO_TS), then files in natural order, with 2 before 10.
    // The mp3, jpg, srt and m3u files are dropped.
    QCOMPARE(names(directory), (QStringList{QStringLiteral("Up.."), QStringLiteral("Play DVD"),
                                            QStringLiteral("AUDIO_TS"), QStringLiteral("extras"),
                                            QStringLiteral("VIDEO_TS"), QStringLiteral("b 2.mkv"),
                                            QStringLiteral("b 10.mkv"), QStringLiteral("image.ISO")}));
    QCOMPARE(directory.browseItemsCount(), 8);
    const auto up = directory.browseItemForIndex(0);
    QVERIFY(up->upItem());
    // The up row points at the parent folder.
    QCOMPARE(up->path(), QStringLiteral("/Movies"));
    QCOMPARE(up->imageName(), QStringLiteral("folder-up.png"));
    const auto dvd = directory.browseItemForIndex(1);
    QCOMPARE(dvd->type(), QStringLiteral("dvd.png"));
    QCOMPARE(dvd->pathForPlayVC(), QStringLiteral("dvdsimple:////Movies/Film"));
    const auto iso = directory.browseItemForIndex(7);
    QVERIFY(iso->playable());
    // A disk image is playable, and it gets the same prefix before its own path.
    QCOMPARE(iso->pathForPlayVC(), QStringLiteral("dvdsimple:////Movies/Film/image.ISO"));
    // A folder's play path is its plain path.
    QVERIFY(directory.browseItemForIndex(2)->pathForPlayVC() == QStringLiteral("/Movies/Film/AUDIO_TS"));
    // Both past the end and negative indexes give no row.
    QVERIFY(!directory.browseItemForIndex(8));
    QVERIFY(!directory.browseItemForIndex(-1));
    // details keeps the raw reply, including the entries that were dropped.
    QCOMPARE(directory.details().toMap().value(QStringLiteral("files")).toList().size(), files.size());
}

void TestDirectory::rootHasNoUpRow()
{
    Remote remote;
    Directory directory(&remote, QStringLiteral("/"));
    // A root listing has no Up row.
    directory.setDetails(QVariantMap{{QStringLiteral("files"), QVariantList{file(QStringLiteral("Users"), QStringLiteral("dir"), QString())}}});
    QCOMPARE(names(directory), QStringList{QStringLiteral("Users")});

    Directory empty(&remote, QStringLiteral("/"));
    // An empty reply has no files and no error, so it gives no rows at all.
    empty.setDetails(QVariantMap{});
    QCOMPARE(empty.browseItemsCount(), 0);
    QVERIFY(!empty.browseItemForIndex(0));
}

void TestDirectory::helperError()
{
    Remote remote;
    Directory directory(&remote, QStringLiteral("/Movies"));
    directory.setDetails(QVariantMap{{QStringLiteral("errorMessage"), QStringLiteral("Access denied")},
                                     {QStringLiteral("files"), QVariantList{file(QStringLiteral("a.mkv"), QStringLiteral("file"))}}});
    // An errorMessage wins over any files in the same reply.
    QCOMPARE(directory.message(), QStringLiteral("Access denied"));
    QVERIFY(directory.browseItems().isEmpty()); // not even the up row
    // browseItems is empty, yet the count is 1. The error row exists only through
    // browseItemForIndex, which returns it for any index (both 0 and 5 here).
    QCOMPARE(directory.browseItemsCount(), 1);
    for (int index : {0, 5}) {
        const auto row = directory.browseItemForIndex(index);
        QCOMPARE(row->name(), QStringLiteral("Access denied"));
        QCOMPARE(row->subtitle(), QStringLiteral("Tap to open home directory"));
        QCOMPARE(row->type(), QStringLiteral("alert.png"));
        QVERIFY(!row->isLoading());
    }
    // Setting the message to "Loading" turns the same row into a loading row with an activity
    // image.
    directory.setMessage(QStringLiteral("Loading"));
    QVERIFY(directory.browseItemForIndex(0)->isLoading());
    QCOMPARE(directory.browseItemForIndex(0)->imageName(), QStringLiteral("QSCellActivityImage"));
}

void TestDirectory::replyNotAnObject()
{
    LogCapture log;
    Remote remote;
    Directory directory(&remote, QStringLiteral("/Movies/Film"));
    directory.setDetails(QVariantMap{{QStringLiteral("files"), QVariantList{file(QStringLiteral("a.mkv"), QStringLiteral("file"))}}});
    const QStringList before = names(directory);
    // A list, a string and a null reply are each rejected and logged, and the earlier rows are
    // kept.
    for (const QVariant &reply : {QVariant(QVariantList{1, 2}), QVariant(QStringLiteral("files")), QVariant()})
        directory.setDetails(reply);
    QCOMPARE(names(directory), before);
    QCOMPARE(log.errors().count(QStringLiteral("new details not a dictionary")), 3);
}

void TestDirectory::malformedEntriesSkipped_data()
{
    QTest::addColumn<QVariant>("entry");
    // Maps that have one key missing or of the wrong type: no path, a numeric name, a null type,
    // and a list as the path.
    QVariantMap noPath = file(QStringLiteral("x.mkv"), QStringLiteral("file"));
    noPath.remove(QStringLiteral("path"));
    QVariantMap numberName = file(QStringLiteral("x.mkv"), QStringLiteral("file"));
    numberName.insert(QStringLiteral("name"), 5);
    QVariantMap nullType = file(QStringLiteral("x.mkv"), QStringLiteral("file"));
    nullType.insert(QStringLiteral("type"), QVariant());
    QVariantMap listPath = file(QStringLiteral("x.mkv"), QStringLiteral("file"));
    listPath.insert(QStringLiteral("path"), QVariantList{QStringLiteral("/a")});
    // Entries that are not maps at all.
    QTest::newRow("text") << QVariant(QStringLiteral("/Movies/x.mkv"));
    QTest::newRow("number") << QVariant(3);
    QTest::newRow("list") << QVariant(QVariantList{QStringLiteral("/a"), QStringLiteral("a")});
    QTest::newRow("nil") << QVariant();
    QTest::newRow("no path") << QVariant(noPath);
    QTest::newRow("name a number") << QVariant(numberName);
    QTest::newRow("type nil") << QVariant(nullType);
    QTest::newRow("path a list") << QVariant(listPath);
}

void TestDirectory::malformedEntriesSkipped()
{
    QFETCH(QVariant, entry);
    LogCapture log;
    Remote remote;
    Directory directory(&remote, QStringLiteral("/Movies/Film"));
    directory.setDetails(QVariantMap{{QStringLiteral("files"), QVariantList{file(QStringLiteral("a.mkv"), QStringLiteral("file")),
                                                                             entry,
                                                                             file(QStringLiteral("b.mkv"), QStringLiteral("file"))}}});
    // The bad entry is skipped while its neighbours keep their order.
    QCOMPARE(names(directory), (QStringList{QStringLiteral("Up.."), QStringLiteral("a.mkv"), QStringLiteral("b.mkv")}));
    QVERIFY(log.contains(QStringLiteral("skipping a listing entry")));
    // itemWithDictionary rejects the same input by returning null.
    QVERIFY(!BrowseItem::itemWithDictionary(entry));

    // "files" that is not a list gives an empty folder.
    directory.setDetails(QVariantMap{{QStringLiteral("files"), entry}});
    QCOMPARE(names(directory), QStringList{QStringLiteral("Up..")});
}

void TestDirectory::itemTypes_data()
{
    QTest::addColumn<QString>("helperType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("playable");
    QTest::addColumn<QString>("selectedImage");
    // helperType is what the helper sends, and type is the icon name that results. A helper type
    // of "dvd", "library" or "network" gives a folder kind that is shown but not playable.
    QTest::newRow("dvd") << "dvd" << "Disc" << "dvd.png" << false << true << false << "dvd-selected.png";
    QTest::newRow("library") << "library" << "Movies" << "folder-library.png" << false << true << false
                             << "folder-library-selected.png";
    QTest::newRow("network") << "network" << "NAS" << "folder-network.png" << false << true << false
                             << "folder-network-selected.png";
    // A helper type of "alert.png" gives an alert row that is not shown.
    QTest::newRow("alert") << "alert.png" << "Oops" << "alert.png" << false << false << false << "alert-selected.png";
    // The helper's type wins over the name: a "dir" whose name ends in .mkv is still a folder.
    QTest::newRow("dir named like a movie") << "dir" << "x.mkv" << "folder.png" << false << true << false
                                            << "folder-selected.png";
    QTest::newRow("movie") << "file" << "x.mkv" << "movie.png" << true << true << true << "movie-selected.png";
    QTest::newRow("iso") << "file" << "x.iso" << "diskImage.png" << true << true << true << "diskImage-selected.png";
    // An .rm file is classed as music, so it is neither shown nor playable.
    QTest::newRow("rm is music") << "file" << "x.rm" << "music.png" << true << false << false << "music-selected.png";
    QTest::newRow("playlist") << "file" << "x.m3u8" << "playlist.png" << true << false << false
                              << "playlist-selected.png";
    QTest::newRow("photo") << "file" << "x.jpg" << "unknown.png" << true << false << false << "unknown-selected.png";
    // An unknown helper type falls back to the extension, so this entry is a playable movie even
    // though isFile is false.
    QTest::newRow("unknown helper type") << "socket" << "x.mp4" << "movie.png" << false << true << true
                                         << "movie-selected.png";
}

void TestDirectory::itemTypes()
{
    QFETCH(QString, helperType);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, isFile);
    QFETCH(bool, shown);
    QFETCH(bool, playable);
    QFETCH(QString, selectedImage);
    const auto item = BrowseItem::itemWithDictionary(file(name, helperType));
    QVERIFY(item);
    QCOMPARE(item->type(), type);
    QCOMPARE(item->isFile(), isFile);
    QCOMPARE(item->shouldBeDisplayed(), shown);
    QCOMPARE(item->playable(), playable);
    // imageName equals type in every row. The selected image inserts "-selected" before ".png".
    QCOMPARE(item->imageName(), type);
    QCOMPARE(item->selectedImageName(), selectedImage);
    // jsonInfo keeps the helper's own type, not the icon name.
    QCOMPARE(item->jsonInfo().value(QStringLiteral("type")).toString(), helperType);
}

void TestDirectory::networkStatus()
{
    // For networkStatus entries, the path carries the state: "complete" is hidden and keeps its
    // name.
    const auto done = BrowseItem::itemWithDictionary(QVariantMap{{QStringLiteral("path"), QStringLiteral("complete")},
                                                                 {QStringLiteral("name"), QStringLiteral("Network")},
                                                                 {QStringLiteral("type"), QStringLiteral("networkStatus")}});
    QCOMPARE(done->type(), QStringLiteral("folder-netStatus"));
    QVERIFY(!done->shouldBeDisplayed());
    QCOMPARE(done->name(), QStringLiteral("Network"));
    const auto scanning = BrowseItem::itemWithDictionary(QVariantMap{{QStringLiteral("path"), QStringLiteral("scanning")},
                                                                     {QStringLiteral("name"), QStringLiteral("Network")},
                                                                     {QStringLiteral("type"), QStringLiteral("networkStatus")}});
    // "scanning" is shown, and its name is replaced with a prompt to refresh.
    QVERIFY(scanning->shouldBeDisplayed());
    QCOMPARE(scanning->name(), QStringLiteral("Scanning Network. Tap to refresh"));
}

void TestDirectory::naturalOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    // Runs of digits compare by value, so 2 comes before 10.
    QTest::newRow("2 before 10") << "Episode 2.mkv" << "Episode 10.mkv" << -1;
    // Leading zeros are ignored: 007 equals 7.
    QTest::newRow("leading zeros") << "ep007" << "ep7" << 0;
    QTest::newRow("case ignored") << "alpha" << "Beta" << -1;
    QTest::newRow("prefix first") << "Film" << "Film 2" << -1;
    // Both numbers have more digits than fit in 64 bits. 99999999999999999999 must still sort
    // before 100000000000000000000, so the digits cannot simply be parsed into a 64-bit integer.
    QTest::newRow("long numbers") << "x99999999999999999999" << "x100000000000000000000" << -1;
    QTest::newRow("equal") << "Same" << "same" << 0;
}

void TestDirectory::naturalOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(BrowseItem::naturalCompare(a, b), order);
    // Swapping the arguments must negate the result.
    QCOMPARE(BrowseItem::naturalCompare(b, a), -order);
    // Folders before files whatever the names; a row without a name first.
    const auto folder = BrowseItem::itemWithDictionary(file(QStringLiteral("zzz"), QStringLiteral("dir")));
    const auto movie = BrowseItem::itemWithDictionary(file(QStringLiteral("aaa.mkv"), QStringLiteral("file")));
    // Built with an empty name, so the row has no name.
    const auto nameless = BrowseItem::itemWithDictionary(file(QString(""), QStringLiteral("dir")));
    QVERIFY(folder->compareItem(*movie) < 0);
    QVERIFY(movie->compareItem(*folder) > 0);
    QVERIFY(nameless->compareItem(*folder) < 0);
}

void TestDirectory::playRow()
{
    // Records every play request made while it exists.
    RecordingMovieScreens screens;
    const auto item = BrowseItem::itemWithDictionary(file(QStringLiteral("x.mkv"), QStringLiteral("file")));
    // A null view controller still produces exactly one request, which carries the item itself.
    item->playFromViewController(nullptr);
    QCOMPARE(screens.playOptions.size(), 1);
    QCOMPARE(screens.playOptions.first().get(), item.get());
}

void TestDirectory::listedByTheSampleHelper()
{
    // Enables saved passwords and resets the access factory before installing the library
    // factories, so the remote below can authenticate with a clean state.
    QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
    CentralAccessFactory::resetForTesting();
    LibraryFactories::install();
    QTemporaryDir folders;
    const QString root = folders.path() + QStringLiteral("/root");
    // VIDEO_TS should bring up Play DVD. Extras 9 and Extras 10 check natural order on a real
    // listing.
    for (const QString &folder : {QStringLiteral("Films/VIDEO_TS"), QStringLiteral("Films/Extras 10"),
                                  QStringLiteral("Films/Extras 9")})
        QVERIFY(QDir().mkpath(root + QLatin1Char('/') + folder));
    for (const QString &name : {QStringLiteral("Films/clip.mp4"), QStringLiteral("Films/song.mp3"),
                                QStringLiteral("Films/notes.txt")}) {
        // Opening the file for writing creates it empty. The mp3 and txt files should be left out
        // of the listing.
        QFile touch(root + QLatin1Char('/') + name);
        QVERIFY(touch.open(QIODevice::WriteOnly));
    }
    SampleHelper::Options options;
    options.password = QStringLiteral("pw");
    options.rootFolder = root;
    options.jobsFolder = folders.path() + QStringLiteral("/jobs");
    SampleHelper helper(options);
    QVERIFY(helper.start());

    auto remote = std::make_shared<Remote>();
    remote->setIsSavedRemote(true);
    // A saved remote pointed at the helper, with the helper's password stored under the remote's
    // id.
    remote->setHost(helper.baseUrl());
    CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("pw"), remote->remoteId());

    int gotInfo = 0;
    QObject observer;
    // Counts GotInfo notifications so the loading phase and the listing can both be seen.
    NotificationCenter::defaultCenter().addObserver(&observer, Directory::GotInfoNotification,
                                                    [&gotInfo](const Notification &) { ++gotInfo; });
    const QString films = helper.rootFolder() + QStringLiteral("/Films");
    remote->setCurrentDir(films, true);
    QVERIFY(settle(*remote));
    // Fetches the page the remote is now showing and casts it to a Directory.
    const auto page = std::dynamic_pointer_cast<Directory>(remote->directoryForPage(remote->pageOfCurrentDirectory()));
    QVERIFY(page);
    QCOMPARE(page->path(), films);
    QVERIFY(page->message().isNull());
    QCOMPARE(names(*page), (QStringList{QStringLiteral("Up.."), QStringLiteral("Play DVD"), QStringLiteral("Extras 9"),
                                       QStringLiteral("Extras 10"), QStringLiteral("VIDEO_TS"),
                                       QStringLiteral("clip.mp4")}));
    // Compared with helper.rootFolder() rather than the local root string.
    QCOMPARE(page->browseItemForIndex(0)->path(), helper.rootFolder());
    QCOMPARE(page->browseItemForIndex(1)->pathForPlayVC(), QStringLiteral("dvdsimple:///") + films);
    QVERIFY(page->browseItemForIndex(5)->playable());
    QVERIFY(gotInfo >= 2); // "Loading", then the listing

    // A helper that answers with broken entries: only the sound ones are listed.
    helper.setBody(QStringLiteral("browse"),
                   R"({"files":["x",{"path":"/a/b.mkv","name":"b.mkv","type":"file"},{"path":7,"name":"c.mkv","type":"file"},{"name":"d.mkv","type":"file"}]})");
    remote->reloadBrowsingInfo();
    QVERIFY(settle(*remote));
    auto reloaded = std::dynamic_pointer_cast<Directory>(remote->directoryForPage(remote->pageOfCurrentDirectory()));
    QCOMPARE(names(*reloaded), (QStringList{QStringLiteral("Up.."), QStringLiteral("b.mkv")}));

    // A reply that is no listing at all, then no answer.
    helper.setBody(QStringLiteral("browse"), "[1,2]");
    remote->reloadBrowsingInfo();
    QVERIFY(settle(*remote));
    reloaded = std::dynamic_pointer_cast<Directory>(remote->directoryForPage(remote->pageOfCurrentDirectory()));
    QCOMPARE(reloaded->message(), QStringLiteral("Couldn't connect")); // not left loading
    QCOMPARE(reloaded->browseItemsCount(), 1);

    // An HTTP 500 gives the same error row, offering the home directory.
    helper.setStatus(QStringLiteral("browse"), 500);
    remote->reloadBrowsingInfo();
    QVERIFY(settle(*remote));
    reloaded = std::dynamic_pointer_cast<Directory>(remote->directoryForPage(0));
    QCOMPARE(reloaded->message(), QStringLiteral("Couldn't connect"));
    QCOMPARE(reloaded->browseItemForIndex(0)->subtitle(), QStringLiteral("Tap to open home directory"));

    // Uninstalls the factories and drops the remote before stopping the helper, then resets the
    // factory so later tests start clean.
    LibraryFactories::uninstall();
    remote.reset();
    helper.stop();
    CentralAccessFactory::resetForTesting();
}

QTEST_GUILESS_MAIN(TestDirectory)
#include "tst_Directory.moc"
