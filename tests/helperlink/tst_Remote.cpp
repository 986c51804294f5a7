/*
 * Tests Remote through its public calls, with fakes in place of the network: each test gets a
 * fresh SyncedStoresFixture, registered defaults and a reset CentralAccessFactory, and a recording
 * DirectoryFactory is installed so folder pages send nothing. Discovered helpers come from a
 * BonjourService over a FakeNetService whose TXT values are byte arrays. Counter observers count
 * NotificationCenter posts from one Remote, and settle waits for the recents work and then drains
 * the event loop, so counts read afterwards include queued posts. Factories are installed before a
 * Remote is built and uninstalled before their objects die.
 */
#include "foundation/QSCloudDefaults.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/DirectoryFactory.h"
#include "helperlink/NetService.h"
#include "helperlink/Remote.h"
#include "helperlink/RemoteMovieFactory.h"
#include "platform/NotificationCenter.h"
#include "support/FakeNetService.h"
#include "support/SyncedStoresFixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Counts one notification from one sender.
class Counter
{
public:
    // The lambda holds this, so the observer has to be removed before the Counter dies, and a copy
    // of a Counter would not be the object being counted.
    Counter(const QString &name, QObject *sender)
        : token_(NotificationCenter::defaultCenter().addObserverForName(name, sender,
                                                                        [this](const Notification &) { ++count; }))
    {
    }
    // Removing the observer here stops a later post from calling into a Counter that is gone.
    ~Counter() { NotificationCenter::defaultCenter().removeObserver(token_); }
    int count = 0;

private:
    NotificationCenter::Token token_;
};

// Records the pages a remote makes; they send nothing.
class RecordingDirectoryFactory final : public DirectoryFactory
{
public:
    // Each call appends the requested path, so tests count page creations through made.size():
    // four for a four-level path, eight after a reload of those pages.
    std::shared_ptr<DirectoryPage> make(Remote &remote, const QString &path) override
    {
        made.append(path);
        return std::make_shared<DirectoryPage>(&remote, path);
    }
    QStringList made;
};

// An empty date or clientId leaves that key out of params instead of storing an empty value. For
// example, job("A") gives status "complete" and params {name: "A", serverid: "id-A"}.
QVariantMap job(const QString &name, const QString &date = {}, const QString &clientId = {},
                const QString &status = QStringLiteral("complete"))
{
    QVariantMap params{{QStringLiteral("name"), name}, {QStringLiteral("serverid"), QStringLiteral("id-") + name}};
    if (!date.isEmpty())
        params.insert(QStringLiteral("date"), date);
    if (!clientId.isEmpty())
        params.insert(QStringLiteral("clientid"), clientId);
    return {{QStringLiteral("name"), name}, {QStringLiteral("status"), status}, {QStringLiteral("params"), params}};
}

// Wraps the entries in an object under "movies", the shape processMovieListJson reads as a list.
QVariantMap listReply(const QVariantList &jobs)
{
    return {{QStringLiteral("movies"), jobs}};
}

// Recents computed and their notification delivered.
void settle(Remote &remote)
{
    remote.waitForRecents();
    // Waiting alone does not deliver posts that are queued on the main thread; processing events
    // here is what lets Counter see them.
    QCoreApplication::processEvents();
}

// Keeps list order, so a comparison checks the sort order as well as the contents.
QStringList titles(const Remote::MovieList &movies)
{
    QStringList result;
    for (const auto &movie : movies)
        result.append(movie->title());
    return result;
}

} // namespace

// Each private slot is one test, and Qt runs init before it and cleanup after it.
class TestRemote : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newRemoteState();
    void setHostAddsScheme_data();
    void setHostAddsScheme();
    void namesPortsAndVersions();
    void fakeHelperWithoutAPortAnswersNowhere();
    void hostFromService();
    void remoteIdAndArchive();
    void firstSuccessPostsAndSecondOnlyAuth();
    void threeCountedFailuresDrop();
    void failuresWhileNotConnectedChangeNothing();
    void unauthorisedStatusTexts();
    void publicModeState_data();
    void publicModeState();
    void movieListSortedAndComparedOnce();
    void movieListRepliesThatChangeNothing();
    void recentMovies();
    void recentsOffPostsAtOnce();
    void renameRemovesAtOnce();
    void copyQueueStartsReadyMovies();
    void folderPages();
    void folderPagesDeepestKeptOrReplaced();
    void currentDirRestoredFromArchive();

