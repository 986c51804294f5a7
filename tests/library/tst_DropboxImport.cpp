// The Dropbox import against a loopback file host: placeholder and marker, the transfer with its
// pause and resume, failures, a relaunch (also of a real process killed mid-transfer), the
// completion notice and the rescan that lists the file.
#include "fixtures/ChildProcess.h"
#include "fixtures/MediaMaker.h"
#include "fixtures/MediaProbe.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DBDownloadManager.h"
#include "library/downloads/DropboxLink.h"
#include "library/downloads/LocalFileDropboxDownloadMovie.h"
#include "library/downloads/LocalNotificationService.h"
#include "library/movies/LocalFileMovie.h"
#include "support/FileHostServer.h"
#include "support/RecordingAlertPresenter.h"
#include "support/TempDataRoot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QThreadPool>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Set for the child process: the link it imports.
const char ChildLinkEnvironment[] = "REELCAST_DROPBOX_CHILD_LINK";

// The child: the application picking the linked file, until it is killed.
int runImportChild(const QUrl &link)
{
    LibraryFactories::install();
    // The child is a fresh process that returns before qExec, so initTestCase never runs there and
    // the factories must be installed here before the chooser result is handled.
    DBDownloadManager::handleChooserResults({{link.fileName(), link}}, nullptr, false);
    // The event loop has no exit path. The parent ends this process with kill once enough bytes
    // have been served, so the transfer is cut off part way through.
    return QCoreApplication::exec();
}

// Records local notifications instead of showing them. The constructor hands this object to
// install and the destructor passes nullptr to it, so each test gets one recorder, made in init
// and destroyed in cleanup.
class RecordingNotifications final : public LocalNotificationService
{
public:
    RecordingNotifications() { install(this); }
    ~RecordingNotifications() override { install(nullptr); }
    // Appends to two parallel lists, so bodies[i] and infos[i] always come from the same
    // notification.
    void presentLocalNotificationNow(const QString &alertBody, const QVariantMap &userInfo) override
    {
        bodies.append(alertBody);
        infos.append(userInfo);
    }
    QStringList bodies;
    QList<QVariantMap> infos;
};

// Returns an empty array when the file cannot be opened. A missing file therefore compares equal
// to an empty one, which is why absence is checked with QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds deterministic, non-repeating content so that resumed bytes can be compared exactly. For
// example, i=1 gives 7 and i=251 gives (1757+1)&0xff = 222. The i/251 term makes bytes 256 apart
// differ, so data written at a shifted offset would not compare equal.
QByteArray patternBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

} // namespace

class TestDropboxImport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void directLinks_data();
    void directLinks();
    void takenNameGetsUniqueNameAndCompletes();
    void pauseAndResumeGiveIdenticalBytes();
    void pauseWithoutRangesFails();
    void serverRefusalsFail_data();
    void serverRefusalsFail();
    void redirectAndUnknownLengthComplete();
    void relaunchShowsFailedAndDeleteTidies();
    void processKilledMidTransferIsFailedAfterRelaunch();
    void nonMovieIsRefused();

private:
    // Feeds one chooser result to the manager and returns the last movie it holds, or null if it
    // holds none.
    std::shared_ptr<LocalFileDropboxDownloadMovie> pick(const QString &name, const QUrl &link);

    // Lives for the whole run and holds the generated clip and the child process log. It is not
    // recreated per test.
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingAlertPresenter> alerts_;
    std::unique_ptr<RecordingNotifications> notifications_;
    std::unique_ptr<FileHostServer> host_;
    // The bytes of the generated clip, read once and served by several tests.
    QByteArray clip_;
    // The local movie folder. It is emptied before each test so that name clashes and file counts
    // start from nothing.
    QString folder_;
};

// Runs once. It makes the data root, installs the factories, resolves the movie folder and
// generates the clip that later tests serve.
void TestDropboxImport::initTestCase()
{
    root_ = std::make_unique<TempDataRoot>();
    LibraryFactories::install();
    folder_ = MovieController::localMovieFolder();
    QVERIFY(QDir().mkpath(folder_));
    const QString clipPath = root_->path() + QStringLiteral("/clip.mp4");
    QString error;
    QVERIFY2(MediaMaker::makeClip(clipPath, {}, &error), qPrintable(error));
    clip_ = readFile(clipPath);
    // Guards against makeClip reporting success while writing almost nothing.
    QVERIFY(clip_.size() > 10000);
}

