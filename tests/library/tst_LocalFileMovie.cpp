/*
 * Checks LocalFileMovie, a movie backed by a single file in the documents folder: its fixed
 * answers, the choice of player by extension, play analytics, size caching, tag storage and
 * subtitle deletion. init gives each case fresh synced stores and an empty tag store and makes
 * sure the folder exists; cleanup clears the tag store before dropping the stores. Objects are
 * made through localFile so they pass through Movie::adoptOnMainThread as in normal use, and
 * RecordingAnalyticsReporter and RecordingMovieScreens capture what play sends.
 */
#include "foundation/QSCloudDefaults.h"
#include "library/movies/LocalFileMovie.h"
#include "library/controller/LocalMovieTags.h"
#include "library/movies/Movie.h"
#include "platform/Paths.h"
#include "support/RecordingAnalyticsReporter.h"
#include "support/RecordingMovieScreens.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A failed QVERIFY here returns from this helper only: the failure is recorded, but the calling
// test keeps running.
void writeFile(const QString &path, const QByteArray &data = QByteArrayLiteral("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

std::shared_ptr<LocalFileMovie> localFile(const QString &path)
{
    // adoptOnMainThread takes the raw pointer and hands back a shared Movie; the cast gives null
    // if the object is not a LocalFileMovie.
    return std::dynamic_pointer_cast<LocalFileMovie>(Movie::adoptOnMainThread(new LocalFileMovie(path)));
}

} // namespace

class TestLocalFileMovie : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fixedAnswers();
    void playerChoice_data();
    void playerChoice();
    void playSendsTypeAndFileAddress();
    void sizeIsReadOnceAndCached();
    void tagsLiveInTheSyncedStore();
    void deleteSrtFileRemovesOnlyTheMoviesSubtitles();
    void deleteSrtFileStaysInsideTheFolder();

private:
    // Held by pointer so that init and cleanup can make and destroy a fresh fixture around each
    // case.
    std::unique_ptr<SyncedStoresFixture> stores_;
    QString folder_;
};

void TestLocalFileMovie::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    // Dropping the in-memory tag store makes the next use read the fresh synced stores, so tags
    // from an earlier case cannot leak in.
    LocalMovieTags::resetForTesting();
    folder_ = Paths::documentsDir();
    QVERIFY(Paths::ensureDir(folder_));
}

void TestLocalFileMovie::cleanup()
{
    LocalMovieTags::resetForTesting();
    stores_.reset();
}

void TestLocalFileMovie::fixedAnswers()
{
    const QString path = QDir(folder_).filePath(QStringLiteral("Alien.mkv"));
    // The file must exist for the answers below.
    writeFile(path);
    const auto movie = localFile(path);
    QCOMPARE(movie->supportedActions(), (QStringList{Movie::ActionPlay, Movie::ActionPlayInVLC, Movie::ActionEditTags,
                                                     Movie::ActionDelete}));
    QVERIFY(!movie->params());
    QVERIFY(movie->paramsPath().isNull());
    QVERIFY(movie->detailsAreImportant());
    QCOMPARE(movie->status(), int(Movie::StatusReady));
    QCOMPARE(movie->imageString(), QStringLiteral("localMovie.png"));
    QVERIFY(movie->isFileBased());
    // Without params the id is the MD5 of the path.
    QCOMPARE(movie->serverIdOrHash(), Movie::md5Hex(path));
    // When playback fails, the suggestion offered is simply the details line.
    QCOMPARE(movie->suggestionIfPlaybackFails(), movie->details());
}

// Only mp4, mov and m4v play in the platform player, compared without regard to case; any other
// extension, or none, sets alwaysPlayInVLC. No file is written, so the choice rests on the name
// alone.
void TestLocalFileMovie::playerChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("vlc");
    QTest::newRow("mkv") << "a.mkv" << true;
    QTest::newRow("avi") << "a.avi" << true;
    QTest::newRow("no extension") << "a" << true;
    QTest::newRow("mp4") << "a.mp4" << false;
    QTest::newRow("MP4 capitals") << "a.MP4" << false;
    QTest::newRow("mov") << "a.mov" << false;
    QTest::newRow("m4v") << "a.M4v" << false;
}

void TestLocalFileMovie::playerChoice()
{
    QFETCH(QString, name);
    QFETCH(bool, vlc);
    const auto movie = localFile(QDir(folder_).filePath(name));
    QCOMPARE(movie->alwaysPlayInVLC(), vlc);
}

