/*
 * Checks the extension tables of NSStringFiletype and how filetypeFromPath turns a path or URL
 * into an image name. tableSizes pins the size of each table. The filetypeFromPath rows cover
 * upper case, rm resolving to music, tables with no image of their own, and paths whose only dot
 * sits in a folder name. filetypeFromUrl checks the QUrl overload.
 */
#include "library/movies/NSStringFiletype.h"

#include <QTest>

class TestNSStringFiletype : public QObject
{
    Q_OBJECT
private slots:
    void tableSizes();
    void filetypeFromPath_data();
    void filetypeFromPath();
    void filetypeFromUrl();
};

void TestNSStringFiletype::tableSizes()
{
    // The counts pin each table, so adding or dropping an extension means updating these lines
    // too.
    QCOMPARE(NSStringFiletype::videoFileTypes().size(), 34);
    QCOMPARE(NSStringFiletype::musicFileTypes().size(), 18);
    QCOMPARE(NSStringFiletype::photoFileTypes().size(), 5);
    QCOMPARE(NSStringFiletype::playlistFileTypes().size(), 4);
    QCOMPARE(NSStringFiletype::diskFileTypes(), QStringList{QStringLiteral("iso")});
    QCOMPARE(NSStringFiletype::streamFileTypes(), QStringList{QStringLiteral("strm")});
    // Every entry is lower case: the extension is lower-cased before the look-up.
    for (const QStringList *list : {&NSStringFiletype::videoFileTypes(), &NSStringFiletype::musicFileTypes()})
        for (const QString &type : *list)
            QCOMPARE(type, type.toLower());
}

void TestNSStringFiletype::filetypeFromPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");
    QTest::newRow("mkv") << "/films/Big Buck.mkv" << "movie.png";
    QTest::newRow("upper case") << "/films/HOLIDAY.MP4" << "movie.png";
    QTest::newRow("dvr-ms") << "rec.dvr-ms" << "movie.png";
    // rm resolves to the music image, not the movie one.
    QTest::newRow("rm is music first") << "/a/song.rm" << "music.png";
    QTest::newRow("flac") << "/a/b.FLAC" << "music.png";
    QTest::newRow("playlist") << "list.m3u8" << "playlist.png";
    QTest::newRow("iso") << "C:\\Discs\\film.iso" << "diskImage.png";
    // Photo and stream extensions have tables of their own but still map to unknown.png, like srt,
    // which is in none of the tables shown.
    QTest::newRow("photo unknown") << "/p/x.jpg" << "unknown.png";
    QTest::newRow("stream unknown") << "/p/x.strm" << "unknown.png";
    QTest::newRow("subtitle unknown") << "/p/x.srt" << "unknown.png";
    QTest::newRow("no extension") << "/p/README" << "unknown.png";
    // Only the last path component counts: /p.mkv/README has no extension of its own, and in the
    // Windows row backslashes separate components too.
    QTest::newRow("dot in folder only") << "/p.mkv/README" << "unknown.png";
    QTest::newRow("windows folder dot") << "C:\\x.mkv\\file" << "unknown.png";
    // An empty path gives unknown.png rather than failing.
    QTest::newRow("empty") << "" << "unknown.png";
}

void TestNSStringFiletype::filetypeFromPath()
{
    QFETCH(QString, path);
    QFETCH(QString, type);
    QCOMPARE(NSStringFiletype::filetypeFromPath(path), type);
}

void TestNSStringFiletype::filetypeFromUrl()
{
    // The extension comes from the URL path, so the percent-encoded space and the .mp3 in the
    // query change nothing, and MOV matches after lower-casing.
    QCOMPARE(NSStringFiletype::filetypeFromPath(QUrl(QStringLiteral("http://h:1/a%20b/film.MOV?x=y.mp3"))),
             QStringLiteral("movie.png"));
    QCOMPARE(NSStringFiletype::filetypeFromPath(QUrl::fromLocalFile(QStringLiteral("/tmp/song.wav"))),
             QStringLiteral("music.png"));
}

QTEST_GUILESS_MAIN(TestNSStringFiletype)
#include "tst_NSStringFiletype.moc"