void TestDropboxImport::init()
{
    // Removing and recreating the folder clears leftover placeholders, markers and finished files
    // from the previous test.
    QDir(folder_).removeRecursively();
    QVERIFY(QDir().mkpath(folder_));
    alerts_ = std::make_unique<RecordingAlertPresenter>();
    notifications_ = std::make_unique<RecordingNotifications>();
    // Each test gets a fresh host, so its request list and byte count cover only that test.
    host_ = std::make_unique<FileHostServer>();
}

void TestDropboxImport::cleanup()
{
    // Resets the managers first so no transfer keeps running. It then waits for pool work and
    // flushes posted events, and only after that destroys the host and the recorders.
    DBDownloadManager::resetForTesting();
    MovieController::resetForTesting();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(); // movies last held off the main thread are deleted there
    host_.reset();
    // Destroying the recorder here, rather than replacing it in init, means the old destructor's
    // install(nullptr) cannot run after the next recorder has installed itself.
    notifications_.reset();
    alerts_.reset();
}

std::shared_ptr<LocalFileDropboxDownloadMovie> TestDropboxImport::pick(const QString &name, const QUrl &link)
{
    // The same call shape that the child process uses, with nullptr and false as its last two
    // arguments.
    DBDownloadManager::handleChooserResults({{name, link}}, nullptr, false);
    const auto movies = DBDownloadManager::sharedInstance().existingMovies();
    return movies.isEmpty() ? nullptr : movies.last();
}

void TestDropboxImport::directLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("link");
    // The surrounding spaces and dl=0 are dropped, and the host becomes dl.dropboxusercontent.com
    // while the path is kept.
    QTest::newRow("shared link") << QStringLiteral(" https://www.dropbox.com/s/abc123/Holiday.mp4?dl=0 ")
                                 << QStringLiteral("Holiday.mp4")
                                 << QStringLiteral("https://dl.dropboxusercontent.com/s/abc123/Holiday.mp4");
    // The percent-encoded name is decoded to "My Film.mkv", and rlkey survives while dl=0 is
    // removed.
    QTest::newRow("new-style link") << QStringLiteral("https://www.dropbox.com/scl/fi/x1/My%20Film.mkv?rlkey=k&dl=0")
                                    << QStringLiteral("My Film.mkv")
                                    << QStringLiteral("https://dl.dropboxusercontent.com/scl/fi/x1/My%20Film.mkv?rlkey=k");
    // A non-Dropbox host is kept as it is, but the fragment is dropped.
    QTest::newRow("other host") << QStringLiteral("https://example.org/films/a.m4v#t=3") << QStringLiteral("a.m4v")
                                << QStringLiteral("https://example.org/films/a.m4v");
    // An empty expected name marks a row where no result is expected at all.
    QTest::newRow("no file") << QStringLiteral("https://www.dropbox.com/") << QString() << QString();
    QTest::newRow("not http") << QStringLiteral("ftp://example.org/a.mp4") << QString() << QString();
    QTest::newRow("no link") << QStringLiteral("Holiday.mp4") << QString() << QString();
}

void TestDropboxImport::directLinks()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, link);
    const auto result = DropboxLink::chooserResultFromLink(text);
    // A result must exist exactly when a name is expected.
    QCOMPARE(result.has_value(), !name.isEmpty());
    if (result) {
        QCOMPARE(result->name, name);
        // FullyEncoded keeps %20 in the text being compared, so the encoded form is what gets
        // checked.
        QCOMPARE(result->link.toString(QUrl::FullyEncoded), link);
    }
}