void TestLocalFileMovie::playSendsTypeAndFileAddress()
{
    RecordingAnalyticsReporter analytics;
    RecordingMovieScreens screens;
    const QString path = QDir(folder_).filePath(QStringLiteral("Holiday.MP4"));
    writeFile(path);
    const auto movie = localFile(path);
    // One play records one analytics event whose type is the lower-cased extension ("Holiday.MP4"
    // gives "mp4") and asks for the platform player.
    movie->play();
    QCOMPARE(movie->movieURL(), QUrl::fromLocalFile(path));
    QCOMPARE(analytics.events.size(), 1);
    QCOMPARE(analytics.events.first().name, QStringLiteral("playLocalFileMovie"));
    QCOMPARE(analytics.events.first().parameters, (QVariantMap{{QStringLiteral("type"), QStringLiteral("mp4")}}));
    QCOMPARE(screens.playerShows.size(), 1);
    QCOMPARE(screens.playerShows.first().player, MovieScreens::Player::Platform);

    // Without an extension there is no type to tell.
    const QString bare = QDir(folder_).filePath(QStringLiteral("bare"));
    writeFile(bare);
    localFile(bare)->play();
    QCOMPARE(analytics.events.size(), 2);
    QVERIFY(analytics.events.last().parameters.isEmpty());
    // With no extension the Vlc player is chosen, as playerChoice shows.
    QCOMPARE(screens.playerShows.last().player, MovieScreens::Player::Vlc);
}

void TestLocalFileMovie::sizeIsReadOnceAndCached()
{
    const QString path = QDir(folder_).filePath(QStringLiteral("Clip.mp4"));
    // The first size read sees 12345 bytes.
    writeFile(path, QByteArray(12345, 'a'));
    const auto movie = localFile(path);
    QCOMPARE(movie->size(), quint64(12345));
    QCOMPARE(movie->fileSize(), quint64(12345));
    // After the file is rewritten to 10 bytes, the object still reports 12345: the first read is
    // cached in the object.
    writeFile(path, QByteArray(10, 'a'));
    QCOMPARE(movie->size(), quint64(12345));
}

void TestLocalFileMovie::tagsLiveInTheSyncedStore()
{
    const QString path = QDir(folder_).filePath(QStringLiteral("Tagged.mkv"));
    writeFile(path);
    const auto movie = localFile(path);
    QVERIFY(movie->tags().isEmpty());
    // Tags are stored in the synced store rather than beside the file.
    movie->setTags({QStringLiteral("Kids"), QStringLiteral("Movies")});
    // No parameters file is written beside a movie file.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".params.txt")));

    // The stored map is keyed by the MD5 of the path, matching serverIdOrHash.
    const QVariantMap stored = QSCloudDefaults::objectForKey(LocalMovieTags::StoreKey).toMap();
    QCOMPARE(stored.value(Movie::md5Hex(path)).toStringList(), (QStringList{QStringLiteral("Kids"), QStringLiteral("Movies")}));

    // A new store (as after a restart) reads them back; a new object of the same file finds them.
    LocalMovieTags::resetForTesting();
    // Tags come back as a set, so their order does not matter.
    QCOMPARE(localFile(path)->tags(), (QSet<QString>{QStringLiteral("Kids"), QStringLiteral("Movies")}));
    // An empty set clears the entry, as seen through yet another new object.
    localFile(path)->setTags({});
    QVERIFY(localFile(path)->tags().isEmpty());
}

void TestLocalFileMovie::deleteSrtFileRemovesOnlyTheMoviesSubtitles()
{
    const QString movie = QDir(folder_).filePath(QStringLiteral("Alien.1979.mkv"));
    writeFile(movie);
    writeFile(QDir(folder_).filePath(QStringLiteral("Alien.1979.srt")));
    writeFile(QDir(folder_).filePath(QStringLiteral("Alien.1979.SRT")));
    writeFile(QDir(folder_).filePath(QStringLiteral("Aliens.srt")));
    writeFile(QDir(folder_).filePath(QStringLiteral("Alien.1979.en.srt")));
    // What the folder's own name with ".srt" would give, next to the folder.
    const QString besideFolder = folder_ + QStringLiteral(".srt");
    writeFile(besideFolder);

    localFile(movie)->deleteMovie();
    QVERIFY(!QFileInfo::exists(movie));
    QVERIFY(!QFileInfo::exists(QDir(folder_).filePath(QStringLiteral("Alien.1979.srt"))));
    QVERIFY(!QFileInfo::exists(QDir(folder_).filePath(QStringLiteral("Alien.1979.SRT"))));
    QVERIFY(QFileInfo::exists(QDir(folder_).filePath(QStringLiteral("Aliens.srt"))));
    QVERIFY(QFileInfo::exists(QDir(folder_).filePath(QStringLiteral("Alien.1979.en.srt"))));
    // The file beside the folder survives, so the subtitle name is built from the movie's name,
    // not the folder's.
    QVERIFY(QFileInfo::exists(besideFolder));
}

void TestLocalFileMovie::deleteSrtFileStaysInsideTheFolder()
{
    // A movie outside the documents folder keeps its subtitles: deleteSrtFile removes nothing
    // there. QTemporaryDir deletes its folder when the test ends.
    QTemporaryDir outside;
    const QString movie = outside.filePath(QStringLiteral("Handed.mkv"));
    const QString subtitles = outside.filePath(QStringLiteral("Handed.srt"));
    writeFile(movie);
    writeFile(subtitles);
    localFile(movie)->deleteSrtFile();
    QVERIFY(QFileInfo::exists(subtitles));
}

QTEST_GUILESS_MAIN(TestLocalFileMovie)
#include "tst_LocalFileMovie.moc"
