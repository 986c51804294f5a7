/*
 * Tests the shared movie controller against the documents folder, a fake network service and the
 * synced-store fixture. It covers local folder scans and debounced rescans, section building per
 * filter, tag filtering and counting, list locking and selection, incoming files and stream
 * addresses, inbox cleanup and the stream history. Before each test, init builds fresh fixtures
 * and installs the library factories. Cleanup resets the controller first, drains queued events,
 * then tears the rest down. Every test reaches the controller through controller(), which waits
 * for pending rescans and delivers queued events, so each check sees a settled list.
 */
#include "foundation/QSCloudDefaults.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/NetService.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/controller/DirectoryWatcher.h"
#include "library/controller/LibraryFactories.h"
#include "library/movies/LocalFileMovie.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/controller/LocalMovieTags.h"
#include "library/controller/MovieController.h"
#include "library/controller/MovieTransfer.h"
#include "library/movies/StreamMovie.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "library/controller/IncomingFileCopy.h"
#include "support/FakeNetService.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingMovieScreens.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Counts the posts of one notification name from any sender.
class Counter
{
public:
    // Registers a lambda on the default notification center, keyed on observer_. Because the
    // lambda captures this, the Counter must stay where it is for as long as posts can arrive.
    explicit Counter(const QString &name)
    {
        NotificationCenter::defaultCenter().addObserver(&observer_, name, [this](const Notification &) { ++count; });
    }
    // Read straight after a call when the post is delivered at once, as in filterChangePosts, or
    // through QTRY_COMPARE when the post follows a background rescan.
    int count = 0;

private:
    QObject observer_;
};

// Creates any missing parent folders first, so nested names such as "Extras/readme.txt" or
// "Inbox/handed.mp4" work on an empty tree. The default content is the single byte "x".
void writeFile(const QString &path, const QByteArray &data = QByteArrayLiteral("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed QVERIFY here records the failure but returns only from this helper, so the calling
    // test carries on after it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Returns an empty array when the file cannot be opened, so a missing copy never equals the
// non-empty contents the tests expect.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds one helper job in the shape processMovieListJson reads: a complete entry whose params
// carry the name and serverid "id-" plus the name. For example, job("A", {}, {}, 5400) gives
// params {name A, serverid id-A, movieinfo {duration 5400}}. durationFromCopyOfSameMovie matches
// local params.txt files against that serverid.
QVariantMap job(const QString &name, const QString &date = {}, const QVariantList &tags = {}, qint64 duration = 0)
{
    QVariantMap params{{QStringLiteral("name"), name}, {QStringLiteral("serverid"), QStringLiteral("id-") + name}};
    // An empty date leaves the key out altogether, which makeCurrentRemote uses for its undated
    // jobs.
    if (!date.isEmpty())
        params.insert(QStringLiteral("date"), date);
    if (!tags.isEmpty())
        params.insert(QStringLiteral("tags"), tags);
    // A zero duration adds no movieinfo, so such a job has no length to lend to a local copy.
    if (duration)
        params.insert(QStringLiteral("movieinfo"), QVariantMap{{QStringLiteral("duration"), duration}});
    return {{QStringLiteral("name"), name}, {QStringLiteral("status"), QStringLiteral("complete")},
            {QStringLiteral("params"), params}};
}

// Keeps the list order, so comparisons also check how the controller sorted the movies.
QStringList titles(const MovieController::MovieList &movies)
{
    QStringList result;
    for (const auto &movie : movies)
        result << movie->title();
    return result;
}

// "<title>:<count>" for each section, in order; the local title reads "LOCAL".
QStringList shape(const QSOrderedMutableDictionary &sections)
{
    // For example, a helper list of five plus one Info entry renders as {"Movies:5", "Info:1"},
    // following the key order allKeys returns.
    QStringList result;
    for (const QString &title : sections.allKeys()) {
        // The local section's long title is written as "LOCAL" so the expected lists in
        // sections_data stay short.
        const QString shown = title == MovieController::titleForLocalMovies() ? QStringLiteral("LOCAL") : title;
        result << QStringLiteral("%1:%2").arg(shown).arg(MovieController::moviesInSection(sections, title).size());
    }
    return result;
}

} // namespace

// Each slot runs between init and cleanup. Data-driven slots take their rows from the matching
// _data slot.
class TestMovieController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void folderCreatedAndListedInNaturalOrder();
    void droppedFileListedAfterOneDebouncedRescan();
    void unforcedRescanWithEqualCountChangesNothing();
    void missingFolderEmptiesTheList();
    void sections_data();
    void sections();
    void tagFilter_data();
    void tagFilter();
    void countedAndAllTags();
    void visibleTitles_data();
    void visibleTitles();
    void filterChangePosts();
    void lockedListShowsSnapshot();
    void selectedMovies();
    void durationFromCopyOfSameMovie();
    void copyKeepsTheOriginal();
    void inboxFileIsCopiedNotMoved();
    void copyShowsAProgressRowWhileItRuns();
    void refusedIncoming_data();
    void refusedIncoming();
    void tooLittleSpaceCopiesNothing();
    void failedCopyLeavesNothing();
    void streamSchemes_data();
    void streamSchemes();
    void emptyInboxRemovesOldEntries();
    void incomingAddressIsStreamed();
    void urlIsMovieType_data();
    void urlIsMovieType();
    void streamHistory();
    void streamHistorySharedThroughSyncedStore();

private:
    // Returns the shared instance only after its rescans have finished and pending events have
    // been handled.
    MovieController &controller();
    // A remote with that many jobs, the first `dated` of them with creation dates, as current.
    void makeCurrentRemote(int count, int dated, const QString &publicMode = QString(), bool authorised = true);
    // A name ending in "/" becomes a folder holding stream.m3u8, and the controller lists that
    // folder under the folder's name.
    void addLocal(const QStringList &names);

    // Supplies the virtual scheduler that drives debounced rescans and the clock used for inbox
    // ages and store syncs.
    std::unique_ptr<SyncedStoresFixture> stores_;
    // Records every player show request, so tests can check what was played and with which player.
    std::unique_ptr<RecordingMovieScreens> screens_;
    // Owned here because the current remote is given only a raw pointer to it. It is freed in
    // cleanup after the factory reset.
    std::unique_ptr<BonjourService> service_;
    // Only a path. Nothing here creates the folder; tests call Paths::ensureDir, or rely on the
    // controller making it.
    QString folder_;
};

