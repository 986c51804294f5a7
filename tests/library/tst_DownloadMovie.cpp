// The one-at-a-time copy: against the sample helper requiring credentials for its HLS output
// (digest answered, one copy at a time, pausing for a helper stream, a process killed mid-copy),
// and on the fake clock against a job the helper is still converting (waiting for conversion,
// giving up after five failures, a tap that starts again).
#include "fixtures/ChildProcess.h"
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DownloadManager.h"
#include "library/downloads/DownloadMovie.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/movies/RemoteMovie.h"
#include "platform/Paths.h"
#include "platform/PlistCodec.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/TempDataRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Name of the environment variable that makes main run runCopyChild instead of the test cases; the
// kill test sets it so that this same program, started again as a child process, copies alone and
// can be killed.
const char ChildEnvironment[] = "REELCAST_OLD_COPY_CHILD";

// A file that cannot be opened reads as an empty array, so a check on a missing file fails on its
// contents rather than stopping here.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Only files matching stream-*.ts, sorted by name, so the playlist, the downloader state and any
// temporary file are left out and two listings compare in the same order.
QStringList segmentsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("stream-*.ts")}, QDir::Files, QDir::Name);
}

// The job must have at least one segment, so two empty folders cannot pass; then the copy must
// hold the same segment names, byte for byte, plus an equal playlist and no leftover tempSegment.
void compareFolders(const QString &copy, const QString &job)
{
    const QStringList expected = segmentsIn(job);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(segmentsIn(copy), expected);
    for (const QString &name : expected) {
        QVERIFY2(readFile(copy + QLatin1Char('/') + name) == readFile(job + QLatin1Char('/') + name), qPrintable(name));
        // Readable by others, as any file of the movie folder.
        QVERIFY(QFile::permissions(copy + QLatin1Char('/') + name) & QFileDevice::ReadOther);
    }
    QCOMPARE(readFile(copy + QStringLiteral("/stream.m3u8")), readFile(job + QStringLiteral("/stream.m3u8")));
    QVERIFY(!QFile::exists(copy + QStringLiteral("/tempSegment")));
}

// Queues the clip (segments of one second) and waits until the helper has finished it.
std::shared_ptr<Remote> helperWithFinishedJob(SampleHelper &helper, const QString &clip, const QString &title,
                                              std::shared_ptr<Remote> remote = nullptr)
{
    // With no remote given, a saved remote for this helper is made current and its password
    // stored; the second job of a test passes the first one's remote so both jobs sit on one
    // connection.
    if (!remote) {
        remote = std::make_shared<Remote>();
        remote->setIsSavedRemote(true);
        remote->setHost(helper.baseUrl());
        remote->save();
        CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("pw"), remote->remoteId());
        CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
    }
    // The wait needs one entry more than before and every entry complete, so an earlier finished
    // job alone cannot end it.
    const qsizetype before = helper.movieEntries().size();
    auto params = std::make_shared<Params>();
    params->setSeglenString(QStringLiteral("1"));
    remote->queueVideo(clip, QStringLiteral("file"), title, params);
    // A timeout after 120 s only warns; the caller's own checks, such as movieTitled finding
    // nothing, then fail the test.
    const bool converted = QTest::qWaitFor(
        [&helper, before] {
            const QJsonArray entries = helper.movieEntries();
            bool done = entries.size() > before;
            for (const QJsonValue &entry : entries)
                done = done && entry.toObject().value(QStringLiteral("status")).toString() == QLatin1String("complete");
            return done;
        },
        120000);
    if (!converted)
        qWarning("the helper has not finished converting");
    return remote;
}

// Builds a RemoteMovie bound to the remote for each helper entry and returns the first with that
// title, or null when none matches.
std::shared_ptr<RemoteMovie> movieTitled(SampleHelper &helper, Remote &remote, const QString &title)
{
    for (const QJsonValue &entry : helper.movieEntries()) {
        auto movie = std::make_shared<RemoteMovie>(entry.toObject().toVariantMap(), &remote);
        if (movie->title() == title)
            return movie;
    }
    return nullptr;
}

// Runs in the child: creating the shared controller, then the event loop, which keeps going until
// the parent kills the process.
int runCopyChild()
{
    MovieController::sharedInstance();
    return QCoreApplication::exec();
}

} // namespace