private:
    // A new fixture is made for each test and destroyed in cleanup, after the factory has been
    // reset.
    std::unique_ptr<SyncedStoresFixture> stores_;
    // A member, so the pointer passed to DirectoryFactory::install stays valid until cleanup
    // uninstalls it.
    RecordingDirectoryFactory directories_;
};

void TestRemote::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    // Recents are on by default, so settle has recents to wait for; recentsOffPostsAtOnce turns
    // them off for its own run.
    QSCloudDefaults::addDefault(true, QStringLiteral("QSShowRecents"));
    QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
    // Drops the shared factory so saved remotes, passwords and archived folders are read from this
    // test's stores.
    CentralAccessFactory::resetForTesting();
    // Page counts are compared per test, so the record must start empty.
    directories_.made.clear();
    DirectoryFactory::install(&directories_);
}

void TestRemote::cleanup()
{
    // Uninstalled before the stores go, so no Remote made later can reach this test's factory.
    DirectoryFactory::install(nullptr);
    CentralAccessFactory::resetForTesting();
    stores_.reset();
}

void TestRemote::newRemoteState()
{
    Remote remote;
    QVERIFY(!remote.isConnected());
    // A new Remote counts as authorised while it is not connected, and its status is null rather
    // than an empty text.
    QVERIFY(remote.authed());
    QVERIFY(remote.status().isNull());
    QCOMPARE(remote.publicModeState(), 0);
    QCOMPARE(remote.failedConnections(), 0);
    QVERIFY(!remote.hasMovieList());
    // Without an address nothing is sent and no closure runs.
    bool ran = false;
    // With no host set the request is refused: the call returns false and neither the success nor
    // the failure closure runs.
    QVERIFY(!remote.getJSONWithPartialPath(QStringLiteral("secure?command=movies"), 1, true, {},
                                           [&](HelperRequest *, const QVariant &) { ran = true; },
                                           [&](HelperRequest *) { ran = true; }));
    QVERIFY(!ran);
}

void TestRemote::setHostAddsScheme_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("host");
    QTest::newRow("bare") << "192.168.1.5:54340" << "http://192.168.1.5:54340";
    QTest::newRow("https") << "https://example.local:1" << "https://example.local:1";
    QTest::newRow("upper-case scheme") << "HTTP://10.0.0.2:54340" << "HTTP://10.0.0.2:54340";
    QTest::newRow("mixed-case scheme") << "Http://h" << "Http://h";
}

void TestRemote::setHostAddsScheme()
{
    QFETCH(QString, given);
    QFETCH(QString, host);
    Remote remote;
    remote.setHost(given);
    QCOMPARE(remote.host(), host);
}

void TestRemote::namesPortsAndVersions()
{
    // The TXT record is empty, so the port comes from the service, the version falls back to 4 and
    // helperInfo holds only an unknown helper version.
    BonjourService den(FakeNetService::asRecorded(QVariantMap{}, QStringLiteral("Den"), QStringLiteral("host.local"), 54340));
    Remote found;
    found.setService(&den);
    QCOMPARE(found.name(), QStringLiteral("Den"));
    QCOMPARE(found.port(), QStringLiteral("54340"));
    QCOMPARE(found.version(), 4);
    QCOMPARE(found.helperInfo(), (QVariantMap{{QStringLiteral("Helper Version"), QStringLiteral("unknown")}}));
    // An empty name falls back to the same text as a Remote that was never named.
    found.setName(QString(""));
    QCOMPARE(found.name(), QStringLiteral("Unnamed computer"));

    // TXT "version" and "http" override the defaults, so the port is 5000 rather than the
    // service's 54340, and "platform" appears in helperInfo under "Platform".
    BonjourService old(std::make_shared<FakeNetService>(QVariantMap{{QStringLiteral("version"), QByteArray("3")},
                                                                     {QStringLiteral("http"), QByteArray("5000")},
                                                                     {QStringLiteral("helperVersion"), QByteArray("2.1")},
                                                                     {QStringLiteral("platform"), QByteArray("linux")}},
                                                         QStringLiteral("Old"), QStringLiteral("host.local"), 54340));
    Remote older;
    older.setService(&old);
    QCOMPARE(older.version(), 3);
    QCOMPARE(older.port(), QStringLiteral("5000"));
    QCOMPARE(older.helperInfo().value(QStringLiteral("Platform")).toString(), QStringLiteral("linux"));
    // Once saved, the Remote reports version 4 even though its TXT record says 3.
    older.setIsSavedRemote(true);
    QCOMPARE(older.version(), 4);

    Remote nameless;
    QCOMPARE(nameless.name(), QStringLiteral("Unnamed computer"));
}

