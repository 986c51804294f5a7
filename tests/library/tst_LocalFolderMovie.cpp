/*
 * Checks LocalFolderMovie, a movie stored as a folder that holds a stream.m3u8 playlist and its
 * numbered .ts parts. The cases cover the folder size with its cachedSize file, escaped addresses
 * on the local server, playback switches read from NSUserDefaultsQS, the offered actions,
 * deletion, and the debug report sent by mail or shown as an alert. init gives each case fresh
 * synced stores and makes sure the documents folder exists; cleanup stops the local server that
 * asking for an address starts, then drops the stores.
 */
#include "foundation/NSUserDefaultsQS.h"
#include "helperlink/Params.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/server/LocalServerControl.h"
#include "library/movies/Movie.h"
#include "platform/Paths.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingMailComposer.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTest>

namespace {

// A failed QVERIFY returns from this helper only; the calling test goes on.
void writeFile(const QString &path, const QByteArray &data = QByteArrayLiteral("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so comparisons with a missing file see an empty
    // array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLocalFolderMovie : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sizeSumsEveryFileAndCachesIt();
    void cachedSizeFileIsTrusted();
    void resetCachedSize();
    void bigCopyInMegabytes();
    void addresses_data();
    void addresses();
    void playFromFileSetting();
    void actions();
    void deleteRemovesParamsAndFolder();
    void debugReportNamesMissingParts();
    void debugReportByMailOrAlert();

private:
    // Makes a folder under folder_ holding only a playlist that names two parts; the parts
    // themselves are not written.
    QString makeFolder(const QString &name);
    std::unique_ptr<SyncedStoresFixture> stores_;
    QString folder_;
};

void TestLocalFolderMovie::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    folder_ = Paths::documentsDir();
    QVERIFY(Paths::ensureDir(folder_));
}

void TestLocalFolderMovie::cleanup()
{
    // The server is stopped so that the next case starts without one already running.
    LocalServerControl::stopServer();
    stores_.reset();
}

QString TestLocalFolderMovie::makeFolder(const QString &name)
{
    const QString path = QDir(folder_).filePath(name);
    // The playlist is 8 + 14 + 14 = 36 bytes, which the size tests add in.
    writeFile(path + QStringLiteral("/stream.m3u8"), QByteArrayLiteral("#EXTM3U\nstream-001.ts\nstream-002.ts\n"));
    return path;
}

void TestLocalFolderMovie::sizeSumsEveryFileAndCachesIt()
{
    const QString path = makeFolder(QStringLiteral("Alien"));
    writeFile(path + QStringLiteral("/stream-001.ts"), QByteArray(1000, 'a'));
    writeFile(path + QStringLiteral("/deeper/stream-002.ts"), QByteArray(2000, 'b'));
    // Files in subfolders count too: 1000 + 2000 + 36 = 3036.
    const quint64 expected = 1000 + 2000 + QFileInfo(path + QStringLiteral("/stream.m3u8")).size();
    LocalFolderMovie movie(path);
    QCOMPARE(movie.size(), expected);
    QCOMPARE(movie.folderSize(), expected);
    // The total is written into the folder as decimal text and also kept in folderSize.
    QCOMPARE(readFile(path + QStringLiteral("/cachedSize")), QByteArray::number(expected));
}

void TestLocalFolderMovie::cachedSizeFileIsTrusted()
{
    const QString path = makeFolder(QStringLiteral("Cached"));
    // The cached number is used as is, even though the real files are far smaller.
    writeFile(path + QStringLiteral("/cachedSize"), QByteArrayLiteral("987654321"));
    LocalFolderMovie movie(path);
    QCOMPARE(movie.size(), quint64(987654321));
    // Read from the file each time, not kept.
    QCOMPARE(movie.folderSize(), quint64(0));
}

void TestLocalFolderMovie::resetCachedSize()
{
    const QString path = makeFolder(QStringLiteral("Growing"));
    LocalFolderMovie movie(path);
    // The first size call computes the total and writes the cache, so a part added later is not
    // seen.
    const quint64 before = movie.size();
    writeFile(path + QStringLiteral("/stream-001.ts"), QByteArray(4096, 'a'));
    QCOMPARE(movie.size(), before);
    // The reset deletes the cache file and zeroes folderSize; the next size call recomputes and
    // adds the 4096 bytes.
    movie.resetCachedSize();
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("/cachedSize")));
    QCOMPARE(movie.folderSize(), quint64(0));
    QCOMPARE(movie.size(), before + 4096);
}