void TestDropboxImport::takenNameGetsUniqueNameAndCompletes()
{
    // An existing empty Holiday.mp4 forces the import to choose Holiday_1.mp4.
    QVERIFY(QFile(folder_ + QStringLiteral("/Holiday.mp4")).open(QIODevice::WriteOnly));
    host_->setFile("/s/abc/Holiday.mp4", {clip_});
    const auto movie = pick(QStringLiteral("Holiday.mp4"), host_->url(QStringLiteral("/s/abc/Holiday.mp4")));
    QVERIFY(movie);
    const QString path = folder_ + QStringLiteral("/Holiday_1.mp4");
    QCOMPARE(movie->path(), path);
    QCOMPARE(movie->dbDownloadInfoPath(), path + QStringLiteral(".DBDownloadExtension"));
    // While downloading, the marker beside the placeholder holds "dbDownload" and the placeholder
    // holds fixed text, not movie bytes.
    QCOMPARE(readFile(movie->dbDownloadInfoPath()), QByteArray("dbDownload"));
    QCOMPARE(readFile(path), QByteArray("dummmy"));
    QCOMPARE(alerts_->alertShows.size(), 1);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Your movie is downloading"));
    QCOMPARE(alerts_->alertShows.first().message, QStringLiteral("Your dropbox movie will download in the background"));
    QCOMPARE(movie->details(), QString());
    QCOMPARE(movie->progressMessage(), QStringLiteral("Downloading"));
    QVERIFY(movie->showsProgress());
    QCOMPARE(movie->imageString(), QStringLiteral("1258-dropbox-blue.png"));

    // The scan lists the download once, through its marker.
    auto &controller = MovieController::sharedInstance();
    controller.updateLocalMoviesForceUpdate(true);
    controller.waitForRescans();
    // The rescan may finish asynchronously, so the listing is polled. The listed entry must be the
    // very object that pick returned.
    QTRY_VERIFY(std::any_of(controller.localMovies().cbegin(), controller.localMovies().cend(),
                            [&](const auto &listed) { return listed == movie; }));

    // Waits up to 20 s for the completion notice, whose body is the file name followed by " -
    // Download complete".
    QTRY_COMPARE_WITH_TIMEOUT(notifications_->bodies, QStringList{QStringLiteral("Holiday_1.mp4 - Download complete")}, 20000);
    QCOMPARE(notifications_->infos.first().value(QStringLiteral("title")).toString(), QStringLiteral("Download complete"));
    QCOMPARE(notifications_->infos.first().value(QStringLiteral("detail")).toString(), QStringLiteral("Holiday_1.mp4"));
    QCOMPARE(readFile(path), clip_);
    // After completion the marker and the partial file are gone and the manager no longer holds
    // the movie.
    QVERIFY(!QFile::exists(movie->dbDownloadInfoPath()));
    QVERIFY(!QFile::exists(movie->partialPath()));
    QVERIFY(DBDownloadManager::sharedInstance().existingMovies().isEmpty());
    QCOMPARE(movie->progress(), 1.0f);

    // Listed as an ordinary local file, which plays.
    controller.waitForRescans();
    // After the rescan the path must be listed as a plain LocalFileMovie. The second qobject_cast
    // rejects an entry that is still the download subclass.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(controller.localMovies().cbegin(), controller.localMovies().cend(),
                                         [&](const auto &listed) {
                                             auto *file = qobject_cast<LocalFileMovie *>(listed.get());
                                             return file && file->path() == path &&
                                                    !qobject_cast<LocalFileDropboxDownloadMovie *>(listed.get());
                                         }),
                             10000);
    const MediaProbe::Info info = MediaProbe::probe(path);
    QVERIFY2(info.ok, qPrintable(info.error));
    QCOMPARE(info.videoStreams, 1);
}

void TestDropboxImport::pauseAndResumeGiveIdenticalBytes()
{
    // 600 KiB, which is 614400 bytes.
    const QByteArray content = patternBytes(600 * 1024);
    host_->setFile("/big.mkv", {content, 200, true, true, {}, 8192});
    const auto movie = pick(QStringLiteral("big.mkv"), host_->url(QStringLiteral("/big.mkv")));
    QVERIFY(movie);
    // Pausing between 10% and 90% ensures that some bytes were written and some remain for the
    // resume.
    QTRY_VERIFY_WITH_TIMEOUT(movie->progress() > 0.1f, 20000);
    QVERIFY(movie->progress() < 0.9f);
    movie->pauseDownload();
    QVERIFY(movie->hasResumeData());
    QVERIFY(!movie->failed());
    QCOMPARE(movie->details(), QStringLiteral("Tap to restart"));
    QCOMPARE(movie->progressMessage(), QStringLiteral("Paused"));
    QVERIFY(movie->showsProgress());
    // The request count before resuming lets the test check that resuming adds exactly one
    // request.
    const qsizetype requestsBefore = host_->requests.size();

    // A tap on the paused row resumes where it stopped.
    movie->playMovie();
    QVERIFY(!movie->hasResumeData());
    QTRY_COMPARE_WITH_TIMEOUT(notifications_->bodies.size(), 1, 30000);
    QCOMPARE(host_->requests.size(), requestsBefore + 1);
    // The resumed request asks for a byte range that does not start at zero, so the transfer
    // continues rather than restarting.
    QVERIFY(host_->requests.last().range.startsWith("bytes="));
    QVERIFY(host_->requests.last().range != "bytes=0-");
    QCOMPARE(readFile(folder_ + QStringLiteral("/big.mkv")), content);
    // Fewer than 1228800 bytes were sent in total, which rules out fetching the whole file twice.
    QVERIFY(host_->bytesSent() < content.size() * 2);
}