void TestMovieController::init()
{
    // Fixtures are rebuilt before the factories are installed, and the documents path is read
    // last.
    stores_ = std::make_unique<SyncedStoresFixture>();
    screens_ = std::make_unique<RecordingMovieScreens>();
    CentralAccessFactory::resetForTesting();
    LocalMovieTags::resetForTesting();
    LibraryFactories::install();
    folder_ = Paths::documentsDir();
}

void TestMovieController::cleanup()
{
    // The controller goes first, before the factory, service, tag store and stores it was built
    // against are torn down.
    MovieController::resetForTesting();
    QCoreApplication::processEvents(); // movies dropped off the main thread go here
    CentralAccessFactory::resetForTesting();
    // Freed after the factory reset, since the current remote held a raw pointer to this service.
    service_.reset();
    LibraryFactories::uninstall();
    LocalMovieTags::resetForTesting();
    screens_.reset();
    stores_.reset();
}

MovieController &TestMovieController::controller()
{
    // The first call after a reset builds the controller, and the folder tests show that this is
    // when the local folder gets made and watched.
    MovieController &shared = MovieController::sharedInstance();
    shared.waitForRescans();
    // Delivers notifications and results that the finished rescans queued on the main thread.
    QCoreApplication::processEvents();
    return shared;
}

void TestMovieController::makeCurrentRemote(int count, int dated, const QString &publicMode, bool authorised)
{
    QVariantList jobs;
    for (int i = 0; i < count; ++i) {
        // The first `dated` jobs get day number i+1, padded to two digits, so a later job is
        // newer. With dated 4, Job 3 is the newest and Job 0 the oldest dated job.
        const QString date = i < dated ? QStringLiteral("2026-01-%1 10:00:00 +0000").arg(i + 1, 2, 10, QLatin1Char('0'))
                                       : QString();
        jobs << job(QStringLiteral("Job %1").arg(i), date);
    }
    auto remote = std::make_shared<Remote>();
    remote->processMovieListJson(QVariantMap{{QStringLiteral("movies"), jobs}});
    // Lets the remote finish working out its recent movies before the controller asks for
    // sections.
    remote->waitForRecents();
    QVariantMap txt;
    // Checks isNull rather than isEmpty: only a null string leaves publicMode out of the TXT
    // record, which the "helper without public mode" row needs.
    if (!publicMode.isNull())
        txt.insert(QStringLiteral("publicMode"), publicMode.toUtf8());
    service_ = std::make_unique<BonjourService>(std::make_shared<FakeNetService>(txt));
    remote->setService(service_.get());
    // The sections rows pass false to play a guest of a public helper and true to play its admin.
    remote->updatePublicModeState(authorised);
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
}

void TestMovieController::addLocal(const QStringList &names)
{
    for (const QString &name : names) {
        if (name.endsWith(QLatin1Char('/')))
            writeFile(QDir(folder_).filePath(name + QStringLiteral("stream.m3u8")));
        else
            writeFile(QDir(folder_).filePath(name));
    }
}

void TestMovieController::folderCreatedAndListedInNaturalOrder()
{
    // The fixture starts without a documents folder, which the second half of this test relies on.
    QVERIFY(!QFileInfo::exists(folder_));
    Paths::ensureDir(folder_);
    // Expected results of this list: numbers sort naturally and case is ignored, so "Alien 1",
    // "alien 2" and "Alien 10" come in that order. The folder "Brave" is listed by its name. The
    // mp3, the dot-file and a folder holding only a text file are all left out.
    addLocal({QStringLiteral("Alien 10.mkv"), QStringLiteral("alien 2.mkv"), QStringLiteral("Alien 1.mkv"),
              QStringLiteral("Brave/"), QStringLiteral("song.mp3"), QStringLiteral(".hidden.mkv"),
              QStringLiteral("Extras/readme.txt")});
    QCOMPARE(titles(controller().localMovies()),
             (QStringList{"Alien 1.mkv", "alien 2.mkv", "Alien 10.mkv", "Brave"}));
    // Brave sorts last, and it is listed as a folder movie, not as a single file.
    QVERIFY(qobject_cast<LocalFolderMovie *>(controller().localMovies().last().get()));

    // A fresh data root: the folder is made at start-up and watched.
    MovieController::resetForTesting();
    // Removed only after the reset, so the next controller() call must make the folder itself.
    QVERIFY(QDir(folder_).removeRecursively());
    QVERIFY(controller().localMovies().isEmpty());
    QVERIFY(QFileInfo(folder_).isDir());
    QVERIFY(controller().docWatcher());
    // The watcher is set on the exact folder the controller reports as its local movie folder.
    QCOMPARE(controller().docWatcher()->path(), MovieController::localMovieFolder());
}

void TestMovieController::droppedFileListedAfterOneDebouncedRescan()
{
    Paths::ensureDir(folder_);
    addLocal({QStringLiteral("First.mkv")});
    MovieController &movies = controller();
    QCOMPARE(movies.localMovies().size(), 1);
    Counter changed(MovieController::MoviesChangedNotification);

    addLocal({QStringLiteral("Second.mp4"), QStringLiteral("Third/")});
    // Two files and a folder dropped together lead to a single scheduled rescan, not one per
    // change.
    QTRY_COMPARE(stores_->scheduler.pendingCount(), 1);
    QTest::qWait(50); // proves that nothing is rescanned before the wait is over
    QCOMPARE(movies.localMovies().size(), 1); // nothing before the wait is over
    // Moving the virtual scheduler by the debounce interval fires the rescan. The scan may end off
    // the main thread, hence the QTRY below.
    stores_->scheduler.advance(DirectoryWatcher::DebounceMs);
    QTRY_COMPARE(changed.count, 1);
    QCOMPARE(titles(movies.localMovies()), (QStringList{"First.mkv", "Second.mp4", "Third"}));
    // With movies on the list, the transfer side reports something to send. The missing-folder
    // test checks the opposite.
    QVERIFY(MovieTransfer::sharedInstance().hasSendableMovies());
    QTest::qWait(50); // proves that no second change follows
    QCOMPARE(changed.count, 1);
    // The fired rescan leaves nothing scheduled behind it.
    QCOMPARE(stores_->scheduler.pendingCount(), 0);
}

