/*
 * Tests Movie::movieForPath, which turns an entry of the documents folder into a LocalFileMovie, a
 * LocalFolderMovie or nothing. It also tests PathMovie and LocalFolderMovie: titles and paths,
 * params and tags kept in params.txt, and deletion through a marker file. Each test builds files
 * under Paths::documentsDir() with writeFile, then checks the returned object and what is left on
 * disk. LogCapture collects log output for assertions on messages, and ReadOnlyFolder makes a
 * folder whose files cannot be removed.
 */
#include "helperlink/Params.h"
#include "library/movies/LocalFileMovie.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/movies/Movie.h"
#include "library/movies/PathMovie.h"
#include "platform/Paths.h"
#include "support/LogCapture.h"
#include "support/ReadOnlyFolder.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>

namespace {

// Creates any missing parent folders first; the default one-byte content keeps files non-empty,
// while QByteArray() gives an empty marker. A failed QVERIFY here only returns from this helper,
// though it still marks the test as failed.
void writeFile(const QString &path, const QByteArray &data = QByteArrayLiteral("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Names the concrete class through Qt's meta-object, or nil for a null pointer, so factory rows
// can state the expected kind as a plain string.
QString kindOf(const std::shared_ptr<Movie> &movie)
{
    if (!movie)
        return QStringLiteral("nil");
    return QString::fromLatin1(movie->metaObject()->className());
}

} // namespace

class TestPathMovie : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void factory_data();
    void factory();
    void factoryOnMissingPath();
    void deletedFolderIsRemoved();
    void factoryMovieBelongsToMainThread();
    void pathMovieBasics();
    void paramsAndTags();
    void unreadableParamsGiveEmptyParams();
    void deleteGoesPastFailures();
    void removalNeverFollowsLinks();

private:
    std::unique_ptr<SyncedStoresFixture> stores_;
    QString folder_;
};

void TestPathMovie::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    folder_ = Paths::documentsDir();
    QVERIFY(Paths::ensureDir(folder_));
}

void TestPathMovie::cleanup()
{
    stores_.reset();
}

void TestPathMovie::factory_data()
{
    QTest::addColumn<QStringList>("files");  // made inside the folder (relative paths)
    QTest::addColumn<QString>("entry");      // the entry handed to the factory
    QTest::addColumn<QString>("kind");

    QTest::newRow("movie file") << QStringList{"Alien.mkv"} << "Alien.mkv" << "LocalFileMovie";
    QTest::newRow("capital extension") << QStringList{"Clip.MP4"} << "Clip.MP4" << "LocalFileMovie";
    // Extensions in none of the tables, and names without any extension, are still taken as local
    // movie files.
    QTest::newRow("text file is unknown, so a movie") << QStringList{"notes.txt"} << "notes.txt" << "LocalFileMovie";
    QTest::newRow("no extension") << QStringList{"README"} << "README" << "LocalFileMovie";
    // Names starting with a dot give no movie, whatever their extension.
    QTest::newRow("hidden file") << QStringList{".Alien.mkv"} << ".Alien.mkv" << "nil";
    QTest::newRow("hidden folder marker") << QStringList{".DS_Store"} << ".DS_Store" << "nil";
    // Music, playlist, disk image and photo files give no movie; photo does so even though
    // filetypeFromPath maps it to unknown.png.
    QTest::newRow("music") << QStringList{"song.mp3"} << "song.mp3" << "nil";
    QTest::newRow("rm is music") << QStringList{"old.rm"} << "old.rm" << "nil";
    QTest::newRow("playlist") << QStringList{"list.m3u8"} << "list.m3u8" << "nil";
    QTest::newRow("disk image") << QStringList{"disc.iso"} << "disc.iso" << "nil";
    QTest::newRow("photo") << QStringList{"poster.JPG"} << "poster.JPG" << "nil";
    // A sibling named after the file plus .DBDownloadExtension marks the file as the placeholder
    // of an import, so the file gives no movie.
    QTest::newRow("placeholder of an import") << QStringList{"Film.mp4", "Film.mp4.DBDownloadExtension"}
                                              << "Film.mp4" << "nil";
    // A folder is a movie only when it holds stream.m3u8. Folders without one give none whatever
    // else they hold, and so does a folder with a downloader entry beside its playlist.
    QTest::newRow("hls folder") << QStringList{"Alien/stream.m3u8", "Alien/stream-001.ts"} << "Alien"
                                << "LocalFolderMovie";
    QTest::newRow("folder without playlist") << QStringList{"Extras/readme.txt"} << "Extras" << "nil";
    QTest::newRow("inbox") << QStringList{"Inbox/handed.mkv"} << "Inbox" << "nil";
    QTest::newRow("empty folder") << QStringList{"Empty/"} << "Empty" << "nil";
    QTest::newRow("one-at-a-time copy") << QStringList{"Old/downloader", "Old/stream.m3u8"} << "Old" << "nil";
}