void TestDropboxImport::pauseWithoutRangesFails()
{
    // Differs from the previous test only in the third field, which is false here, and that makes
    // canResume false.
    host_->setFile("/plain.mp4", {patternBytes(600 * 1024), 200, false, true, {}, 8192});
    const auto movie = pick(QStringLiteral("plain.mp4"), host_->url(QStringLiteral("/plain.mp4")));
    QVERIFY(movie);
    QTRY_VERIFY_WITH_TIMEOUT(movie->progress() > 0.05f, 20000);
    QVERIFY(!movie->canResume());
    movie->pauseDownload();
    // With no resume data, a pause ends the download as failed rather than as paused.
    QVERIFY(!movie->hasResumeData());
    QVERIFY(movie->failed());
    QCOMPARE(movie->details(), QStringLiteral("Download failed. Please delete and try again"));
    QCOMPARE(movie->progressMessage(), QStringLiteral("Download failed"));
    QVERIFY(!movie->showsProgress());
    QTest::qWait(200); // proves that no notification follows
    QVERIFY(notifications_->bodies.isEmpty());
}

void TestDropboxImport::serverRefusalsFail_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("404") << 404;
    QTest::newRow("403") << 403;
    QTest::newRow("500") << 500;
}

void TestDropboxImport::serverRefusalsFail()
{
    QFETCH(int, status);
    // The server answers with an HTML body and the given status, for example 404.
    host_->setFile("/gone.mp4", {"<html>no such file, sorry</html>", status});
    const auto movie = pick(QStringLiteral("gone.mp4"), host_->url(QStringLiteral("/gone.mp4")));
    QVERIFY(movie);
    QTRY_VERIFY_WITH_TIMEOUT(movie->failed(), 20000);
    // The error text embeds the status, for example "HTTP status 404".
    QCOMPARE(movie->downloadError(), QStringLiteral("HTTP status %1").arg(status));
    QVERIFY(notifications_->bodies.isEmpty());
    // The error page never becomes the movie; placeholder and marker wait for the user's delete.
    QCOMPARE(readFile(movie->path()), QByteArray("dummmy"));
    QVERIFY(QFile::exists(movie->dbDownloadInfoPath()));
    QVERIFY(!QFile::exists(movie->partialPath()));
    // Progress stays at zero because none of the error body counts as movie data.
    QCOMPARE(movie->progress(), 0.0f);
}

void TestDropboxImport::redirectAndUnknownLengthComplete()
{
    const QByteArray content = patternBytes(200 * 1024);
    // The first entry carries no content and points at /real/film.mp4. The second entry holds the
    // bytes, with its third and fourth fields set to false.
    host_->setFile("/s/x/film.mp4", {{}, 200, true, true, "/real/film.mp4"});
    host_->setFile("/real/film.mp4", {content, 200, false, false, {}, 16384});
    const auto movie = pick(QStringLiteral("film.mp4"), host_->url(QStringLiteral("/s/x/film.mp4")));
    QVERIFY(movie);
    QList<float> fractions;
    // Polls for up to 120 s, recording every progress value seen until the download either fails
    // or posts its notice.
    QVERIFY(QTest::qWaitFor(
        [&] {
            fractions.append(movie->progress());
            return movie->failed() || !notifications_->bodies.isEmpty();
        },
        120000));
    QVERIFY(!movie->failed());
    // Every recorded fraction lies between 0 and 1, even on the path where the fourth field is
    // false.
    QVERIFY(std::all_of(fractions.cbegin(), fractions.cend(), [](float f) { return f >= 0.0f && f <= 1.0f; }));
    QCOMPARE(readFile(folder_ + QStringLiteral("/film.mp4")), content);
}