void TestMovieController::unforcedRescanWithEqualCountChangesNothing()
{
    Paths::ensureDir(folder_);
    addLocal({QStringLiteral("Old name.mkv"), QStringLiteral("Other.mkv")});
    MovieController &movies = controller();
    // Keeps the current shared pointers so the test can later prove that the very same objects are
    // still listed.
    const auto before = movies.localMovies();
    Counter changed(MovieController::MoviesChangedNotification);
    // A rename keeps the number of files at two.
    QVERIFY(QFile::rename(QDir(folder_).filePath(QStringLiteral("Old name.mkv")),
                          QDir(folder_).filePath(QStringLiteral("New name.mkv"))));
    // An unforced rescan that finds the same count keeps the old list and posts nothing, so the
    // rename goes unseen.
    movies.updateLocalMoviesForceUpdate(false);
    movies.waitForRescans();
    QTest::qWait(20); // proves that no change is reported
    QCOMPARE(changed.count, 0);
    QCOMPARE(movies.localMovies(), before); // the very same objects

    // Forcing the rescan rebuilds the list, posts once and picks up the new name.
    movies.updateLocalMoviesForceUpdate(true);
    QTRY_COMPARE(changed.count, 1);
    QCOMPARE(titles(movies.localMovies()), (QStringList{"New name.mkv", "Other.mkv"}));
}

void TestMovieController::missingFolderEmptiesTheList()
{
    Paths::ensureDir(folder_);
    addLocal({QStringLiteral("One.mkv")});
    MovieController &movies = controller();
    QCOMPARE(movies.localMovies().size(), 1);
    QVERIFY(QDir(folder_).removeRecursively());
    Counter changed(MovieController::MoviesChangedNotification);
    // Even an unforced rescan notices that the count fell from 1 to 0, so it empties the list and
    // posts once.
    movies.updateLocalMoviesForceUpdate(false);
    QTRY_COMPARE(changed.count, 1);
    QVERIFY(movies.localMovies().isEmpty());
    QVERIFY(!MovieTransfer::sharedInstance().hasSendableMovies());
}

void TestMovieController::sections_data()
{
    // Filter values follow visibleTitles_data: 0 is all, 1 is recent and 2 is local.
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("remoteCount"); // -1: no current remote
    QTest::addColumn<int>("dated");
    QTest::addColumn<int>("localCount");
    QTest::addColumn<bool>("showRecents");
    QTest::addColumn<QString>("publicMode"); // null: the helper does not say
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<bool>("deleteMeDeleted");
    QTest::addColumn<QStringList>("expected");

    // Used as the helper's publicMode value in most rows. These rows still expect an Info section.
    const QString off = QStringLiteral("0");
    QTest::newRow("all: nothing at all") << 0 << -1 << 0 << 0 << true << off << true << false << QStringList{};
    // Five jobs with four of them dated still give no Recent section, while the next row's six
    // jobs do. The Movies section always counts every job.
    QTest::newRow("all: 5 helper movies, no recents")
        << 0 << 5 << 4 << 0 << true << off << true << false << QStringList{"Movies:5", "Info:1"};
    // The all view shows only the newest two of the four dated jobs under Recent Movies.
    QTest::newRow("all: 6 helper movies, 4 recent, first 2 shown")
        << 0 << 6 << 4 << 0 << true << off << true << false << QStringList{"Recent Movies:2", "Movies:6", "Info:1"};
    // Two dated jobs fill the Recent section whole. The local section comes after the helper's
    // Movies section and before Info.
    QTest::newRow("all: 2 recent kept whole")
        << 0 << 6 << 2 << 1 << true << off << true << false << QStringList{"Recent Movies:2", "Movies:6", "LOCAL:1", "Info:1"};
    // With the recents switch off, the all view drops the Recent section even though four jobs are
    // dated.
    QTest::newRow("all: recents switched off")
        << 0 << 6 << 4 << 0 << false << off << true << false << QStringList{"Movies:6", "Info:1"};
    // Without a current remote there is no Info section, only the local movies.
    QTest::newRow("all: local only, no remote") << 0 << -1 << 0 << 2 << true << off << true << false << QStringList{"LOCAL:2"};
    // A remote with zero jobs gives no Movies section, yet Info still appears.
    QTest::newRow("all: empty remote list, local movies")
        << 0 << 0 << 0 << 2 << true << off << true << false << QStringList{"LOCAL:2", "Info:1"};
    // A guest of a public helper gets no Info section, but the local movies still show.
    QTest::newRow("all: guest of a public helper")
        << 0 << 3 << 0 << 2 << true << QStringLiteral("1") << false << false << QStringList{"Movies:3", "LOCAL:2"};
    QTest::newRow("all: admin of a public helper")
        << 0 << 3 << 0 << 0 << true << QStringLiteral("1") << true << false << QStringList{"Movies:3", "Info:1"};
    // When the TXT record has no publicMode key, Info is left out even for an authorised user.
    QTest::newRow("all: helper without public mode")
        << 0 << 3 << 0 << 0 << true << QString() << true << false << QStringList{"Movies:3"};
    // Once the tutorial entry has been marked deleted, Info is no longer shown.
    QTest::newRow("all: tutorial deleted") << 0 << 3 << 0 << 0 << true << off << true << true << QStringList{"Movies:3"};
    // The recent filter ignores the switch, lists all four dated jobs and leaves out the local
    // movie.
    QTest::newRow("recent: with remote") << 1 << 6 << 4 << 1 << false << off << true << false
                                         << QStringList{"Recent Movies:4", "Info:1"};
    // Zero dated jobs still give an empty Recent Movies section under the recent filter.
    QTest::newRow("recent: empty recents still a section")
        << 1 << 3 << 0 << 0 << true << off << true << false << QStringList{"Recent Movies:0", "Info:1"};
    // The recent filter with no remote shows nothing, even with local movies present.
    QTest::newRow("recent: no remote") << 1 << -1 << 0 << 2 << true << off << true << false << QStringList{};
    // The local filter shows the local movies and then Info.
    QTest::newRow("local") << 2 << 6 << 4 << 2 << true << off << true << false << QStringList{"LOCAL:2", "Info:1"};
    // With no local movies, the local filter returns no sections at all, Info included.
    QTest::newRow("local: none") << 2 << 6 << 4 << 0 << true << off << true << false << QStringList{};
}