void TestPathMovie::factory()
{
    QFETCH(QStringList, files);
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    // A trailing slash marks a folder to create empty; every other entry is written as a file,
    // with its parent folders.
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(folder_).mkpath(file));
        else
            writeFile(QDir(folder_).filePath(file));
    }
    const QString path = QDir(folder_).filePath(entry);
    const auto movie = Movie::movieForPath(path);
    QCOMPARE(kindOf(movie), kind);
    // Only PathMovie results get the extra checks; their title is the entry's own name, not the
    // full path.
    if (const auto pathMovie = std::dynamic_pointer_cast<PathMovie>(movie)) {
        QCOMPARE(pathMovie->path(), path);
        QCOMPARE(pathMovie->title(), entry);
        QCOMPARE(pathMovie->status(), int(Movie::StatusReady));
        QCOMPARE(pathMovie->imageString(), QStringLiteral("localMovie.png"));
    }
    // The factory only looks: every entry is still there.
    for (const QString &file : files)
        QVERIFY2(QFileInfo::exists(QDir(folder_).filePath(file)), qPrintable(file));
}

void TestPathMovie::factoryOnMissingPath()
{
    // A path that does not exist gives a null pointer.
    QVERIFY(!Movie::movieForPath(QDir(folder_).filePath(QStringLiteral("nothing.mkv"))));
}

void TestPathMovie::deletedFolderIsRemoved()
{
    LogCapture log;
    const QString folder = QDir(folder_).filePath(QStringLiteral("Gone"));
    writeFile(folder + QStringLiteral("/stream.m3u8"));
    writeFile(folder + QStringLiteral("/sub/stream-001.ts"));
    // The empty deleted file marks the folder for removal, so the factory removes the whole
    // folder, subfolder included, and returns nothing.
    writeFile(folder + QStringLiteral("/deleted"), QByteArray());
    QVERIFY(!Movie::movieForPath(folder));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(log.contains(QStringLiteral("Movie marked as deleted")));
    QVERIFY(log.contains(QStringLiteral("movie deleted")));
}

void TestPathMovie::factoryMovieBelongsToMainThread()
{
    const QString path = QDir(folder_).filePath(QStringLiteral("Clip.mp4"));
    writeFile(path);
    std::shared_ptr<Movie> movie;
    // The factory runs on a worker thread, yet the returned QObject is expected to have
    // main-thread affinity; the timed wait keeps a hang from stalling the run.
    QThread *worker = QThread::create([&movie, path] { movie = Movie::movieForPath(path); });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QVERIFY(movie);
    QCOMPARE(movie->thread(), QThread::currentThread());

    // The last reference dropped off the main thread is deleted on it.
    QPointer<Movie> watched(movie.get());
    // The lambda owns the last shared_ptr, so reset() drops the final reference on the other
    // thread. The QPointer clears only when the object is really destroyed, and QTRY_VERIFY spins
    // the event loop so a deletion delivered through the main thread can run.
    QThread *dropper = QThread::create([moved = std::move(movie)]() mutable { moved.reset(); });
    dropper->start();
    QVERIFY(dropper->wait(10000));
    delete dropper;
    QTRY_VERIFY(watched.isNull());
}

void TestPathMovie::pathMovieBasics()
{
    LogCapture log;
    const QString path = QDir(folder_).filePath(QStringLiteral("Some Movie.avi"));
    // The path need not exist here: shortPath is taken relative to the documents folder, and
    // params sit beside the file with .params.txt appended.
    PathMovie movie(path);
    QCOMPARE(movie.title(), QStringLiteral("Some Movie.avi"));
    QCOMPARE(movie.shortPath(), QStringLiteral("/Some Movie.avi"));
    QCOMPARE(movie.paramsPath(), path + QStringLiteral(".params.txt"));
    QVERIFY(movie.isFileBased());
    // size is not defined for this class, so it returns 0 and logs an error, which the next line
    // checks.
    QCOMPARE(movie.size(), quint64(0));
    QVERIFY(log.errors().contains(QStringLiteral("ERROR!!! - calling size on path movie although it isn't defined")));
    QVERIFY(movie.description().endsWith(QStringLiteral(" Some Movie.avi")));
}