// A helper published without a port is on 54340, where the on-device server of a Reelcast running
// on the same machine listens too (a server of the test's own here, unless another program has
// the port already): the tests' stand-in for such a helper reaches nothing instead.
void TestRemote::fakeHelperWithoutAPortAnswersNowhere()
{
    QTcpServer reelcastBeside;
    // The result is ignored: if another program already holds the port, the test still runs
    // against that listener.
    static_cast<void>(reelcastBeside.listen(QHostAddress::LocalHost, 54340));
    BonjourService den(std::make_shared<FakeNetService>(QVariantMap{}));
    Remote remote;
    remote.setService(&den);
    const QUrl host(remote.host());
    // The host must be loopback while connecting to it is refused, even though this server listens
    // on loopback port 54340, so the fake's port is some other one.
    QCOMPARE(host.host(), QStringLiteral("127.0.0.1"));
    QTcpSocket socket;
    socket.connectToHost(host.host(), quint16(host.port()));
    // A refused connect fails at once; if the wait times out instead, the error becomes a timeout
    // and the next check fails.
    QVERIFY2(!socket.waitForConnected(10000), qPrintable(remote.host() + QStringLiteral(" answered")));
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

void TestRemote::hostFromService()
{
    // The TXT "http" value 6000 takes precedence over the service port 54340.
    BonjourService service(std::make_shared<FakeNetService>(QVariantMap{{QStringLiteral("http"), QByteArray("6000")}}, QStringLiteral("Den"), QStringLiteral("host.local"), 54340));
    Remote remote;
    remote.setService(&service);
    QCOMPARE(remote.host(), QStringLiteral("http://127.0.0.1:6000"));
    // A discovered remote's id is "found-" followed by the service name.
    QCOMPARE(remote.remoteId(), QStringLiteral("found-Den"));
    // A confirmed new address is used once the service says so.
    service.validAddressFound(QStringLiteral("127.0.0.2"));
    // The new address reaches host() later, hence the retrying compare; the TXT port 6000 is kept.
    QTRY_COMPARE(remote.host(), QStringLiteral("http://127.0.0.2:6000"));
}

void TestRemote::remoteIdAndArchive()
{
    Remote remote;
    remote.setIsSavedRemote(true);
    remote.setHost(QStringLiteral("10.1.1.1:54340"));
    remote.setName(QStringLiteral("Office"));
    const QString id = remote.remoteId();
    // "saved-" plus ten more characters makes 16, and repeated calls must give the same id.
    QVERIFY(id.startsWith(QLatin1String("saved-")));
    QCOMPARE(id.size(), 16);
    QCOMPARE(remote.remoteId(), id);

    Counter saved(SavedRemotes::RemoteSavedNotification, &remote);
    // Both saves post, but the second replaces the first entry, so the list reloaded below holds
    // one remote.
    remote.save();
    remote.save(); // replaces its own entry
    QCOMPARE(saved.count, 2);
    // After the reset the list is rebuilt from the stores, which shows the save was written there;
    // the stored host carries the added scheme.
    CentralAccessFactory::resetForTesting();
    const auto list = CentralAccessFactory::sharedFactory().savedRemoteList();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0]->host(), QStringLiteral("http://10.1.1.1:54340"));
    QCOMPARE(list[0]->name(), QStringLiteral("Office"));
    QCOMPARE(list[0]->remoteId(), id);
    QVERIFY(list[0]->isSavedRemote());
    // A second call returns the same object, so the list is kept until the next reset.
    QCOMPARE(CentralAccessFactory::sharedFactory().savedRemoteList()[0], list[0]);
}