void TestMovieController::sections()
{
    QFETCH(int, filter);
    QFETCH(int, remoteCount);
    QFETCH(int, dated);
    QFETCH(int, localCount);
    QFETCH(bool, showRecents);
    QFETCH(QString, publicMode);
    QFETCH(bool, authorised);
    QFETCH(bool, deleteMeDeleted);
    QFETCH(QStringList, expected);

    // The value comes first and the key second in this setter.
    QSCloudDefaults::setBool(showRecents, MovieController::ShowRecentsKey);
    QSCloudDefaults::setBool(deleteMeDeleted, MovieController::DeleteMeDeletedKey);
    Paths::ensureDir(folder_);
    // One file per call, named "Local 0.mkv", "Local 1.mkv" and so on.
    for (int i = 0; i < localCount; ++i)
        addLocal({QStringLiteral("Local %1.mkv").arg(i)});
    // A count of -1 means no current remote is set.
    if (remoteCount >= 0)
        makeCurrentRemote(remoteCount, dated, publicMode, authorised);
    MovieController &movies = controller();
    // Makes sure the scan finished before sections are built, so a failure points at the scan and
    // not at the sections.
    QCOMPARE(movies.localMovies().size(), localCount);

    const QSOrderedMutableDictionary sections = movies.moviesForMode(filter);
    QCOMPARE(shape(sections), expected);
    // The single Info entry is the controller's tutorial movie object itself.
    if (expected.contains(QStringLiteral("Info:1")))
        QCOMPARE(MovieController::moviesInSection(sections, QStringLiteral("Info")).first(), movies.deleteMeMovie());
    // Order is checked only for rows with four dated jobs, where Job 3 carries the latest day.
    if (expected.contains(QStringLiteral("Recent Movies:2")) && dated == 4) {
        // The newest two, newest first.
        QCOMPARE(titles(MovieController::moviesInSection(sections, QStringLiteral("Recent Movies"))),
                 (QStringList{"Job 3", "Job 2"}));
    }
}

void TestMovieController::tagFilter_data()
{
    // The untagged row passes the tag name the controller uses for movies with no tags.
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("helperMovies");
    QTest::addColumn<QStringList>("localMovies");
    QTest::newRow("Movies") << "Movies" << QStringList{"Both"} << QStringList{"both.mkv"};
    QTest::newRow("TV Shows") << "TV Shows" << QStringList{"Both", "Show"} << QStringList{"both.mkv"};
    QTest::newRow("Kids") << "Kids" << QStringList{} << QStringList{"Cartoon"};
    QTest::newRow("untagged") << "QS_UntaggedMovieTag" << QStringList{"Plain"} << QStringList{"plain.mkv"};
    QTest::newRow("nobody's") << "Opera" << QStringList{} << QStringList{};
}

void TestMovieController::tagFilter()
{
    QFETCH(QString, tag);
    QFETCH(QStringList, helperMovies);
    QFETCH(QStringList, localMovies);

    // Helper jobs: Both has two tags, Show has one and Plain has none.
    auto remote = std::make_shared<Remote>();
    remote->processMovieListJson(QVariantMap{
        {QStringLiteral("movies"),
         QVariantList{job(QStringLiteral("Both"), {}, {QStringLiteral("Movies"), QStringLiteral("TV Shows")}),
                      job(QStringLiteral("Show"), {}, {QStringLiteral("TV Shows")}), job(QStringLiteral("Plain"))}}});
    remote->waitForRecents();
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
    Paths::ensureDir(folder_);
    // Local tags are set only after the scan has listed these movies.
    addLocal({QStringLiteral("both.mkv"), QStringLiteral("plain.mkv"), QStringLiteral("Cartoon/")});
    MovieController &movies = controller();
    for (const auto &movie : movies.localMovies()) {
        if (movie->title() == QLatin1String("both.mkv"))
            movie->setTags({QStringLiteral("Movies"), QStringLiteral("TV Shows")});
        else if (movie->title() == QLatin1String("Cartoon"))
            movie->setTags({QStringLiteral("Kids")});
    }

    // The tag takes effect for moviesForMode(FilterTag), with no further scan.
    movies.setTagToShow(tag);
    const QSOrderedMutableDictionary sections = movies.moviesForMode(MovieController::FilterTag);
    // Under a tag, empty sections are left out: Movies appears only when a helper job matches, and
    // the local title only when a local movie does.
    QStringList expectedTitles;
    if (!helperMovies.isEmpty())
        expectedTitles << QStringLiteral("Movies");
    if (!localMovies.isEmpty())
        expectedTitles << MovieController::titleForLocalMovies();
    QCOMPARE(sections.allKeys(), expectedTitles);
    // The helper section is keyed "Movies" here too, and an absent section yields an empty title
    // list.
    QCOMPARE(titles(MovieController::moviesInSection(sections, QStringLiteral("Movies"))), helperMovies);
    QCOMPARE(titles(MovieController::moviesInSection(sections, MovieController::titleForLocalMovies())), localMovies);
}