class TestDownloadMovie : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void playlistParts_data();
    void playlistParts();
    void copiesWithDigestOneAtATimeAndPausesForStreams();
    void killedMidCopyResumesWithIdenticalBytes();
    void waitsForConversionAndGivesUpAfterFiveFailures();

private:
    // Held for the whole run and released last in cleanupTestCase, after the factories are gone.
    std::unique_ptr<TempDataRoot> root_;
    // Holds the clip under root and one jobs folder per test (jobs-auth, jobs-kill, jobs-growing),
    // so the helpers of different tests never share job files.
    QTemporaryDir folders_;
    QString clip_;
};

// Sets up what every case shares: the QSSavePasswords default before any remote stores a password,
// fresh access and library factories, a 12 s source clip, and the local movie folder the copies
// are written into.
void TestDownloadMovie::initTestCase()
{
    root_ = std::make_unique<TempDataRoot>();
    QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
    CentralAccessFactory::resetForTesting();
    LibraryFactories::install();
    QVERIFY(QDir().mkpath(folders_.path() + QStringLiteral("/root")));
    clip_ = folders_.path() + QStringLiteral("/root/clip.mp4");
    MediaMaker::ClipOptions clipOptions;
    clipOptions.seconds = 12;
    QString error;
    QVERIFY2(MediaMaker::makeClip(clip_, clipOptions, &error), qPrintable(error));
    QVERIFY(Paths::ensureDir(MovieController::localMovieFolder()));
}

void TestDownloadMovie::cleanup()
{
    // Managers are reset before the pool is drained; the posted events then deliver whatever the
    // pool's tasks handed to the main thread, so nothing reaches the next case.
    DownloadManager::resetForTesting();
    MovieController::resetForTesting();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(); // what the pool handed to the main thread
}

void TestDownloadMovie::cleanupTestCase()
{
    LibraryFactories::uninstall();
    CentralAccessFactory::resetForTesting();
    root_.reset();
}

void TestDownloadMovie::playlistParts_data()
{
    // The rows expect 2 from a playlist with an end tag and blank lines, 17 across carriage
    // returns, 0 with no segment, and 4, 3 and 5 when a zero, a non-number or a number too large
    // to use follows.
    QTest::addColumn<QString>("playlist");
    QTest::addColumn<int>("last");
    QTest::newRow("end tag and blank lines") << QStringLiteral("#EXTM3U\n#EXTINF:10,\nstream-001.ts\n#EXTINF:10,\nstream-002.ts\n#EXT-X-ENDLIST\n\n\n") << 2;
    QTest::newRow("carriage returns") << QStringLiteral("#EXTM3U\r\nstream-017.ts\r\n") << 17;
    QTest::newRow("no segment") << QStringLiteral("#EXTM3U\n#EXT-X-ENDLIST\n") << 0;
    QTest::newRow("number zero skipped") << QStringLiteral("stream-004.ts\nstream-000.ts\n") << 4;
    QTest::newRow("not a number") << QStringLiteral("stream-003.ts\nstream-abc.ts\n") << 3;
    QTest::newRow("absurd number") << QStringLiteral("stream-005.ts\nstream-99999999999.ts\n") << 5;
}

void TestDownloadMovie::playlistParts()
{
    QFETCH(QString, playlist);
    QFETCH(int, last);
    QCOMPARE(DownloadMovie::lastPartInPlaylist(playlist), last);
}