void TestRemote::firstSuccessPostsAndSecondOnlyAuth()
{
    Remote remote;
    Counter status(Remote::StatusChangedNotification, &remote);
    Counter auth(Remote::AuthChangedNotification, &remote);
    // The first success posts two status changes and one auth change and sets everConnected; a
    // repeat success posts only auth.
    remote.connected(true, true);
    QCOMPARE(status.count, 2);
    QCOMPARE(auth.count, 1);
    QCOMPARE(remote.status(), QStringLiteral("Connected"));
    QVERIFY(remote.everConnected());
    remote.connected(true, true);
    QCOMPARE(status.count, 2);
    QCOMPARE(auth.count, 2);
}

void TestRemote::threeCountedFailuresDrop()
{
    Remote remote;
    remote.connected(true, true);
    remote.processMovieListJson(listReply({job(QStringLiteral("A"))}));
    settle(remote);
    QVERIFY(remote.hasMovieList());
    Counter status(Remote::StatusChangedNotification, &remote);
    Counter movies(Remote::MoviesChangedNotification, &remote);
    // Trace of the counter: fail makes 1, success while connected leaves it at 1, fail makes 2 and
    // the Remote stays connected without a post; the third failure disconnects it.
    remote.connected(false, false);
    remote.connected(true, true); // successes while connected do not reset the count
    remote.connected(false, false);
    QCOMPARE(remote.failedConnections(), 2);
    QVERIFY(remote.isConnected());
    QCOMPARE(status.count, 0);
    remote.connected(false, false);
    QVERIFY(!remote.isConnected());
    QCOMPARE(status.count, 1);
    // Dropping the connection clears the movie list and its etag, and the movies notification may
    // arrive later, hence QTRY.
    QVERIFY(!remote.hasMovieList());
    QVERIFY(remote.lastMovieListEtag().isNull());
    QTRY_COMPARE(movies.count, 1);
    QCOMPARE(remote.status(), QStringLiteral("Connected")); // failures leave the text
    remote.connected(true, true);
    QVERIFY(remote.isConnected());
    // A success after the drop reconnects and sets the count back to zero.
    QCOMPARE(remote.failedConnections(), 0);
}

void TestRemote::failuresWhileNotConnectedChangeNothing()
{
    Remote remote;
    Counter status(Remote::StatusChangedNotification, &remote);
    for (int i = 0; i < 5; ++i)
        remote.connected(false, false);
    QCOMPARE(remote.failedConnections(), 0);
    QCOMPARE(status.count, 0);
    // setHost(nil) is one counted failure.
    remote.setHost(QStringLiteral("h"));
    // Connecting first makes the failure that comes from a null host count.
    remote.connected(true, true);
    remote.setHost(QString());
    QCOMPARE(remote.failedConnections(), 1);
    QVERIFY(remote.host().isEmpty());
}

void TestRemote::unauthorisedStatusTexts()
{
    Remote remote;
    remote.setIsSavedRemote(true);
    // Connected but not authorised: the status text depends on whether a password is stored for
    // this remote's id, asking for one when none is stored and reporting it wrong when one is.
    remote.connected(true, false);
    QVERIFY(remote.isConnected());
    QVERIFY(!remote.authed());
    QCOMPARE(remote.status(), QStringLiteral("Please enter your password"));
    CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("pw"), remote.remoteId());
    remote.connected(true, false);
    QCOMPARE(remote.status(), QStringLiteral("Incorrect password, please try again"));
}

void TestRemote::publicModeState_data()
{
    QTest::addColumn<QVariantMap>("txt");
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<int>("state");
    // States expected: 0 when TXT has no publicMode, 1 when it is off, 2 when on and not
    // authorised, 3 when on and authorised.
    QTest::newRow("absent") << QVariantMap{} << true << 0;
    QTest::newRow("off") << QVariantMap{{QStringLiteral("publicMode"), QByteArray("0")}} << true << 1;
    QTest::newRow("guest") << QVariantMap{{QStringLiteral("publicMode"), QByteArray("1")}} << false << 2;
    QTest::newRow("admin") << QVariantMap{{QStringLiteral("publicMode"), QByteArray("1")}} << true << 3;
}