void TestMovieController::countedAndAllTags()
{
    auto remote = std::make_shared<Remote>();
    remote->processMovieListJson(QVariantMap{
        {QStringLiteral("movies"),
         QVariantList{job(QStringLiteral("Both"), {}, {QStringLiteral("Movies"), QStringLiteral("TV Shows")}),
                      job(QStringLiteral("Show"), {}, {QStringLiteral("TV Shows")}), job(QStringLiteral("Plain")),
                      job(QStringLiteral("Opera"), {}, {QStringLiteral("arias")})}}});
    remote->waitForRecents();
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
    Paths::ensureDir(folder_);
    addLocal({QStringLiteral("kid.mkv"), QStringLiteral("plain.mkv")});
    MovieController &movies = controller();
    for (const auto &movie : movies.localMovies()) {
        if (movie->title() == QLatin1String("kid.mkv"))
            movie->setTags({QStringLiteral("Kids"), QStringLiteral("TV Shows")});
    }

    // Tallies helper jobs and local movies together. TV Shows is 3 from Both, Show and kid.mkv;
    // Movies 1 from Both; Kids 1 from kid.mkv; arias 1 from Opera; untagged 2.
    const QHash<QString, int> counted = movies.countedTags();
    QCOMPARE(counted.value(QStringLiteral("TV Shows")), 3);
    QCOMPARE(counted.value(QStringLiteral("Movies")), 1);
    QCOMPARE(counted.value(QStringLiteral("Kids")), 1);
    QCOMPARE(counted.value(QStringLiteral("arias")), 1);
    QCOMPARE(counted.value(MovieController::UntaggedMovieTag), 2); // "Plain" and plain.mkv
    // Five keys: the four real tags plus the untagged one.
    QCOMPARE(counted.size(), 5);

    // The seeded tags are there from the start, sorted without regard to case.
    QCOMPARE(movies.allTags(), (QStringList{"arias", "Kids", "Movies", "TV Shows"}));
    // Tags once seen stay for the process.
    remote->processMovieListJson(QVariantMap{{QStringLiteral("movies"), QVariantList{job(QStringLiteral("Plain"))}}});
    // The new list has only the untagged Plain, yet every tag seen before stays. The untagged name
    // never appears in allTags.
    QCOMPARE(movies.allTags(), (QStringList{"arias", "Kids", "Movies", "TV Shows"}));
}

void TestMovieController::visibleTitles_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("title");
    QTest::newRow("all") << 0 << QString() << "All movies";
    QTest::newRow("recent") << 1 << QString() << "Recent movies";
    QTest::newRow("local") << 2 << QString() << "Movies on this computer";
    QTest::newRow("untagged") << 3 << "QS_UntaggedMovieTag" << "Untagged movies";
    QTest::newRow("a tag") << 3 << "Kids" << "Kids";
}

void TestMovieController::visibleTitles()
{
    QFETCH(int, filter);
    QFETCH(QString, tag);
    QFETCH(QString, title);
    MovieController &movies = controller();
    // The filter is set before the tag; the tag only matters for filter 3.
    movies.setMovieTypesToShow(filter);
    movies.setTagToShow(tag);
    QCOMPARE(movies.titleForVisibleMovies(), title);
    // The local section title does not depend on the filter or the tag.
    QCOMPARE(MovieController::titleForLocalMovies(), QStringLiteral("Movies on this computer"));
}

void TestMovieController::filterChangePosts()
{
    MovieController &movies = controller();
    Counter changed(MovieController::TypesChangedNotification);
    // The post is delivered before the setter returns, so the count is checked without waiting.
    movies.setMovieTypesToShow(MovieController::FilterLocal);
    QCOMPARE(changed.count, 1);
    QCOMPARE(movies.movieTypesToShow(), int(MovieController::FilterLocal));
}

void TestMovieController::lockedListShowsSnapshot()
{
    Paths::ensureDir(folder_);
    addLocal({QStringLiteral("One.mkv")});
    MovieController &movies = controller();
    movies.setMovieTypesToShow(MovieController::FilterLocal);
    // While locked, the shown arrangement stays as it was when the lock was set.
    movies.setMovieListLocked(true);
    QVERIFY(movies.movieListLocked());
    addLocal({QStringLiteral("Two.mkv")});
    movies.updateLocalMoviesForceUpdate(true);
    // The underlying list does pick up the new file.
    QTRY_COMPARE(movies.localMovies().size(), 2);
    const QString local = MovieController::titleForLocalMovies();
    // The shown list still holds only the snapshot's one movie.
    QCOMPARE(MovieController::moviesInSection(movies.moviesToShowArrangedBySection(), local).size(), 1);
    movies.setMovieListLocked(false);
    // Unlocking shows the current list at once, with no further rescan.
    QCOMPARE(MovieController::moviesInSection(movies.moviesToShowArrangedBySection(), local).size(), 2);
}

void TestMovieController::selectedMovies()
{
    // Three undated jobs with publicMode "0", so the all view has Movies, LOCAL and Info sections.
    makeCurrentRemote(3, 0, QStringLiteral("0"));
    Paths::ensureDir(folder_);
    addLocal({QStringLiteral("Local.mkv")});
    MovieController &movies = controller();
    const auto sections = movies.moviesForMode(MovieController::FilterAll);
    // at(1) is the helper's second job.
    const auto helper = MovieController::moviesInSection(sections, QStringLiteral("Movies")).at(1);
    const auto local = movies.localMovies().first();
    helper->setSelected(true);
    local->setSelected(true);
    // Passing false leaves out the selected local movie. Passing true puts it after the helper's
    // selections.
    QCOMPARE(movies.selectedMoviesIncludingLocal(false), MovieController::MovieList{helper});
    QCOMPARE(movies.selectedMoviesIncludingLocal(true), (MovieController::MovieList{helper, local}));
    // Leaves both movies unselected again once the checks are done.
    helper->setSelected(false);
    local->setSelected(false);
}

void TestMovieController::durationFromCopyOfSameMovie()
{
    auto remote = std::make_shared<Remote>();
    remote->processMovieListJson(QVariantMap{
        {QStringLiteral("movies"), QVariantList{job(QStringLiteral("A"), {}, {}, 5400), job(QStringLiteral("B"))}}});
    remote->waitForRecents();
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
    Paths::ensureDir(folder_);
    // Two folder movies, each given a params.txt whose serverid matches one helper job.
    addLocal({QStringLiteral("Copy of A/"), QStringLiteral("Copy of B/")});
    QVERIFY(Params::paramsWithDictionary({{QStringLiteral("serverid"), QStringLiteral("id-A")}})
                ->saveToFile(QDir(folder_).filePath(QStringLiteral("Copy of A/params.txt"))));
    QVERIFY(Params::paramsWithDictionary({{QStringLiteral("serverid"), QStringLiteral("id-B")}})
                ->saveToFile(QDir(folder_).filePath(QStringLiteral("Copy of B/params.txt"))));
    MovieController &movies = controller();
    QCOMPARE(movies.localMovies().size(), 2);
    // "Copy of A" sorts first. Its serverid id-A finds job A, whose movieinfo duration of 5400 is
    // returned as a double.
    QCOMPARE(movies.durationFromOtherMoviesForMovie(movies.localMovies().at(0)), 5400.0);
    QCOMPARE(movies.durationFromOtherMoviesForMovie(movies.localMovies().at(1)), 0.0); // B has no length
}