void TestLocalFolderMovie::bigCopyInMegabytes()
{
    const QString path = makeFolder(QStringLiteral("Big"));
    // With the playlist gone, only the 3 GiB part and params.txt count.
    QFile::remove(path + QStringLiteral("/stream.m3u8"));
    QFile part(path + QStringLiteral("/stream-001.ts"));
    QVERIFY(part.open(QIODevice::WriteOnly));
    // resize makes a sparse file; the case is skipped when the file system refuses the size.
    if (!part.resize(qint64(3) * 1024 * 1024 * 1024))
        QSKIP("no room for a sparse 3 GiB file here");
    part.close();
    auto params = Params::paramsWithDictionary({{QStringLiteral("set"), QStringLiteral("iPad, HD")}});
    QVERIFY(params->saveToFile(path + QStringLiteral("/params.txt")));
    LocalFolderMovie movie(path);
    const quint64 expected = quint64(3) * 1024 * 1024 * 1024 + quint64(QFileInfo(path + QStringLiteral("/params.txt")).size());
    QCOMPARE(movie.size(), expected);
    // The quality line appends the size in MB to the set text: 3 GiB is 3072 MB, and the few bytes
    // of params.txt do not change that figure.
    QCOMPARE(movie.qualityInfo(), QStringLiteral("iPad, HD, 3072 MB"));
}

// In the folder name, spaces and reserved characters are percent-encoded, and non-ASCII characters
// are encoded as their UTF-8 bytes (é gives %C3%A9).
void TestLocalFolderMovie::addresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Alien" << "Alien";
    QTest::newRow("space") << "Alien 2" << "Alien%202";
    QTest::newRow("ampersand and question mark") << "Tom & Jerry?" << "Tom%20%26%20Jerry%3F";
    QTest::newRow("reserved") << "a;b:c@d=e+f$g,h#i" << "a%3Bb%3Ac%40d%3De%2Bf%24g%2Ch%23i";
    QTest::newRow("accents") << QString::fromUtf8("Amélie") << "Am%C3%A9lie";
}

void TestLocalFolderMovie::addresses()
{
    QFETCH(QString, name);
    QFETCH(QString, escaped);
    const QString path = makeFolder(name);
    LocalFolderMovie movie(path);
    // generateMovieLocations fills both the server address and the file address.
    movie.generateMovieLocations();
    QVERIFY(LocalServerControl::server()); // asking for the address starts the server
    const QString expected = LocalServerControl::localhost() + QStringLiteral("/localFile/") + escaped
                             + QStringLiteral("/stream.m3u8");
    // The address is compared in fully encoded form, so the escaping itself is what is checked.
    QCOMPARE(movie.movieURL().toString(QUrl::FullyEncoded), expected);
    // fileURL points straight at the playlist on disk.
    QCOMPARE(movie.fileURL(), QUrl::fromLocalFile(path + QStringLiteral("/stream.m3u8")));
    // The server decodes the path back to the folder's own name.
    QCOMPARE(movie.movieURL().path(QUrl::FullyDecoded), QStringLiteral("/localFile/") + name + QStringLiteral("/stream.m3u8"));
}

void TestLocalFolderMovie::playFromFileSetting()
{
    const QString path = makeFolder(QStringLiteral("Alien"));
    LocalFolderMovie movie(path);
    movie.generateMovieLocations();
    // By default playback goes through the server, so the movie is not file based and the
    // workaround keeps the server address.
    QVERIFY(!movie.isFileBased());
    QCOMPARE(movie.movieURLWithWorkaroundForNoWifiLocalPlayback(), movie.movieURL());
    // The setting is read on each call: with no new generateMovieLocations call, all three answers
    // switch to the file.
    NSUserDefaultsQS::setBool(true, LocalFolderMovie::PlayFromFileKey);
    QVERIFY(movie.useFileInsteadOfServer());
    QVERIFY(movie.isFileBased());
    QCOMPARE(movie.movieURLWithWorkaroundForNoWifiLocalPlayback(), movie.fileURL());

    QVERIFY(!movie.alwaysPlayInVLC());
    // ForceVlcKey is read live in the same way.
    NSUserDefaultsQS::setBool(true, LocalFolderMovie::ForceVlcKey);
    QVERIFY(movie.alwaysPlayInVLC());
}

void TestLocalFolderMovie::actions()
{
    LocalFolderMovie movie(makeFolder(QStringLiteral("Alien")));
    const QStringList plain{Movie::ActionPlay,   Movie::ActionPlayInVLC, Movie::ActionEditTags,
                            Movie::ActionDelete, Movie::ActionSettings,  Movie::ActionInfo};
    QCOMPARE(movie.supportedActions(), plain);
    // With debugging switched on, the debug action is added at the end of the list.
    NSUserDefaultsQS::setBool(true, LocalFolderMovie::DebuggingKey);
    QCOMPARE(movie.supportedActions(), plain + QStringList{Movie::ActionDebug});
    QCOMPARE(movie.imageString(), QStringLiteral("localMovie.png"));
    QCOMPARE(movie.status(), int(Movie::StatusReady));
    QCOMPARE(movie.paramsPath(), movie.path() + QStringLiteral("/params.txt"));
}