void TestRemote::publicModeState()
{
    QFETCH(QVariantMap, txt);
    QFETCH(bool, authorised);
    QFETCH(int, state);
    BonjourService service(std::make_shared<FakeNetService>(txt, QStringLiteral("Den"), QStringLiteral("host.local"), 54340));
    Remote remote;
    remote.setService(&service);
    remote.updatePublicModeState(authorised);
    QCOMPARE(remote.publicModeState(), state);
}

void TestRemote::movieListSortedAndComparedOnce()
{
    Remote remote;
    Counter movies(Remote::MoviesChangedNotification, &remote);
    const QVariantList jobs{job(QStringLiteral("banana")), job(QStringLiteral("Apple")), job(QStringLiteral("cherry"))};
    remote.processMovieListJson(listReply(jobs));
    settle(remote);
    // Titles come back sorted ascending whatever order the reply used, and the first list posts
    // one change.
    QCOMPARE(titles(remote.remoteMovies()), (QStringList{"Apple", "banana", "cherry"}));
    QTRY_COMPARE(movies.count, 1);
    // The same entries in another order: nothing changes.
    remote.processMovieListJson(listReply({jobs[2], jobs[0], jobs[1]}));
    settle(remote);
    QTest::qWait(20); // proves that no change is reported
    QCOMPARE(movies.count, 1);
    // An empty list while movies are listed empties it.
    remote.processMovieListJson(listReply({}));
    settle(remote);
    QTRY_COMPARE(movies.count, 2);
    QVERIFY(remote.remoteMovies().isEmpty());
    // An empty reply empties the list but still counts as having a list, unlike the drop after
    // three failures.
    QVERIFY(remote.hasMovieList());
}

void TestRemote::movieListRepliesThatChangeNothing()
{
    Remote remote;
    remote.processMovieListJson(listReply({job(QStringLiteral("A"))}));
    settle(remote);
    Counter movies(Remote::MoviesChangedNotification, &remote);
    // A bare list and a null value are both ignored: no post, and the earlier list stays.
    remote.processMovieListJson(QVariantList{job(QStringLiteral("B"))});
    remote.processMovieListJson(QVariant());
    settle(remote);
    QTest::qWait(20); // proves that no change is reported
    QCOMPARE(movies.count, 0);
    QCOMPARE(titles(remote.remoteMovies()), QStringList{"A"});
    // An object without "movies" is an empty list.
    remote.processMovieListJson(QVariantMap{});
    settle(remote);
    QTRY_COMPARE(movies.count, 1);
    QVERIFY(remote.remoteMovies().isEmpty());
}

void TestRemote::recentMovies()
{
    Remote remote;
    QVariantList jobs;
    for (int i = 0; i < 10; ++i)
        jobs.append(job(QStringLiteral("m%1").arg(i)));
    // Only dated entries are recent, newest first: m7 has the later date, and m2 and m5 share a
    // date and appear in title order.
    jobs[7] = job(QStringLiteral("m7"), QStringLiteral("2024-03-01 10:00:00 +0000"));
    jobs[2] = job(QStringLiteral("m2"), QStringLiteral("2024-01-01 10:00:00 +0000"));
    jobs[5] = job(QStringLiteral("m5"), QStringLiteral("2024-01-01 10:00:00 +0000"));
    remote.processMovieListJson(listReply(jobs));
    settle(remote);
    QCOMPARE(titles(remote.recentMovies()), (QStringList{"m7", "m2", "m5"}));

    // At most seven, newest first.
    QVariantList dated;
    // d0 to d8 fall on days 1 to 9, so the seven newest run from d8 down to d2, and d1 and d0 are
    // dropped.
    for (int i = 0; i < 9; ++i)
        dated.append(job(QStringLiteral("d%1").arg(i), QStringLiteral("2024-01-0%1 10:00:00 +0000").arg(i + 1)));
    remote.processMovieListJson(listReply(dated));
    settle(remote);
    QCOMPARE(titles(remote.recentMovies()), (QStringList{"d8", "d7", "d6", "d5", "d4", "d3", "d2"}));

    // Asked before anything was computed: computed on the spot.
    Remote fresh;
    QVERIFY(fresh.recentMovieDictionaries().isEmpty());
}