void TestMovieController::copyKeepsTheOriginal()
{
    Paths::ensureDir(folder_);
    addLocal({QStringLiteral("clip.mkv")});
    QTemporaryDir outside;
    const QString source = outside.filePath(QStringLiteral("clip.mkv"));
    writeFile(source, QByteArrayLiteral("the user's own film"));
    MovieController &movies = controller();
    // The source sits outside the documents folder, so it is copied in, not opened in place.
    QVERIFY(movies.handleIncomingURL(QUrl::fromLocalFile(source)));

    // clip.mkv already exists, so the copy is named with "_1" before the extension.
    const QString copy = QDir(folder_).filePath(QStringLiteral("clip_1.mkv"));
    QTRY_COMPARE(screens_->playerShows.size(), 1);
    QCOMPARE(readFile(source), QByteArrayLiteral("the user's own film"));
    QCOMPARE(readFile(copy), QByteArrayLiteral("the user's own film"));
    // The earlier local file keeps its one-byte contents; the copy went beside it.
    QCOMPARE(readFile(QDir(folder_).filePath(QStringLiteral("clip.mkv"))), QByteArrayLiteral("x"));
    QCOMPARE(screens_->playerShows.first().player, MovieScreens::Player::Vlc);
    // The player gets the copy in the documents folder, not the outside source.
    QCOMPARE(screens_->playerShows.first().movie->movieURL(), QUrl::fromLocalFile(copy));
}

void TestMovieController::inboxFileIsCopiedNotMoved()
{
    // A file inside the Inbox folder under the documents folder.
    const QString inboxFile = QDir(folder_).filePath(QStringLiteral("Inbox/handed.mp4"));
    writeFile(inboxFile, QByteArrayLiteral("handed over"));
    MovieController &movies = controller();
    movies.copyURL(QUrl::fromLocalFile(inboxFile));
    // The copy lands at the top of the documents folder under the same name, and the inbox file
    // stays.
    const QString copy = QDir(folder_).filePath(QStringLiteral("handed.mp4"));
    QTRY_COMPARE(screens_->playerShows.size(), 1);
    QCOMPARE(readFile(inboxFile), QByteArrayLiteral("handed over"));
    QCOMPARE(readFile(copy), QByteArrayLiteral("handed over"));
    QCOMPARE(screens_->playerShows.first().movie->movieURL(), QUrl::fromLocalFile(copy));
}

void TestMovieController::copyShowsAProgressRowWhileItRuns()
{
    QTemporaryDir outside;
    const QString source = outside.filePath(QStringLiteral("big film.mkv"));
    // Twelve chunks, so the copy runs over several steps.
    writeFile(source, QByteArray(12 * IncomingFileCopy::ChunkBytes, 'f'));
    MovieController &movies = controller();
    Counter changes(MovieController::MoviesChangedNotification);
    movies.handleIncomingURL(QUrl::fromLocalFile(source));
    // The row is there at once, before any byte is copied, under "Info".
    const auto sections = movies.moviesForMode(MovieController::FilterLocal);
    const auto info = MovieController::moviesInSection(sections, QStringLiteral("Info"));
    QCOMPARE(titles(info), QStringList{QStringLiteral("Copying big film.mkv")});
    // Only the row's arrival has been posted so far.
    QCOMPARE(changes.count, 1);
    QTRY_COMPARE(screens_->playerShows.size(), 1);
    // The row is gone once the copied movie is handed to the player.
    QVERIFY(movies.incomingCopyRows().isEmpty());
    QVERIFY(changes.count >= 2); // the row goes; the rescan then lists the copy
    // The copy keeps the source's full size.
    QCOMPARE(QFileInfo(QDir(folder_).filePath(QStringLiteral("big film.mkv"))).size(), 12 * IncomingFileCopy::ChunkBytes);
}

void TestMovieController::refusedIncoming_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    const QString streams = "Only network streams (http, https, rtsp, rtmp, mms, mmsh, udp, rtp) can be played. ";
    QTest::newRow("camera") << "v4l2:///dev/video0" << "Cannot play this address" << streams + "\"v4l2\" addresses are not accepted.";
    QTest::newRow("sound card") << "alsa://hw:0" << "Cannot play this address" << streams + "\"alsa\" addresses are not accepted.";
    QTest::newRow("desktop capture") << "SCREEN://" << "Cannot play this address" << streams + "\"screen\" addresses are not accepted.";
    // http is an accepted scheme, but an address with no host is refused all the same.
    QTest::newRow("stream without host") << "http:/x.m3u8" << "Cannot play this address" << streams + "\"http\" addresses are not accepted.";
    // refusedIncoming rewrites the FOLDER and FIFO rows into addresses of a real folder and a real
    // pipe in a scratch directory.
    QTest::newRow("folder") << "file://FOLDER" << "Cannot copy this file"
                            << "\"outside\" is not a file. Only files can be copied into the application.";
    QTest::newRow("device file") << "file:///dev/null" << "Cannot copy this file"
                                 << "\"null\" is not a file. Only files can be copied into the application.";
    QTest::newRow("pipe") << "file://FIFO" << "Cannot copy this file"
                          << "\"pipe\" is not a file. Only files can be copied into the application.";
    // A missing file gets its own message, naming only the file's last path part.
    QTest::newRow("missing file") << "file:///no/such/film.mkv" << "Cannot copy this file"
                                  << "The file \"film.mkv\" could not be found.";
}

void TestMovieController::refusedIncoming()
{
    QFETCH(QString, url);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("outside"));
    QDir().mkpath(folder);
    const QString fifo = scratch.filePath(QStringLiteral("pipe"));
    // A named pipe with owner-only access, which the controller must refuse as not being a file.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    url.replace(QStringLiteral("file://FOLDER"), QUrl::fromLocalFile(folder).toString());
    url.replace(QStringLiteral("file://FIFO"), QUrl::fromLocalFile(fifo).toString());
    RecordingAlertPresenter alerts;
    MovieController &movies = controller();
    // Refusals still return true; the address counts as handled by showing an alert.
    QVERIFY(movies.handleIncomingURL(QUrl(url)));
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows[0].title, title);
    QCOMPARE(alerts.alertShows[0].message, message);
    // A refusal plays nothing, shows no progress row and copies nothing into the documents folder.
    QVERIFY(screens_->playerShows.isEmpty());
    QVERIFY(movies.incomingCopyRows().isEmpty());
    QVERIFY(QDir(folder_).entryList(QDir::Files).isEmpty());
}