void TestDownloadMovie::copiesWithDigestOneAtATimeAndPausesForStreams()
{
    // Digest only: the helper requires credentials for its HLS files and offers no basic
    // challenge.
    SampleHelper::Options options;
    options.password = QStringLiteral("pw");
    options.rootFolder = folders_.path() + QStringLiteral("/root");
    options.jobsFolder = folders_.path() + QStringLiteral("/jobs-auth");
    options.requireAuthForHls = true;
    options.challengeBasic = false;
    SampleHelper helper(options);
    QVERIFY(helper.start());
    auto remote = helperWithFinishedJob(helper, clip_, QStringLiteral("First"));
    QCOMPARE(helper.movieEntries().size(), 1);
    helperWithFinishedJob(helper, clip_, QStringLiteral("Second"), remote);
    QCOMPARE(helper.movieEntries().size(), 2);
    const auto first = movieTitled(helper, *remote, QStringLiteral("First"));
    const auto second = movieTitled(helper, *remote, QStringLiteral("Second"));
    QVERIFY(first && second);
    // From here the log holds only the copies' requests.
    helper.clearRequestLog();

    auto &manager = DownloadManager::sharedDM();
    // Two copies are asked for at once: the first starts downloading into a folder named after its
    // title, with its downloader state file present, while the second waits as "Queued - 00:00".
    const auto copyA = manager.downloadMovie(*first);
    const auto copyB = manager.downloadMovie(*second);
    QVERIFY(copyA && copyB);
    QCOMPARE(QFileInfo(copyA->path()).fileName(), QStringLiteral("First"));
    QVERIFY(QFile::exists(copyA->path() + QStringLiteral("/downloader")));
    QCOMPARE(copyA->details(), QStringLiteral("Downloading"));
    QCOMPARE(copyB->details(), QStringLiteral("Queued - 00:00"));

    // A helper stream starts: the copy stops after its current file.
    QTRY_VERIFY_WITH_TIMEOUT(segmentsIn(copyA->path()).size() >= 2, 30000);
    // Posting the start of a stream of the first movie pauses the manager at once; the current
    // file is allowed to finish, after which lastDownload becomes null.
    NSNotificationCenterQS::postNotificationName(DownloadManager::PlaybackStartingNotification, first.get());
    QVERIFY(manager.paused());
    QVERIFY(!copyA->downloadingEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!copyA->lastDownload(), 10000);
    // Requests counted now and again 1.5 s later must be equal.
    const int heldAt = helper.requestCount(QStringLiteral("hls"));
    QTest::qWait(1500); // proves that nothing more is fetched while paused
    QCOMPARE(helper.requestCount(QStringLiteral("hls")), heldAt);
    QVERIFY(!copyA->details().startsWith(QLatin1String("Downloading")));

    // The movie list appears again.
    manager.setPaused(false);
    // Polled on every check: set if both copies are ever downloading at the same moment; the wait
    // ends once both have left the manager's list.
    bool bothAtOnce = false;
    QVERIFY(QTest::qWaitFor(
        [&] {
            bothAtOnce = bothAtOnce || (copyA->currentlyDownloading() && copyB->currentlyDownloading());
            return manager.downloads().isEmpty();
        },
        90000));
    QVERIFY(manager.downloads().isEmpty());
    QVERIFY(!bothAtOnce);
    QVERIFY(copyA->downloadFinished() && copyB->downloadFinished());
    compareFolders(copyA->path(), helper.jobFolder(first->serverId()));
    compareFolders(copyB->path(), helper.jobFolder(second->serverId()));
    QVERIFY(!QFile::exists(copyA->path() + QStringLiteral("/downloader")));

    // Every stream file was fetched with the digest, after one challenge each.
    int accepted = 0;
    for (const auto &request : helper.requestLog()) {
        if (request.command != QLatin1String("hls"))
            continue;
        QVERIFY(request.status == 200 || request.status == 401);
        QCOMPARE(request.status == 200, request.authAccepted);
        if (request.authAccepted) {
            QCOMPARE(request.authScheme, QStringLiteral("Digest"));
            ++accepted;
        }
    }
    // Accepted requests cover every segment of both copies plus at least two more, one for each
    // copy's playlist, which compareFolders has checked.
    QVERIFY(accepted >= int(segmentsIn(copyA->path()).size() + segmentsIn(copyB->path()).size()) + 2);

    // The finished copies are listed as local folders.
    auto &controller = MovieController::sharedInstance();
    controller.updateLocalMoviesForceUpdate(true);
    controller.waitForRescans();
    QTRY_VERIFY_WITH_TIMEOUT(std::count_if(controller.localMovies().cbegin(), controller.localMovies().cend(),
                                           [](const auto &movie) {
                                               return qobject_cast<LocalFolderMovie *>(movie.get()) &&
                                                      !qobject_cast<DownloadMovie *>(movie.get());
                                           }) == 2,
                             10000);
    helper.stop();
    // The copies live in the shared local movie folder, so they are removed by hand.
    for (const auto &copy : {copyA, copyB})
        QDir(copy->path()).removeRecursively();
}