void TestPathMovie::paramsAndTags()
{
    const QString path = QDir(folder_).filePath(QStringLiteral("Copy"));
    writeFile(path + QStringLiteral("/stream.m3u8"));
    // A serverid saved in params.txt inside the folder is what serverIdOrHash returns.
    auto params = Params::paramsWithDictionary({{QStringLiteral("serverid"), QStringLiteral("job-7")}});
    QVERIFY(params->saveToFile(path + QStringLiteral("/params.txt")));

    LocalFolderMovie movie(path);
    // A copy keeps the helper's id, so position and watched state follow the helper's movie.
    QCOMPARE(movie.serverIdOrHash(), QStringLiteral("job-7"));
    QVERIFY(movie.tags().isEmpty());
    // setTags persists: a second LocalFolderMovie on the same path reads the same set back, in any
    // order, and keeps the server id.
    movie.setTags({QStringLiteral("TV Shows"), QStringLiteral("Kids")});

    LocalFolderMovie reread(path);
    QCOMPARE(reread.tags(), (QSet<QString>{QStringLiteral("TV Shows"), QStringLiteral("Kids")}));
    QCOMPARE(reread.serverIdOrHash(), QStringLiteral("job-7"));
}

void TestPathMovie::unreadableParamsGiveEmptyParams()
{
    const QString path = QDir(folder_).filePath(QStringLiteral("Broken"));
    writeFile(path + QStringLiteral("/stream.m3u8"));
    // Malformed JSON still gives a non-null params object with no tags, and serverIdOrHash falls
    // back to Movie::md5Hex of the path.
    writeFile(path + QStringLiteral("/params.txt"), QByteArrayLiteral("{not json"));
    LocalFolderMovie movie(path);
    QVERIFY(movie.params());
    QVERIFY(movie.tags().isEmpty());
    QCOMPARE(movie.serverIdOrHash(), Movie::md5Hex(path));
}

void TestPathMovie::deleteGoesPastFailures()
{
    LogCapture log;
    const QString path = QDir(folder_).filePath(QStringLiteral("Stuck"));
    writeFile(path + QStringLiteral("/stream.m3u8"));
    writeFile(path + QStringLiteral("/locked/part.ts"));
    // A removable file beside the locked folder shows that one failure does not stop the other
    // removals.
    writeFile(path + QStringLiteral("/zz-free.ts"));
    {
        // A folder whose file cannot be removed, also for root.
        ReadOnlyFolder locked(path + QStringLiteral("/locked"));
        // Where the folder cannot be made read-only, the test is skipped rather than failed.
        if (!locked.active())
            QSKIP("cannot make a folder read-only here");
        // Confirms the lock really holds before the test relies on it.
        QVERIFY(!QFile(path + QStringLiteral("/locked/part.ts")).remove());
        LocalFolderMovie movie(path);
        movie.deleteMovie();
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/locked/part.ts")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("/zz-free.ts")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("/stream.m3u8")));
        // The marker stays, so the next rescan finishes the job.
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/deleted")));
        QVERIFY(log.contains(QStringLiteral("error deleting file at")));
        // A rescan meanwhile cannot finish it either, and keeps the marker for the next one.
        QVERIFY(!Movie::movieForPath(path));
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/deleted")));
        QVERIFY(log.contains(QStringLiteral("movie not deleted")));
    }
    // The lock is lifted once the block ends, so this rescan finds the marker, removes everything
    // and returns nothing.
    QVERIFY(!Movie::movieForPath(path));
    QVERIFY(!QFileInfo::exists(path));
}

void TestPathMovie::removalNeverFollowsLinks()
{
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("precious.mkv")));
    const QString path = QDir(folder_).filePath(QStringLiteral("Linked"));
    writeFile(path + QStringLiteral("/stream.m3u8"));
    // A symlink inside the folder points at another directory; deleting the movie removes the link
    // and the folder but leaves the linked-to file alone.
    QVERIFY(QFile::link(outside.path(), path + QStringLiteral("/elsewhere")));
    LocalFolderMovie(path).deleteMovie();
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(outside.filePath(QStringLiteral("precious.mkv"))));
}

QTEST_GUILESS_MAIN(TestPathMovie)
#include "tst_PathMovie.moc"
