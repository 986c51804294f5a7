/*
 * Tests a scanner that watches a movie folder, lists the movies it finds there on a background
 * rescan and calls the callback given to its constructor each time it replaces that list. Every
 * test builds a new SyncedStoresFixture and installs the library factories in init. cleanup drains
 * the event loop before uninstalling them. The tests check that the watched folder is created,
 * that non-movie files are left out and names are ordered by number, and that an unforced rescan
 * keeps a list of the same size. They also check that a destroyed scanner never calls back and
 * that a reader on another thread never sees a partial list.
 */
#include "library/controller/DirectoryWatcher.h"
#include "library/controller/DirectoryWatcherDelegate.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/LocalMovieScanner.h"
#include "library/movies/Movie.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Ignores the watcher's change events, so the scanner's own callback is the only thing counting
// changes.
class NullDelegate final : public DirectoryWatcherDelegate
{
public:
    void directoryDidChange(DirectoryWatcher *) override {}
};

// Creates the folder and a one-byte file for each name. QVERIFY returns only from this helper, so
// the calling test goes on after a failure here.
void makeMovies(const QString &folder, const QStringList &names)
{
    QVERIFY(QDir().mkpath(folder));
    for (const QString &name : names) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
}

// Keeps the scanner's order, so a comparison with an expected list checks order as well as
// content.
QStringList titles(const LocalMovieScanner::MovieList &movies)
{
    QStringList result;
    for (const auto &movie : movies)
        result << movie->title();
    return result;
}

} // namespace

class TestLocalMovieScanner : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void watchesAndListsTheFolderItIsGiven();
    void destroyedWithRescansQueuedTellsNothing();
    void otherThreadsReadWholeLists();

private:
    // Recreated by init for every test and released last in cleanup, after the factories are
    // uninstalled.
    std::unique_ptr<SyncedStoresFixture> stores_;
    // Path of a Films folder under the fixture's root. init does not create it.
    QString films_;
};

void TestLocalMovieScanner::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    LibraryFactories::install();
    films_ = QDir(stores_->root.path()).filePath(QStringLiteral("Films"));
}

void TestLocalMovieScanner::cleanup()
{
    QCoreApplication::processEvents(); // movies dropped off the main thread go here
    LibraryFactories::uninstall();
    stores_.reset();
}

void TestLocalMovieScanner::watchesAndListsTheFolderItIsGiven()
{
    int changes = 0;
    NullDelegate delegate;
    LocalMovieScanner scanner([&changes] { ++changes; });
    scanner.startWatching(films_, &delegate);
    // Nothing has created films_ before this point, so the scanner itself must have made the
    // folder it watches.
    QVERIFY(QFileInfo(films_).isDir());
    QVERIFY(scanner.watcher());
    QCOMPARE(scanner.watcher()->path(), films_);

    // The mp3 must not be listed. Plain string order, even ignoring case, puts "Part 10" before
    // "part 2" because '1' < '2', so the expected order shows that numbers are compared by value.
    makeMovies(films_, {QStringLiteral("Part 10.mkv"), QStringLiteral("part 2.mkv"), QStringLiteral("song.mp3")});
    scanner.rescan(films_, false);
    QTRY_COMPARE(changes, 1);
    QCOMPARE(titles(scanner.movies()), (QStringList{"part 2.mkv", "Part 10.mkv"}));

    // As many movies as listed: only a forced rescan replaces the list.
    const auto before = scanner.movies();
    scanner.rescan(films_, false);
    // waitForRescans lets the background scan finish and processEvents delivers any queued result.
    // A count still at 1 therefore means no notification came, not that one has yet to arrive.
    scanner.waitForRescans();
    QCoreApplication::processEvents();
    QCOMPARE(changes, 1);
    QCOMPARE(scanner.movies(), before);
    scanner.rescan(films_, true);
    QTRY_COMPARE(changes, 2);
    QCOMPARE(titles(scanner.movies()), titles(before));
    // The titles are the same but the first movie is a new object, so a forced rescan rebuilds the
    // items and does not reuse them.
    QVERIFY(scanner.movies().first() != before.first());
}

void TestLocalMovieScanner::destroyedWithRescansQueuedTellsNothing()
{
    makeMovies(films_, {QStringLiteral("One.mkv"), QStringLiteral("Two.mkv")});
    int changes = 0;
    // Built without startWatching: rescans need only the folder path.
    auto scanner = std::make_unique<LocalMovieScanner>([&changes] { ++changes; });
    for (int i = 0; i < 5; ++i)
        scanner->rescan(films_, true);
    scanner.reset(); // waits for the queue; the lists found are then on their way to the main thread
    QCoreApplication::processEvents();
    QCOMPARE(changes, 0);
}

void TestLocalMovieScanner::otherThreadsReadWholeLists()
{
    const QString small = QDir(stores_->root.path()).filePath(QStringLiteral("Small"));
    makeMovies(films_, {QStringLiteral("A.mkv"), QStringLiteral("B.mkv"), QStringLiteral("C.mkv")});
    makeMovies(small, {QStringLiteral("D.mkv")});
    int changes = 0;
    LocalMovieScanner scanner([&changes] { ++changes; });

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            const auto movies = scanner.movies();
            // A read counts as whole only if its size matches a list the scanner can hold (0
            // before the first scan, 1 for Small, 3 for Films) and none of its items is null.
            const bool whole = (movies.size() == 0 || movies.size() == 1 || movies.size() == 3)
                               && std::all_of(movies.cbegin(), movies.cend(), [](const auto &movie) { return movie; });
            if (!whole)
                ++torn;
            ++reads;
        }
    });
    // Odd rounds scan Films and even rounds scan Small, so every round changes the size: round 1
    // gives 3 movies, round 2 gives 1.
    for (int i = 1; i <= 20; ++i) {
        scanner.rescan(i % 2 ? films_ : small, true);
        QTRY_COMPARE(changes, i);
        QCOMPARE(scanner.movies().size(), i % 2 ? 3 : 1);
    }
    // Makes sure the reader ran at least once before it stops, so a torn count of 0 shows
    // something.
    QTRY_VERIFY(reads > 0);
    stop = true;
    reader.join();
    QCOMPARE(torn.load(), 0);
}

QTEST_GUILESS_MAIN(TestLocalMovieScanner)
#include "tst_LocalMovieScanner.moc"