void TestDownloadMovie::killedMidCopyResumesWithIdenticalBytes()
{
    SampleHelper::Options options;
    options.password = QStringLiteral("pw");
    options.rootFolder = folders_.path() + QStringLiteral("/root");
    options.jobsFolder = folders_.path() + QStringLiteral("/jobs-kill");
    SampleHelper helper(options);
    QVERIFY(helper.start());
    auto remote = helperWithFinishedJob(helper, clip_, QStringLiteral("Killed"));
    const auto movie = movieTitled(helper, *remote, QStringLiteral("Killed"));
    QVERIFY(movie);
    QString folder;
    {
        // The copy is made and dropped in this scope, so only its folder and state file are left
        // for the child to find and continue.
        const auto copy = DownloadMovie::movieWithRemoteMovie(*movie);
        QVERIFY(copy);
        folder = copy->path();
    }
    const auto removeCopy = qScopeGuard([folder] { QDir(folder).removeRecursively(); });
    // 150 ms per HLS answer keeps the child in mid-copy when three segments have arrived.
    helper.setDelay(QStringLiteral("hls"), 150ms);
    const QString program = QCoreApplication::applicationFilePath();
    const QString log = folders_.path() + QStringLiteral("/child.log");
    qputenv(ChildEnvironment, "1");
    {
        ChildProcess child;
        QVERIFY(child.start(program, {}, log));
        QTRY_VERIFY_WITH_TIMEOUT(segmentsIn(folder).size() >= 3, 60000);
        child.kill();
        QVERIFY(child.waitFor(10s));
    }
    const QString jobFolder = helper.jobFolder(movie->serverId());
    // Proves the kill hit before the copy ended; every segment already present must then match the
    // job byte for byte, so no half-written file carries a final name.
    QVERIFY2(segmentsIn(folder).size() < segmentsIn(jobFolder).size(), "the copy was over before the kill");
    for (const QString &name : segmentsIn(folder))
        QCOMPARE(readFile(folder + QLatin1Char('/') + name), readFile(jobFolder + QLatin1Char('/') + name));
    // The second child, with no delay, carries on from where the first stopped; its downloader
    // file disappearing marks the end, and it is killed because it never exits on its own.
    helper.setDelay(QStringLiteral("hls"), 0ms);
    {
        ChildProcess child;
        QVERIFY(child.start(program, {}, log));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(folder + QStringLiteral("/downloader")), 90000);
        child.kill();
        QVERIFY(child.waitFor(10s));
    }
    qunsetenv(ChildEnvironment);
    compareFolders(folder, jobFolder);
    helper.stop();
}