void TestMovieController::tooLittleSpaceCopiesNothing()
{
    QTemporaryDir outside;
    const QString source = outside.filePath(QStringLiteral("film.mkv"));
    writeFile(source, QByteArray(1000, 'f'));
    // Reports free space equal to SpareBytes exactly, which is refused even for a 1000-byte file.
    IncomingFileCopy::setFreeSpaceProviderForTesting([](const QString &) { return qint64(IncomingFileCopy::SpareBytes); });
    RecordingAlertPresenter alerts;
    MovieController &movies = controller();
    movies.handleIncomingURL(QUrl::fromLocalFile(source));
    // The provider is cleared straight after the call, so later tests see real free space. The
    // refusal has already happened by this point.
    IncomingFileCopy::setFreeSpaceProviderForTesting({});
    // The alert is checked without waiting, since the space check runs before any copy starts.
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows[0].message, QString("There is not enough free space to copy \"film.mkv\" (16 MB needed)."));
    QVERIFY(movies.incomingCopyRows().isEmpty());
    QVERIFY(QDir(folder_).entryList(QDir::Files).isEmpty());
}

void TestMovieController::failedCopyLeavesNothing()
{
    QTemporaryDir outside;
    const QString source = outside.filePath(QStringLiteral("film.mkv"));
    writeFile(source, QByteArray(3 * IncomingFileCopy::ChunkBytes, 'f'));
    // The scratch folder cannot be made: a file stands where it goes.
    Paths::ensureDir(Paths::cachesDir());
    // A plain file takes the path where the scratch folder would go, so making the folder fails.
    writeFile(QDir(Paths::cachesDir()).filePath(IncomingFileCopy::ScratchFolderName));
    RecordingAlertPresenter alerts;
    MovieController &movies = controller();
    movies.handleIncomingURL(QUrl::fromLocalFile(source));
    // This failure is reported once the copy attempt has run, hence the wait.
    QTRY_COMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows[0].title, QString("Cannot copy this file"));
    QVERIFY(alerts.alertShows[0].message.startsWith("\"film.mkv\" could not be copied: "));
    QVERIFY(movies.incomingCopyRows().isEmpty());
    QVERIFY(QDir(folder_).entryList(QDir::Files).isEmpty());
    QVERIFY(screens_->playerShows.isEmpty());
    // The failed copy leaves the source file whole.
    QCOMPARE(readFile(source).size(), 3 * IncomingFileCopy::ChunkBytes);
}

void TestMovieController::streamSchemes_data()
{
    QTest::addColumn<QString>("url");
    // Covers each accepted scheme, including an upper-case HTTPS. Each row is named after its
    // address.
    for (const char *address : {"http://127.0.0.1:9/a.m3u8", "HTTPS://127.0.0.1/a", "rtsp://127.0.0.1/cam",
                                "rtmp://127.0.0.1/live", "mms://127.0.0.1/s", "mmsh://127.0.0.1/s",
                                "udp://127.0.0.1:1234", "rtp://127.0.0.1:5004"})
        QTest::newRow(address) << QString::fromLatin1(address);
}

void TestMovieController::streamSchemes()
{
    QFETCH(QString, url);
    RecordingAlertPresenter alerts;
    MovieController &movies = controller();
    // An accepted stream is played at once, with no alert.
    QVERIFY(movies.handleIncomingURL(QUrl(url)));
    QVERIFY(alerts.alertShows.isEmpty());
    QCOMPARE(screens_->playerShows.size(), 1);
    QCOMPARE(screens_->playerShows.first().movie->movieURL(), QUrl(url));
}

void TestMovieController::emptyInboxRemovesOldEntries()
{
    // The inbox under the documents folder that emptyInbox cleans.
    const QDir inbox(QDir(folder_).filePath(MovieController::InboxName));
    writeFile(inbox.filePath(QStringLiteral("old.mkv")));
    writeFile(inbox.filePath(QStringLiteral("old folder/part.mkv")));
    writeFile(inbox.filePath(QStringLiteral("new.mkv")));
    const QDateTime now = stores_->clock.now();
    // Sets both the access time and the modification time of an inbox entry to the given moment.
    const auto age = [&inbox](const QString &name, const QDateTime &when) {
        const struct utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
        QCOMPARE(utime(QFile::encodeName(inbox.filePath(name)).constData(), &times), 0);
    };
    age(QStringLiteral("old.mkv"), now.addSecs(-3601));
    // Ageing the folder's own time after its file was written makes the whole folder an old entry.
    age(QStringLiteral("old folder"), now.addSecs(-7200));
    // Entries 3601 seconds old are removed and 3599 seconds old are kept, so the cut falls at one
    // hour. The test relies on emptyInbox measuring age from the fixture clock.
    age(QStringLiteral("new.mkv"), now.addSecs(-3599));
    MovieController::emptyInbox();
    QVERIFY(!QFileInfo::exists(inbox.filePath(QStringLiteral("old.mkv"))));
    QVERIFY(!QFileInfo::exists(inbox.filePath(QStringLiteral("old folder"))));
    QVERIFY(QFileInfo::exists(inbox.filePath(QStringLiteral("new.mkv"))));
}

void TestMovieController::incomingAddressIsStreamed()
{
    MovieController &movies = controller();
    const QUrl address(QStringLiteral("http://127.0.0.1:9/live.m3u8"));
    // Played before the call returns, so the recorded show is checked without waiting.
    QVERIFY(movies.handleIncomingURL(address));
    QCOMPARE(screens_->playerShows.size(), 1);
    QCOMPARE(screens_->playerShows.first().player, MovieScreens::Player::Vlc);
    // The played movie is a stream movie carrying the address unchanged.
    const auto stream = std::dynamic_pointer_cast<StreamMovie>(screens_->playerShows.first().movie);
    QVERIFY(stream);
    QCOMPARE(stream->movieURL(), address);
}