void TestRemote::recentsOffPostsAtOnce()
{
    Remote remote;
    remote.processMovieListJson(listReply({job(QStringLiteral("a"), QStringLiteral("2024-01-01 10:00:00 +0000"))}));
    settle(remote);
    QCOMPARE(remote.recentMovies().size(), 1);
    QSCloudDefaults::setBool(false, QStringLiteral("QSShowRecents"));
    Counter movies(Remote::MoviesChangedNotification, &remote);
    // With recents off the change is posted during the call, with no settle needed, and the
    // recents keep what was last computed.
    remote.processMovieListJson(listReply({job(QStringLiteral("b"), QStringLiteral("2024-02-01 10:00:00 +0000"))}));
    QCOMPARE(movies.count, 1);
    QCOMPARE(titles(remote.recentMovies()), QStringList{"a"});
}

void TestRemote::renameRemovesAtOnce()
{
    Remote remote; // no host: the modify request is not sent, the local lists change anyway
    remote.processMovieListJson(listReply({job(QStringLiteral("a"), QStringLiteral("2024-01-01 10:00:00 +0000")),
                                           job(QStringLiteral("b"))}));
    settle(remote);
    // The first movie by title is "a", the only dated entry, so renaming it empties the recents
    // too.
    const auto movie = remote.remoteMovies().first();
    remote.renameMovie(movie, QStringLiteral("z"));
    settle(remote);
    QCOMPARE(titles(remote.remoteMovies()), QStringList{"b"});
    QVERIFY(remote.recentMovies().isEmpty());
}

void TestRemote::copyQueueStartsReadyMovies()
{
    // Records the clientId when a copy would start, so the test can see which movies started and
    // in what order.
    struct CopyMovie : RemoteMovieItem
    {
        CopyMovie(const QJsonObject &entry, QStringList *copies)
            : RemoteMovieItem(entry)
            , copies_(copies)
        {
        }
        void startCopyToDevice() override { copies_->append(clientId()); }
        QStringList *copies_;
    };
    struct Factory : RemoteMovieFactory
    {
        std::shared_ptr<RemoteMovieItem> make(Remote &, const QJsonObject &entry) override
        {
            return std::make_shared<CopyMovie>(entry, &copies);
        }
        QStringList copies;
    } factory;
    // Installed before the Remote exists so every entry it builds is a CopyMovie.
    RemoteMovieFactory::install(&factory);
    Remote remote;
    remote.addMovieToCopyQueue(QStringLiteral("q1"));
    remote.addMovieToCopyQueue(QStringLiteral("r1"));
    // q1 is "queued" and stays in the queue; r1's "segments-2" status starts its copy during this
    // call and takes it off the queue.
    remote.processMovieListJson(listReply({job(QStringLiteral("a"), {}, QStringLiteral("q1"), QStringLiteral("queued")),
                                           job(QStringLiteral("b"), {}, QStringLiteral("r1"), QStringLiteral("segments-2"))}));
    QCOMPARE(factory.copies, QStringList{"r1"});
    QCOMPARE(remote.moviesToCopy(), QStringList{"q1"});
    // Now both are complete: q1 starts, while r1 is not started again because it already left the
    // queue.
    remote.processMovieListJson(listReply({job(QStringLiteral("a"), {}, QStringLiteral("q1"), QStringLiteral("complete")),
                                           job(QStringLiteral("b"), {}, QStringLiteral("r1"), QStringLiteral("complete"))}));
    QCOMPARE(factory.copies, (QStringList{"r1", "q1"}));
    QVERIFY(remote.moviesToCopy().isEmpty());
    // Lets the recents work finish while the local factory still exists, then uninstalls it before
    // it goes out of scope.
    settle(remote);
    RemoteMovieFactory::install(nullptr);
}