void TestDownloadMovie::waitsForConversionAndGivesUpAfterFiveFailures()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    // The helper's stream folder of a job still converting: two segments, no end tag.
    SampleHelper::Options options;
    options.password = QStringLiteral("pw");
    options.rootFolder = folders_.path() + QStringLiteral("/root");
    options.jobsFolder = folders_.path() + QStringLiteral("/jobs-growing");
    SampleHelper helper(options);
    QVERIFY(helper.start());
    // Written straight into the helper's jobs folder: two 3000-byte segments and a playlist
    // without an end tag, as a job still being converted looks.
    const QDir served(helper.jobsFolder() + QStringLiteral("/Growing Job"));
    QVERIFY(served.mkpath(QStringLiteral(".")));
    const QByteArray segment1(3000, 'a');
    const QByteArray segment2(3000, 'b');
    QVERIFY(writeFile(served.filePath(QStringLiteral("stream-001.ts")), segment1));
    QVERIFY(writeFile(served.filePath(QStringLiteral("stream-002.ts")), segment2));
    QVERIFY(writeFile(served.filePath(QStringLiteral("stream.m3u8")),
                      "#EXTM3U\n#EXTINF:10,\nstream-001.ts\n#EXTINF:10,\nstream-002.ts\n"));
    // The space of the job folder is escaped as %20 in the address the copy is given.
    const QString base = helper.baseUrl() + QStringLiteral("/Growing%20Job");
    const auto asked = [&helper] { return helper.requestCount(QStringLiteral("hls")); };

    const QString folder = MovieController::localMovieFolder() + QStringLiteral("/Growing");
    QVERIFY(QDir().mkpath(folder));
    const auto removeCopy = qScopeGuard([folder] { QDir(folder).removeRecursively(); });
    // The copy folder holds only an archived downloader state: this job's address, a remote id no
    // saved remote has, and a duration of 40 s.
    QVERIFY(writeFile(folder + QStringLiteral("/downloader"),
                      PlistCodec::archive(QVariantMap{{QStringLiteral("$class"), QStringLiteral("DownloadMovie")},
                                                      {QStringLiteral("baseAddress"), base},
                                                      {QStringLiteral("remoteId"), QStringLiteral("saved-none")},
                                                      {QStringLiteral("cachedDuration"), 40.0}})));
    auto &manager = DownloadManager::sharedDM();
    // A second call for the same folder returns the same object, so the manager never runs two
    // copies of one folder.
    const auto copy = manager.downloadMovieForFolder(folder);
    QVERIFY(copy);
    QCOMPARE(manager.downloadMovieForFolder(folder), copy);
    QCoreApplication::sendPostedEvents(); // the manager's start, handed to the main loop
    scheduler.advance(1000);
    // With segments 1 and 2 copied the next part is 3; "00:20" is two EXTINF entries of 10 s, and
    // 20 s of the 40 s duration gives progress 0.5.
    QTRY_COMPARE_WITH_TIMEOUT(copy->nextPart(), 3, 20000);
    QTRY_VERIFY(!copy->downloadingEnabled());
    QCOMPARE(copy->details(), QStringLiteral("Waiting for conversion - 00:20"));
    QCOMPARE(copy->progressMessage(), QStringLiteral("Downloaded - 00:20"));
    QCOMPARE(copy->progress(), 0.5f);
    QCOMPARE(copy->status(), int(Movie::StatusInProgress));
    QCOMPARE(readFile(folder + QStringLiteral("/stream-002.ts")), segment2);

    // Within the 10 s nothing is asked; then the manager's 5 s look fetches the playlist again.
    const int before = asked();
    scheduler.advance(5000);
    QTest::qWait(100); // proves that nothing is asked within the 10 s
    QCOMPARE(asked(), before);

    // The job's playlist is gone (the helper answers 404): five failures in a row, 5 s apart, end
    // in the error row.
    QVERIFY(QFile::remove(served.filePath(QStringLiteral("stream.m3u8"))));
    scheduler.advance(5000);
    scheduler.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(copy->errorCount(), 1, 20000);
    QCOMPARE(copy->details(), QStringLiteral("Downloading"));
    // Each further 5 s brings one more failure, up to five.
    for (int failures = 2; failures <= 5; ++failures) {
        scheduler.advance(5000);
        QTRY_COMPARE_WITH_TIMEOUT(copy->errorCount(), failures, 20000);
    }
    // After five failures the copy stops and asks for a tap, keeping the 00:20 it has; its status
    // stays in progress.
    QVERIFY(copy->stoppedWithErrors());
    QVERIFY(!copy->downloadingEnabled());
    QCOMPARE(copy->details(), QStringLiteral("00:20 - Error downloading, tap to re-try"));
    QCOMPARE(copy->status(), int(Movie::StatusInProgress));
    // Even 30 s later no request is made once it has given up.
    const int afterGivingUp = asked();
    scheduler.advance(30000);
    QTest::qWait(100); // proves that nothing is asked after giving up
    QCOMPARE(asked(), afterGivingUp);

    // A tap starts it again; the helper has finished meanwhile.
    QVERIFY(writeFile(served.filePath(QStringLiteral("stream.m3u8")),
                      "#EXTM3U\n#EXTINF:10,\nstream-001.ts\n#EXTINF:10,\nstream-002.ts\n#EXT-X-ENDLIST\n"));
    copy->playMovie();
    QCOMPARE(copy->errorCount(), 0);
    scheduler.advance(1000);
    QTRY_VERIFY_WITH_TIMEOUT(copy->downloadFinished(), 20000);
    QVERIFY(!QFile::exists(folder + QStringLiteral("/downloader")));
    QVERIFY(manager.downloads().isEmpty());
    QCOMPARE(readFile(folder + QStringLiteral("/stream.m3u8")), readFile(served.filePath(QStringLiteral("stream.m3u8"))));
}

int main(int argc, char **argv)
{
    // The application exists before the check because the child needs its event loop too.
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildEnvironment))
        return runCopyChild();
    TestDownloadMovie test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DownloadMovie.moc"