void TestMovieController::urlIsMovieType_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("movie");
    QTest::newRow("mkv") << "/x/a.mkv" << true;
    // An unknown extension still counts as a movie, while audio and playlist extensions do not.
    QTest::newRow("unknown") << "/x/a.xyz" << true;
    QTest::newRow("mp3") << "/x/a.mp3" << false;
    QTest::newRow("playlist") << "/x/a.m3u" << false;
}

void TestMovieController::urlIsMovieType()
{
    QFETCH(QString, path);
    QFETCH(bool, movie);
    QCOMPARE(MovieController::urlIsMovieType(QUrl::fromLocalFile(path)), movie);
}

void TestMovieController::streamHistory()
{
    MovieController &movies = controller();
    QVERIFY(movies.previousStreams().isEmpty());
    // Fifty-one distinct streams, each added as the newest.
    for (int i = 1; i <= 51; ++i)
        movies.addStream(std::make_shared<StreamMovie>(QUrl(QStringLiteral("http://127.0.0.1/s%1").arg(i)),
                                                       QStringLiteral("Stream %1").arg(i)));
    auto history = movies.previousStreams();
    // The history keeps MaxStreams entries, newest first, and drops the oldest. With Stream 51
    // first and Stream 2 last, MaxStreams is fifty here.
    QCOMPARE(history.size(), MovieController::MaxStreams);
    QCOMPARE(history.first()->title(), QStringLiteral("Stream 51"));
    QCOMPARE(history.last()->title(), QStringLiteral("Stream 2")); // the oldest went

    // Playing one already there moves it to the front; another title is another entry.
    movies.addStream(std::make_shared<StreamMovie>(QUrl(QStringLiteral("http://127.0.0.1/s10")), QStringLiteral("Stream 10")));
    // The same address under a new title is a new entry at the front, and the oldest entry is
    // dropped to keep the limit.
    movies.addStream(std::make_shared<StreamMovie>(QUrl(QStringLiteral("http://127.0.0.1/s20")), QStringLiteral("Renamed")));
    history = movies.previousStreams();
    QCOMPARE(history.size(), MovieController::MaxStreams);
    QCOMPARE(history.at(0)->title(), QStringLiteral("Renamed"));
    QCOMPARE(history.at(1)->title(), QStringLiteral("Stream 10"));
    QCOMPARE(history.at(2)->title(), QStringLiteral("Stream 51"));

    // A fresh object with the same address and title removes the matching entry, so deletion
    // matches by value.
    movies.deleteStream(std::make_shared<StreamMovie>(QUrl(QStringLiteral("http://127.0.0.1/s10")), QStringLiteral("Stream 10")));
    QCOMPARE(movies.previousStreams().size(), MovieController::MaxStreams - 1);

    // A new process reads the same history back.
    MovieController::resetForTesting();
    const auto reread = controller().previousStreams();
    QCOMPARE(reread.size(), MovieController::MaxStreams - 1);
    QCOMPARE(reread.first()->title(), QStringLiteral("Renamed"));
    QCOMPARE(reread.first()->movieURL(), QUrl(QStringLiteral("http://127.0.0.1/s20")));
    // A null stream is ignored.
    controller().addStream(nullptr); // nothing happens
    QCOMPARE(controller().previousStreams().size(), MovieController::MaxStreams - 1);
    QCOMPARE(controller().debugStreams().size(), 2);
}

void TestMovieController::streamHistorySharedThroughSyncedStore()
{
    // From here the defaults also go to the shared cloud store that the second store below reads.
    QSCloudDefaults::startSyncing();
    MovieController &movies = controller();
    movies.addStream(std::make_shared<StreamMovie>(QUrl(QStringLiteral("http://127.0.0.1/mine")), QStringLiteral("Mine")));
    // Writes the history out so the other store can see it.
    QVERIFY(CloudKeyValueStore::defaultStore().synchronize());

    // Another device on the same account sees it, and adds one of its own in front.
    QTemporaryDir otherRoot;
    // A second store on the same cloud folder but with its own local file, playing a second
    // device.
    CloudKeyValueStore other(Paths::cloudDir(), otherRoot.filePath(QStringLiteral("CloudKeyValueStore.json")));
    QVERIFY(other.synchronize());
    const QString key = QSCloudDefaults::cloudKey(MovieController::StreamHistoryKey);
    QVariantList stored = other.objectForKey(key).toList();
    QCOMPARE(stored.size(), 1);
    // Entries are stored as maps wrapping the fields under "QSJsonibleObject", here holding the
    // title.
    QVERIFY(stored.first().toMap().value(QStringLiteral("QSJsonibleObject")).toMap().value(QStringLiteral("title"))
            == QStringLiteral("Mine"));
    // Copies the existing entry so its outer fields stay, then replaces the wrapped address and
    // title.
    QVariantMap theirs = stored.first().toMap();
    theirs.insert(QStringLiteral("QSJsonibleObject"),
                  QVariantMap{{QStringLiteral("movieUrlString"), QStringLiteral("http://127.0.0.1/theirs")},
                              {QStringLiteral("title"), QStringLiteral("Theirs")}});
    stored.prepend(theirs);
    other.setObject(stored, key);
    QVERIFY(other.synchronize());
    // Moves the fixture clock on before the default store syncs again and pulls the other device's
    // list.
    stores_->clock.advance(10);
    QVERIFY(CloudKeyValueStore::defaultStore().synchronize());
    // The shared list reaches the local defaults after the sync, hence the wait.
    QTRY_COMPARE(QSCloudDefaults::jsonableObjectForKey(MovieController::StreamHistoryKey).toList().size(), 2);

    MovieController::resetForTesting();
    // The lambda turns the stream history into a plain movie list so titles() can read it. The
    // other device's entry comes first.
    QCOMPARE(titles([&] {
                 MovieController::MovieList list;
                 for (const auto &stream : controller().previousStreams())
                     list << stream;
                 return list;
             }()),
             (QStringList{"Theirs", "Mine"}));
}

// Runs the tests on a core application without a GUI.
QTEST_GUILESS_MAIN(TestMovieController)
#include "tst_MovieController.moc"