void TestRemote::folderPages()
{
    Remote remote;
    remote.setIsSavedRemote(true);
    Counter changed(Remote::DirectoryChangedNotification, &remote);
    // Backslashes become slashes, and the path list starts at "/" and adds each prefix, making
    // four pages; the last page is the current one.
    remote.setCurrentDir(QStringLiteral("E:\\Users\\bob"), true);
    QCOMPARE(remote.currentDir(), QStringLiteral("E:/Users/bob"));
    QCOMPARE(remote.pathList(), (QStringList{"/", "E:", "E:/Users", "E:/Users/bob"}));
    QCOMPARE(remote.directoryPagesCount(), 4);
    QCOMPARE(remote.pageOfCurrentDirectory(), 3);
    QCOMPARE(remote.directoryForPage(1)->path(), QStringLiteral("E:"));
    // Pages outside 0 to 3 come back null.
    QVERIFY(!remote.directoryForPage(4));
    QVERIFY(!remote.directoryForPage(-1));
    QCOMPARE(changed.count, 1);
    QCOMPARE(directories_.made.size(), 4);

    // Going up keeps the pages and their listings.
    const auto users = remote.directoryForPage(2);
    // Going up keeps the deepest folder and the existing pages, creates none and posts nothing.
    remote.setCurrentDir(QStringLiteral("E:/Users"), false);
    QCOMPARE(remote.deepestDir(), QStringLiteral("E:/Users/bob"));
    QCOMPARE(remote.pageOfCurrentDirectory(), 2);
    QCOMPARE(remote.directoryForPage(2), users);
    QCOMPARE(directories_.made.size(), 4);
    QCOMPARE(changed.count, 1);

    // Reloading asks every page again.
    remote.reloadBrowsingInfo();
    QCOMPARE(directories_.made.size(), 8);
    QCOMPARE(changed.count, 2);
    QVERIFY(remote.directoryForPage(2) != users);
}

void TestRemote::folderPagesDeepestKeptOrReplaced()
{
    Remote remote;
    remote.setCurrentDir(QStringLiteral("E:/Users/bob"), false);
    // F: is not below E:/Users/bob, so it replaces the deepest folder and the path list shrinks to
    // two entries.
    remote.setCurrentDir(QStringLiteral("F:"), false);
    QCOMPARE(remote.deepestDir(), QStringLiteral("F:"));
    QCOMPARE(remote.pathList(), (QStringList{"/", "F:"}));

    remote.setCurrentDir(QStringLiteral("/Users/bob"), false);
    // Going to "/" resets the deepest folder to "/" even though "/Users/bob" is below it.
    remote.setCurrentDir(QStringLiteral("/"), false);
    QCOMPARE(remote.deepestDir(), QStringLiteral("/"));
    QCOMPARE(remote.pathList(), QStringList{"/"});
    // A folder that only shares a prefix is not below.
    remote.setCurrentDir(QStringLiteral("/Users/bobby"), false);
    // "/Users/bob" is not above "/Users/bobby" even though one starts with the other, so the
    // deepest folder becomes "/Users/bob".
    remote.setCurrentDir(QStringLiteral("/Users/bob"), false);
    QCOMPARE(remote.deepestDir(), QStringLiteral("/Users/bob"));
}

void TestRemote::currentDirRestoredFromArchive()
{
    {
        // Scoped so this Remote is destroyed before the factory reset and the reload below.
        Remote remote;
        remote.setIsSavedRemote(true);
        remote.setSavedRemoteId(QStringLiteral("k1"));
        remote.setCurrentDir(QStringLiteral("/movies/new"), false);
    }
    CentralAccessFactory::resetForTesting();
    Remote again;
    again.setIsSavedRemote(true);
    again.setSavedRemoteId(QStringLiteral("k1"));
    // A saved remote with the same id gets the folder back from the stores, and its path list is
    // rebuilt from it.
    QCOMPARE(again.currentDir(), QStringLiteral("/movies/new"));
    QCOMPARE(again.pathList(), (QStringList{"/", "/movies", "/movies/new"}));
    Remote other;
    other.setIsSavedRemote(true);
    other.setSavedRemoteId(QStringLiteral("k2"));
    // A different id finds no stored folder and gets a null one.
    QVERIFY(other.currentDir().isNull());
}

// Only a core application is created, which is enough for processEvents and QTRY loops.
QTEST_GUILESS_MAIN(TestRemote)
#include "tst_Remote.moc"