void TestDropboxImport::relaunchShowsFailedAndDeleteTidies()
{
    host_->setFile("/slow.mp4", {patternBytes(600 * 1024), 200, true, true, {}, 4096});
    auto started = pick(QStringLiteral("slow.mp4"), host_->url(QStringLiteral("/slow.mp4")));
    QVERIFY(started);
    const QString marker = started->dbDownloadInfoPath();
    const QString path = started->path();
    QTRY_VERIFY_WITH_TIMEOUT(started->progress() > 0.0f, 20000);

    // A new process knows nothing of the transfer: the scan finds the marker.
    DBDownloadManager::resetForTesting();
    started.reset();
    // A movie rebuilt from the marker alone is reported as failed, because no transfer belongs to
    // it.
    const auto revived = DBDownloadManager::sharedInstance().dbDownloadMovieWithDownloadInfo(marker);
    QVERIFY(revived);
    QCOMPARE(revived->path(), path);
    QVERIFY(revived->failed());
    QCOMPARE(revived->details(), QStringLiteral("Download failed. Please delete and try again"));
    revived->deleteMovie();
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(marker));
    // QDir::Hidden is included so hidden leftovers are counted too. Zero means the delete removed
    // both the placeholder and the marker.
    QCOMPARE(QDir(folder_).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

void TestDropboxImport::processKilledMidTransferIsFailedAfterRelaunch()
{
    const QByteArray content = patternBytes(600 * 1024);
    host_->setFile("/s/k1/Killed.mp4", {content, 200, true, true, {}, 4096});
    const QString path = folder_ + QStringLiteral("/Killed.mp4");
    const QString marker = path + QStringLiteral(".DBDownloadExtension");
    // Setting this variable makes the relaunched binary take the child branch in main, which
    // imports this link.
    qputenv(ChildLinkEnvironment, host_->url(QStringLiteral("/s/k1/Killed.mp4")).toEncoded());
    // Unsets the variable on every exit from this test, including an early return from a failed
    // QVERIFY.
    const auto unset = qScopeGuard([] { qunsetenv(ChildLinkEnvironment); });
    {
        ChildProcess child;
        QVERIFY(child.start(QCoreApplication::applicationFilePath(), {}, root_->path() + QStringLiteral("/child.log")));
        // Waits until more than 64 KiB (65536 of 614400 bytes) has been served. It then checks
        // that the marker exists and kills the child.
        QTRY_VERIFY_WITH_TIMEOUT(host_->bytesSent() > 64 * 1024, 30000);
        QVERIFY(QFile::exists(marker));
        child.kill();
        QVERIFY(child.waitFor(10s));
    }
    // Confirms the kill landed before the whole file was sent.
    QVERIFY(host_->bytesSent() < content.size());

    // This process is the application launched again: its scan finds the marker.
    auto &controller = MovieController::sharedInstance();
    // This process never started the transfer, so the only way it can find the download is the
    // forced scan reading the marker.
    controller.updateLocalMoviesForceUpdate(true);
    controller.waitForRescans();
    std::shared_ptr<LocalFileDropboxDownloadMovie> revived;
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(controller.localMovies().cbegin(), controller.localMovies().cend(),
                                         [&](const auto &listed) {
                                             // dynamic_pointer_cast yields null for ordinary
                                             // entries. When the predicate succeeds, revived holds
                                             // the matching download.
                                             revived = std::dynamic_pointer_cast<LocalFileDropboxDownloadMovie>(listed);
                                             return revived && revived->path() == path;
                                         }),
                             10000);
    QVERIFY(revived->failed());
    QCOMPARE(revived->details(), QStringLiteral("Download failed. Please delete and try again"));
    // Nothing fetches it again.
    const qsizetype requests = host_->requests.size();
    QTest::qWait(300); // proves that nothing fetches it again
    QCOMPARE(host_->requests.size(), requests);
    revived->deleteMovie();
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(QDir(folder_).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

void TestDropboxImport::nonMovieIsRefused()
{
    // The mp3 name alone is enough to refuse this import.
    host_->setFile("/song.mp3", {"ID3"});
    DBDownloadManager::handleChooserResults({{QStringLiteral("song.mp3"), host_->url(QStringLiteral("/song.mp3"))}},
                                            nullptr, false);
    // The alert is checked straight away, without polling, so the refusal is raised inside
    // handleChooserResults.
    QCOMPARE(alerts_->alertShows.size(), 1);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Is that a movie?"));
    QCOMPARE(alerts_->alertShows.first().message, QStringLiteral("Reelcast doesn't recognise that filetype"));
    QCOMPARE(alerts_->alertShows.first().buttonTitles, QStringList{QStringLiteral("Ok")});
    QVERIFY(DBDownloadManager::sharedInstance().existingMovies().isEmpty());
    // No placeholder or marker was written.
    QCOMPARE(QDir(folder_).entryList(QDir::Files | QDir::Hidden).size(), 0);
    QTest::qWait(100); // proves that nothing is fetched
    QVERIFY(host_->requests.isEmpty());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // When the variable is set, this run is the child import rather than the test run, so qExec
    // and every test slot are skipped.
    if (const QByteArray link = qgetenv(ChildLinkEnvironment); !link.isEmpty())
        return runImportChild(QUrl::fromEncoded(link));
    TestDropboxImport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_DropboxImport.moc"