void TestLocalFolderMovie::deleteRemovesParamsAndFolder()
{
    const QString path = makeFolder(QStringLiteral("Done"));
    writeFile(path + QStringLiteral("/params.txt"), QByteArrayLiteral("{}"));
    writeFile(path + QStringLiteral("/stream-001.ts"));
    // The folder goes away with everything in it, params.txt included.
    LocalFolderMovie(path).deleteMovie();
    QVERIFY(!QFileInfo::exists(path));
}

void TestLocalFolderMovie::debugReportNamesMissingParts()
{
    const QString path = makeFolder(QStringLiteral("Partial"));
    // Parts 001 and 004 are on disk, so the numbers in between, 002 and 003, are reported as
    // missing. 003 is reported even though the playlist never names it.
    writeFile(path + QStringLiteral("/stream-001.ts"), QByteArray(10, 'a'));
    writeFile(path + QStringLiteral("/stream-004.ts"), QByteArray(20, 'a'));
    LocalFolderMovie movie(path);
    const QString report = movie.debugReport();
    // The report lists each part as "name - size".
    QVERIFY(report.startsWith(QStringLiteral("name: Partial\nurl: ")));
    QVERIFY(report.contains(QStringLiteral("file: file://")));
    QVERIFY(report.contains(QStringLiteral("stream-001.ts - 10\n")));
    QVERIFY(report.contains(QStringLiteral("stream-004.ts - 20\n")));
    // The missing list runs to the end of the report, so the text from its heading onward must
    // match exactly.
    const QString missing = report.mid(report.indexOf(QStringLiteral("\n\n--mising parts--\n")));
    QCOMPARE(missing, QStringLiteral("\n\n--mising parts--\nstream-002.ts\nstream-003.ts\n"));
}

void TestLocalFolderMovie::debugReportByMailOrAlert()
{
    RecordingMailComposer mail;
    RecordingAlertPresenter alerts;
    LocalFolderMovie movie(makeFolder(QStringLiteral("Alien")));
    // A null view controller is accepted.
    movie.sendDebugInfoFromVC(nullptr);
    QCOMPARE(mail.drafts.size(), 1);
    QCOMPARE(mail.drafts.first().subject, QStringLiteral("Movie info for Alien"));
    // The body is plain text, not HTML.
    QVERIFY(!mail.drafts.first().html);
    QVERIFY(mail.drafts.first().body.startsWith(
        QStringLiteral("!!Please explain what the issue is here\n\n\n\n###########MovieInfo##############\nname: Alien\n")));
    // To the support address, the playlist attached as a plain text file named "index.txt".
    QCOMPARE(mail.drafts.first().recipients, QStringList{QStringLiteral("logs@quellmoor.com")});
    const QString attachment = mail.drafts.first().attachmentPath;
    QCOMPARE(QFileInfo(attachment).fileName(), QStringLiteral("index.txt"));
    QCOMPARE(QMimeDatabase().mimeTypeForFile(attachment).name(), QStringLiteral("text/plain"));
    // The attachment holds the playlist itself, and the body then leaves the playlist out.
    QCOMPARE(readFile(attachment), readFile(movie.fileURL().toLocalFile()));
    QVERIFY(!mail.drafts.first().body.contains(QStringLiteral("#EXTM3U")));

    // A composer that cannot attach files gets the playlist at the end of the text.
    mail.attaches = false;
    movie.sendDebugInfoFromVC(nullptr);
    QCOMPARE(mail.drafts.size(), 2);
    QVERIFY(mail.drafts.last().attachmentPath.isEmpty());
    const QString playlist = QString::fromUtf8(readFile(movie.fileURL().toLocalFile()));
    // In this case the body ends with a heading that names index.txt, followed by the playlist
    // text.
    QVERIFY(mail.drafts.last().body.endsWith(QStringLiteral("\n\n--index.txt--\n") + playlist));

    // With mail unavailable, no draft is made: one "Sorry!" alert with a single Ok button is shown
    // instead.
    mail.available = false;
    movie.sendDebugInfoFromVC(nullptr);
    QCOMPARE(mail.drafts.size(), 2);
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows.first().title, QStringLiteral("Sorry!"));
    QCOMPARE(alerts.alertShows.first().message, QStringLiteral("This device is not configured to send email"));
    QCOMPARE(alerts.alertShows.first().buttonTitles, QStringList{QStringLiteral("Ok")});
}

QTEST_GUILESS_MAIN(TestLocalFolderMovie)
#include "tst_LocalFolderMovie.moc"
