/*
 * Tests the second copier against the sample helper or a local HTTP server, moving time with the
 * stores fixture's clock and scheduler and waiting for background transfers with SettledCopies. A
 * RoutingDelegate registered with DownloadManager2 records every finished transfer and hands those
 * under the copy's folder name to the copy's segment method, standing in for the controller. init
 * builds a fresh fixture, helper, remote and job folder for each case; cleanup drops the copy
 * first, drains the pool and resets the managers before the helper and folders go. Cases cover
 * name rules, the state file, when the playlist and segments are asked for, the estimate, error
 * timing, pauses, playback and helper failures.
 */
#include "fixtures/SampleHelper.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadManager2Delegate.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/controller/MovieController.h"
#include "library/movies/RemoteMovie.h"
#include "platform/Paths.h"
#include "platform/PlistCodec.h"
#include "support/RecordingAlertPresenter.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/RecordingMovieScreens.h"
#include "support/SettledCopies.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hands every finished file to the one copy under test, as the movie controller does.
class RoutingDelegate final : public DownloadManager2Delegate
{
public:
    // The copy is taken from the weak pointer and the completion recorded under the mutex, then
    // segment is called with the lock released; once the test drops its copy, later completions
    // are still recorded but go nowhere.
    void segmentCompleted(const QString &description, const URLError &error) override
    {
        std::shared_ptr<DownloadMovie2> copy;
        {
            QMutexLocker lock(&mutex);
            copy = target.lock();
            completions.append({description, error.code});
        }
        // The folder name plus a slash must start the description, so files of any other copy are
        // not passed on.
        if (copy && description.startsWith(copy->folderName() + QLatin1Char('/')))
            copy->segment(description, error);
    }
    // Nothing to do: each case drives the copy's queue itself.
    void updateAllDownloadQueues() override {}

    // Returns a copy of the list taken under the mutex, so the test can inspect it while transfers
    // keep reporting.
    QList<std::pair<QString, int>> seen()
    {
        QMutexLocker lock(&mutex);
        return completions;
    }

    QMutex mutex;
    // Weak, so the delegate never keeps a copy alive after the test has let it go.
    std::weak_ptr<DownloadMovie2> target;
    // Each entry holds the file description and the error code, 0 for success.
    QList<std::pair<QString, int>> completions;
};

// "segment n" followed by 1000 + n copies of one letter; for n = 3 that is 1003 'd' bytes, so each
// segment differs in size and contents and a swapped file fails the comparison.
QByteArray segmentBytes(int n)
{
    return QByteArray("segment ") + QByteArray::number(n) + QByteArray(1000 + n, char('a' + n % 26));
}

// playlistText(2, false, 4) gives a header with target duration 4 and media sequence 1, then
// stream-001.ts and stream-002.ts at 4.000000 s each, and no end tag; extra lines become further
// entries after the numbered ones.
QString playlistText(int segments, bool complete, int seglen, const QStringList &extraLines = {})
{
    QString text = QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:%1\n#EXT-X-MEDIA-SEQUENCE:1\n").arg(seglen);
    for (int i = 1; i <= segments; ++i)
        text += QStringLiteral("#EXTINF:%1.000000,\nstream-%2.ts\n").arg(seglen).arg(i, 3, 10, QLatin1Char('0'));
    for (const QString &line : extraLines)
        text += QStringLiteral("#EXTINF:%1.000000,\n%2\n").arg(seglen).arg(line);
    if (complete)
        text += QStringLiteral("#EXT-X-ENDLIST\n");
    return text;
}

// Truncates, so rewriting a shorter playlist leaves no tail of the old one.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDownloadMovie2 : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void folderNames_data();
    void folderNames();
    void plainFileNames_data();
    void plainFileNames();
    void creationWritesStateAndKeepsFolders();
    void firstUpdateAsksForThePlaylistAloneThenCompletes();
    void waitingForConversionThenAskingAgain();
    void fileThatArrivedSinceTheUpdateReadIsNotAskedAgain_data();
    void fileThatArrivedSinceTheUpdateReadIsNotAskedAgain();
    void playlistNotAskedAgainWithinThreeSecondsOfItsFetch();
    void updateAskedForDuringAnotherRunsWhenItEnds();
    void estimateWindow_data();
    void estimateWindow();
    void failuresWithinAMinuteAreNoError();
    void resumeAfterLongPauseClearsErrorMemory();
    void pausesAndActions();
    void playNeedsFiveParts();
    void refusedSegmentNamesAreNeverFetched();
    void completePlaylistWithoutSegmentsIsNotComplete();
    void helperErrorsLeaveNoFile_data();
    void helperErrorsLeaveNoFile();

private:
    // The copy is kept in copy_ and set as the delegate's target, so finished files reach it.
    std::shared_ptr<DownloadMovie2> makeCopy(int seglen = 4);
    // Served by the helper under /Film, the address the copy is given.
    QString jobFolder() const { return helper_->jobsFolder() + QStringLiteral("/Film"); }
    // Empty when no copy has been made.
    QString copyFolder() const { return copy_ ? copy_->path() : QString(); }
    // The targets of the helper's HLS requests in the order they arrived.
    QStringList hlsRequests() const;
    // Puts the helper's job files in place: the playlist and its first `present` segments.
    void writeHelperJob(int segments, bool complete, int seglen, const QStringList &extraLines = {});
    // Stands in for files the copy already fetched: a playlist of `segments` entries in its folder
    // and the first `present` segment files.
    void writeLocal(int segments, bool complete, int seglen, int present);

    std::unique_ptr<SyncedStoresFixture> stores_;
    std::unique_ptr<QTemporaryDir> folders_;
    std::unique_ptr<SampleHelper> helper_;
    std::shared_ptr<Remote> remote_;
    // A member, so its address stays valid for as long as DownloadManager2 holds it.
    RoutingDelegate delegate_;
    std::shared_ptr<DownloadMovie2> copy_;
};

void TestDownloadMovie2::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    CentralAccessFactory::resetForTesting();
    folders_ = std::make_unique<QTemporaryDir>();
    SampleHelper::Options options;
    options.password = QStringLiteral("pw");
    options.rootFolder = folders_->path();
    options.jobsFolder = folders_->path() + QStringLiteral("/jobs");
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());
    QVERIFY(QDir().mkpath(jobFolder()));
    // Unlike the remotes of the other tests, this one is not saved; the copy only needs its host.
    remote_ = std::make_shared<Remote>();
    remote_->setHost(helper_->baseUrl());
    QVERIFY(Paths::ensureDir(MovieController::localMovieFolder()));
    {
        QMutexLocker lock(&delegate_.mutex);
        delegate_.completions.clear();
    }
    // Set last, after completions were cleared, so nothing from an earlier case is counted.
    DownloadManager2::setDelegate(&delegate_);
}

void TestDownloadMovie2::cleanup()
{
    // Released before the pool is drained, so the delegate's weak target has expired when late
    // transfers report.
    copy_.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    // The delegate is unset before the manager reset, so nothing is handed to a delegate that
    // outlives its case.
    DownloadManager2::setDelegate(nullptr);
    DownloadManager2::resetForTesting();
    MovieController::resetForTesting();
    // Movies a rescan's queue let go of are deleted on the main thread: before the program can
    // end, should this case be the last.
    QCoreApplication::sendPostedEvents();
    remote_.reset();
    helper_.reset();
    folders_.reset();
    CentralAccessFactory::resetForTesting();
    stores_.reset();
}

std::shared_ptr<DownloadMovie2> TestDownloadMovie2::makeCopy(int seglen)
{
    // duration 100 in movieinfo becomes the copy's cachedDuration; progress is measured against
    // it, so 12 s copied gives 0.12.
    const QVariantMap params{{QStringLiteral("name"), QStringLiteral("Film")},
                             {QStringLiteral("serverid"), QStringLiteral("job7")},
                             {QStringLiteral("seglen"), QString::number(seglen)},
                             {QStringLiteral("movieinfo"), QVariantMap{{QStringLiteral("duration"), 100}}}};
    RemoteMovie movie(QVariantMap{{QStringLiteral("name"), QStringLiteral("Film")},
                                  {QStringLiteral("status"), QStringLiteral("segments-3")},
                                  {QStringLiteral("params"), params}},
                      remote_.get());
    copy_ = DownloadMovie2::movieWithRemoteMovie(movie);
    delegate_.target = copy_;
    return copy_;
}

QStringList TestDownloadMovie2::hlsRequests() const
{
    QStringList targets;
    for (const SampleHelper::LoggedRequest &request : helper_->requestLog())
        if (request.command == QLatin1String("hls"))
            targets.append(request.target);
    return targets;
}

void TestDownloadMovie2::writeHelperJob(int segments, bool complete, int seglen, const QStringList &extraLines)
{
    QVERIFY(writeFile(jobFolder() + QStringLiteral("/stream.m3u8"), playlistText(segments, complete, seglen, extraLines).toUtf8()));
    for (int i = 1; i <= segments; ++i)
        QVERIFY(writeFile(jobFolder() + QStringLiteral("/stream-%1.ts").arg(i, 3, 10, QLatin1Char('0')), segmentBytes(i)));
}

void TestDownloadMovie2::writeLocal(int segments, bool complete, int seglen, int present)
{
    QVERIFY(writeFile(copyFolder() + QStringLiteral("/stream.m3u8"), playlistText(segments, complete, seglen).toUtf8()));
    for (int i = 1; i <= present; ++i)
        QVERIFY(writeFile(copyFolder() + QStringLiteral("/stream-%1.ts").arg(i, 3, 10, QLatin1Char('0')), segmentBytes(i)));
}

void TestDownloadMovie2::folderNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "Alien 2" << "Alien 2";
    // Slashes, backslashes, control characters and NUL become '-', leading dots and blanks go, and
    // nothing left gives "Movie"; "../../etc" becomes "..-..-etc" and then "-..-etc" once its
    // leading dots are stripped.
    QTest::newRow("slash") << "AC/DC Live" << "AC-DC Live";
    QTest::newRow("backslash") << "a\\b" << "a-b";
    QTest::newRow("dot") << "." << "Movie";
    QTest::newRow("dot dot") << ".." << "Movie";
    QTest::newRow("traversal") << "../../etc" << "-..-etc";
    QTest::newRow("empty") << "" << "Movie";
    QTest::newRow("blank") << "   " << "Movie";
    QTest::newRow("hidden") << " .hidden film" << "hidden film";
    QTest::newRow("hidden behind blanks") << ". ./e," << "-e,";
    QTest::newRow("control") << "tab\there\nnow" << "tab-here-now";
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "a-b";
    QTest::newRow("dots kept inside") << "Mr. Robot 1.5" << "Mr. Robot 1.5";
}

void TestDownloadMovie2::folderNames()
{
    QFETCH(QString, title);
    QFETCH(QString, folder);
    QCOMPARE(DownloadMovie2::folderNameForTitle(title), folder);
}

void TestDownloadMovie2::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    // Plain names may contain spaces; any slash, backslash, '?', '%', "..", NUL or empty name is
    // refused.
    QTest::newRow("segment") << "stream-001.ts" << true;
    QTest::newRow("spaces") << "stream-1 a.ts" << true;
    QTest::newRow("up") << "stream-../../x.ts" << false;
    QTest::newRow("sub folder") << "stream-a/b.ts" << false;
    QTest::newRow("backslash") << "stream-a\\b.ts" << false;
    QTest::newRow("query") << "stream-1.ts?x=1" << false;
    QTest::newRow("escape") << "stream-%2e%2e" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("nul") << QStringLiteral("stream-") + QChar(0) << false;
}

void TestDownloadMovie2::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(DownloadMovie2::isPlainFileName(name), plain);
}

void TestDownloadMovie2::creationWritesStateAndKeepsFolders()
{
    // An earlier folder of the same name, not a copy in progress: kept, with its files.
    const QString taken = MovieController::localMovieFolder() + QStringLiteral("/Film");
    QVERIFY(QDir().mkpath(taken));
    QVERIFY(writeFile(taken + QStringLiteral("/keep.txt"), "mine"));

    const auto copy = makeCopy(6);
    QVERIFY(copy);
    QCOMPARE(copy->path(), taken + QStringLiteral("_1"));
    QCOMPARE(readFile(taken + QStringLiteral("/keep.txt")), QByteArray("mine"));
    QCOMPARE(copy->segmentSeconds(), 6);

    // params.txt holds the job's parameters as JSON.
    const QVariantMap params = QJsonDocument::fromJson(readFile(copy->path() + QStringLiteral("/params.txt"))).toVariant().toMap();
    QCOMPARE(params.value(QStringLiteral("serverid")).toString(), QStringLiteral("job7"));

    bool ok = false;
    // The state archive holds the base address, this remote's id and the duration taken from
    // movieinfo.
    const QVariantMap state = PlistCodec::unarchive(readFile(copy->downloaderSettingsPath()), &ok).toMap();
    QVERIFY(ok);
    QCOMPARE(state.value(QStringLiteral("baseAddress")).toString(), helper_->baseUrl() + QStringLiteral("/Film"));
    QCOMPARE(state.value(QStringLiteral("remoteId")).toString(), remote_->remoteId());
    QCOMPARE(state.value(QStringLiteral("cachedDuration")).toDouble(), 100.0);

    // Reading the state file back gives a copy with the same path, address, remote and segment
    // length; a file that is not a state archive, such as params.txt, gives none.
    const auto revived = DownloadMovie2::downloaderFromFile(copy->downloaderSettingsPath());
    QVERIFY(revived);
    QCOMPARE(revived->path(), copy->path());
    QCOMPARE(revived->baseAddress(), copy->baseAddress());
    QCOMPARE(revived->remoteId(), copy->remoteId());
    QCOMPARE(revived->segmentSeconds(), 6);
    QVERIFY(!DownloadMovie2::downloaderFromFile(copy->path() + QStringLiteral("/params.txt")));

    // A copy of that title running already: refused, nothing changes.
    RemoteMovie again(QVariantMap{{QStringLiteral("name"), QStringLiteral("Film")},
                                  {QStringLiteral("params"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Film")}}}},
                      remote_.get());
    // A state file copied into Film makes that folder a copy in progress of the same title, so a
    // new copy is refused and no third folder appears.
    QVERIFY(QFile::copy(copy->downloaderSettingsPath(), taken + QStringLiteral("/downloader2")));
    QVERIFY(!DownloadMovie2::movieWithRemoteMovie(again));
    QCOMPARE(QDir(MovieController::localMovieFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

void TestDownloadMovie2::firstUpdateAsksForThePlaylistAloneThenCompletes()
{
    writeHelperJob(3, false, 4);
    QVERIFY(makeCopy());
    copy_->showsProgress();
    // "Preparing" is shown before anything has been fetched.
    QCOMPARE(copy_->progressMessage(), QStringLiteral("Preparing"));

    // With the helper's playlist not there yet, only the playlist is asked for.
    QFile::remove(jobFolder() + QStringLiteral("/stream.m3u8"));
    copy_->restartDownload();
    // Only one completion: the failed playlist fetch, which leaves no playlist file in the copy.
    QTRY_COMPARE(delegate_.seen().size(), 1);
    QCOMPARE(hlsRequests(), QStringList{QStringLiteral("/Film/stream.m3u8")});
    QVERIFY(!QFile::exists(copyFolder() + QStringLiteral("/stream.m3u8")));

    // The playlist arrives: its segments follow at once, then the playlist again.
    writeHelperJob(3, false, 4);
    helper_->clearRequestLog();
    stores_->scheduler.advance(10000); // the error retry
    for (const QString &part : {QStringLiteral("/stream-001.ts"), QStringLiteral("/stream-002.ts"),
                                QStringLiteral("/stream-003.ts")})
        QTRY_VERIFY(delegate_.seen().contains({copy_->folderName() + part, 0}));
    QVERIFY(SettledCopies::wait());
    // Two at a time, the last one asked for may land first: its recount misses the one still on
    // its way, whose own number is then no raise. The next 1 s update counts what is there.
    stores_->scheduler.advance(1000);
    QVERIFY(SettledCopies::wait());
    // Three segments counted after the extra tick.
    QCOMPARE(copy_->downloadedPartsEstimate(), 3);
    // The playlist first, then its segments (two at a time, in either order) and the playlist again.
    const QStringList requests = hlsRequests();
    QCOMPARE(requests.first(), QStringLiteral("/Film/stream.m3u8"));
    for (const QString &part : {QStringLiteral("/Film/stream-001.ts"), QStringLiteral("/Film/stream-002.ts"),
                                QStringLiteral("/Film/stream-003.ts")})
        QCOMPARE(requests.count(part), 1);
    copy_->showsProgress();
    QCOMPARE(copy_->progressMessage(), QStringLiteral("Downloaded - 00:12")); // 3 × the job's 4 s
    // 12 s of the copy's 100 s duration.
    QCOMPARE(copy_->progress(), 0.12f);

    // The helper finishes: the copy completes, keeps nothing of its state and forgets its size.
    writeHelperJob(4, true, 4);
    // Planted so that its removal on completion can be checked.
    QVERIFY(writeFile(copyFolder() + QStringLiteral("/cachedSize"), "12"));
    // At most twenty ticks of 1 s, each followed by settling the transfers it started.
    for (int i = 0; i < 20 && !copy_->isComplete(); ++i) {
        stores_->scheduler.advance(1000);
        QVERIFY(SettledCopies::wait());
    }
    QVERIFY(copy_->isComplete());
    QTRY_VERIFY(!QFile::exists(copyFolder() + QStringLiteral("/cachedSize")));
    QVERIFY(!QFile::exists(copy_->downloaderSettingsPath()));
    for (int i = 1; i <= 4; ++i) {
        const QString name = QStringLiteral("/stream-%1.ts").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(readFile(copyFolder() + name), readFile(jobFolder() + name));
    }
    QCOMPARE(readFile(copyFolder() + QStringLiteral("/stream.m3u8")), readFile(jobFolder() + QStringLiteral("/stream.m3u8")));
}

void TestDownloadMovie2::waitingForConversionThenAskingAgain()
{
    writeHelperJob(2, false, 4);
    QVERIFY(makeCopy());
    writeLocal(2, false, 4, 2);
    // The playlist just arrived and offers nothing new: wait, ask for nothing.
    copy_->segment(copy_->folderName() + QStringLiteral("/stream.m3u8"), URLError());
    QVERIFY(SettledCopies::wait());
    QCOMPARE(copy_->downloadStatus(), int(DownloadMovie2::WaitingForConversion));
    QCOMPARE(copy_->status(), 3);
    // 00:08 is the two local segments of 4 s each.
    QCOMPARE(copy_->details(), QStringLiteral("Waiting for conversion - 00:08"));
    QVERIFY(hlsRequests().isEmpty());

    // 3 s after that fetch the playlist is asked for again.
    stores_->scheduler.advance(3000);
    QVERIFY(SettledCopies::wait());
    QTRY_VERIFY(hlsRequests().contains(QStringLiteral("/Film/stream.m3u8")));
    // Only the playlist, and no segment, is asked for.
    QCOMPARE(hlsRequests().size(), 1);
}

void TestDownloadMovie2::fileThatArrivedSinceTheUpdateReadIsNotAskedAgain_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("the playlist") << "stream.m3u8";
    QTest::newRow("a segment") << "stream-003.ts";
}

void TestDownloadMovie2::fileThatArrivedSinceTheUpdateReadIsNotAskedAgain()
{
    // An update that read the copy's folder before the file arrived asks for it only after the
    // copy has been told of it: the request finds the file no longer wanted.
    QFETCH(QString, file);
    writeHelperJob(3, false, 4);
    QVERIFY(makeCopy());
    writeLocal(3, false, 4, 3);
    // The file is already in the copy's folder when the copy is told of it.
    copy_->segment(copy_->folderName() + QLatin1Char('/') + file, URLError());
    QVERIFY(SettledCopies::wait());
    QVERIFY(hlsRequests().isEmpty());
    // Asked for after the copy knows of the file: no request may follow.
    copy_->downloadSegment(file, true);
    QVERIFY(SettledCopies::wait());
    QCOMPARE(hlsRequests(), QStringList());
}

void TestDownloadMovie2::playlistNotAskedAgainWithinThreeSecondsOfItsFetch()
{
    // A helper whose last segment is still on its way to the copy while its playlist offers
    // nothing new.
    LocalHttpServer server;
    QVERIFY(server.isListening());
    server.setReply("/Film/stream.m3u8", LocalHttpServer::Reply(200, playlistText(3, false, 4).toUtf8()));
    // Held, so the third segment's transfer never finishes and stays in flight.
    server.setReply("/Film/stream-003.ts", LocalHttpServer::Reply(200, {}, {}, LocalHttpServer::Reply::Hold));
    const auto playlistRequests = [&server] {
        return std::count_if(server.requests.cbegin(), server.requests.cend(),
                             [](const auto &request) { return request.path == "/Film/stream.m3u8"; });
    };
    QVERIFY(makeCopy());
    copy_->setBaseAddress(server.url(QStringLiteral("/Film")).toString());
    writeLocal(3, false, 4, 2);
    copy_->restartDownload();
    QTRY_COMPARE(server.held.size(), 1);
    QTRY_VERIFY(delegate_.seen().contains({copy_->folderName() + QStringLiteral("/stream.m3u8"), 0}));
    // The argument lets one transfer, the held one, remain unsettled.
    QVERIFY(SettledCopies::wait(1)); // the held transfer stays
    QCOMPARE(playlistRequests(), 1);

    // The 1 s updates within 3 s of the fetch ask for no playlist, nor for the segment again.
    for (int i = 0; i < 2; ++i) {
        stores_->scheduler.advance(1000);
        QVERIFY(SettledCopies::wait(1)); // the held transfer stays
    }
    QCOMPARE(playlistRequests(), 1);
    // Two requests so far: the playlist and the held segment.
    QCOMPARE(server.requests.size(), 2);
    QCOMPARE(copy_->downloadStatus(), int(DownloadMovie2::Downloading));

    // 3 s after the fetch, the playlist once more, and again not at once after that fetch.
    stores_->scheduler.advance(1000);
    QTRY_COMPARE(playlistRequests(), 2);
    QTRY_COMPARE(delegate_.seen().count({copy_->folderName() + QStringLiteral("/stream.m3u8"), 0}), 2);
    QVERIFY(SettledCopies::wait(1)); // the held transfer stays
    QCOMPARE(playlistRequests(), 2);
    QCOMPARE(server.held.size(), 1);
}

void TestDownloadMovie2::updateAskedForDuringAnotherRunsWhenItEnds()
{
    // A helper whose playlist fetch never ends: only queue updates ask for segments.
    LocalHttpServer server;
    QVERIFY(server.isListening());
    server.setReply("/Film/stream.m3u8", LocalHttpServer::Reply(200, {}, {}, LocalHttpServer::Reply::Hold));
    for (int i = 1; i <= 3; ++i)
        server.setReply(QStringLiteral("/Film/stream-%1.ts").arg(i, 3, 10, QLatin1Char('0')).toUtf8(),
                        LocalHttpServer::Reply(200, segmentBytes(i)));
    const auto asked = [&server](const QByteArray &path) {
        return std::count_if(server.requests.cbegin(), server.requests.cend(),
                             [&path](const auto &request) { return request.path == path; });
    };
    QVERIFY(makeCopy());
    copy_->setBaseAddress(server.url(QStringLiteral("/Film")).toString());

    // The first update stops in reading the playlist: a pipe nobody writes to yet.
    const QByteArray playlist = QFile::encodeName(copyFolder() + QStringLiteral("/stream.m3u8"));
    // Opening the fifo for reading blocks until a writer opens it, which holds the first update
    // inside its read of the playlist.
    QCOMPARE(::mkfifo(playlist.constData(), 0600), 0);
    int writer = -1;
    bool written = false;
    const auto release = qScopeGuard([&] {
        // Whatever failed, the update reading the pipe must not wait for ever.
        if (!written && writer < 0)
            writer = ::open(playlist.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        // Sets the log level back to 7 on every way out of the case.
        DownloadMovie2::setLogLevel(7);
    });
    // Raised so the log capture sees the "update queue" line of the second update.
    DownloadMovie2::setLogLevel(31);
    LogCapture log;
    copy_->updateDownloadQueue(false);
    // A writer gets in only once the update has the pipe open for reading.
    QTRY_VERIFY(writer >= 0 || (writer = ::open(playlist.constData(), O_WRONLY | O_NONBLOCK)) >= 0);

    // A second update meanwhile finds it running.
    copy_->updateDownloadQueue(false);
    QTRY_VERIFY(log.contains(QStringLiteral("update queue")));

    // The first update reads a playlist of one segment; the playlist has grown to three since.
    QVERIFY(writeFile(copyFolder() + QStringLiteral("/grown"), playlistText(3, false, 4).toUtf8()));
    QCOMPARE(std::rename(QFile::encodeName(copyFolder() + QStringLiteral("/grown")).constData(), playlist.constData()), 0);
    const QByteArray first = playlistText(1, false, 4).toUtf8();
    // One segment's playlist is written into the pipe, and closing it ends the read.
    QCOMPARE(::write(writer, first.constData(), size_t(first.size())), ssize_t(first.size()));
    ::close(writer);
    writer = -1;
    written = true;

    // The update left for later runs as the first ends, with no timer moving: every segment is
    // asked for, each once.
    QTRY_COMPARE(asked("/Film/stream-001.ts"), 1);
    QTRY_COMPARE(asked("/Film/stream-003.ts"), 1);
    QTRY_VERIFY(QFile::exists(copyFolder() + QStringLiteral("/stream-003.ts")));
    QVERIFY(SettledCopies::wait(1)); // the held transfer stays
    QCOMPARE(asked("/Film/stream-001.ts"), 1);
    QCOMPARE(asked("/Film/stream-002.ts"), 1);
    QCOMPARE(asked("/Film/stream-003.ts"), 1);
}

void TestDownloadMovie2::estimateWindow_data()
{
    // With `present` segments counted, the arrival of `file` sets the estimate: 3 present and 7
    // gives 7, from 0 both 9 gives 9 and 15 is ignored, and 3 or 0 change nothing.
    QTest::addColumn<int>("present");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("estimate");
    QTest::newRow("inside") << 3 << "stream-007.ts" << 7;
    QTest::newRow("far ahead") << 0 << "stream-015.ts" << 0;
    QTest::newRow("last of window") << 0 << "stream-009.ts" << 9;
    QTest::newRow("not above") << 3 << "stream-003.ts" << 3;
    QTest::newRow("zero") << 0 << "stream-000.ts" << 0;
}

void TestDownloadMovie2::estimateWindow()
{
    QFETCH(int, present);
    QFETCH(QString, file);
    QFETCH(int, estimate);
    QVERIFY(makeCopy());
    writeLocal(20, false, 4, present);
    // Paused, so the update only counts what is in the folder and fetches nothing.
    copy_->pauseDownload(); // nothing fetched meanwhile
    copy_->updateDownloadQueue(false);
    QVERIFY(SettledCopies::wait());
    QCOMPARE(copy_->downloadedPartsEstimate(), present);
    copy_->segment(copy_->folderName() + QLatin1Char('/') + file, URLError());
    QCOMPARE(copy_->downloadedPartsEstimate(), estimate);
}

void TestDownloadMovie2::failuresWithinAMinuteAreNoError()
{
    QVERIFY(makeCopy());
    // Failures of one file 30 s apart are no error yet: status stays 3, and a success clears the
    // first failure's time.
    const QString part = copy_->folderName() + QStringLiteral("/stream-001.ts");
    const URLError lost{URLError::NetworkConnectionLost, QStringLiteral("lost")};
    copy_->segment(part, lost);
    QVERIFY(copy_->firstError().isValid());
    stores_->clock.advance(30000);
    copy_->segment(part, lost);
    QCOMPARE(copy_->status(), 3);
    copy_->segment(part, URLError());
    QVERIFY(!copy_->firstError().isValid());

    // More than 60 s of failures without a success: the error row.
    copy_->segment(part, lost);
    // Two failures 61 s apart, with no success between, turn the copy into an error row with
    // status 5.
    stores_->clock.advance(61000);
    copy_->segment(part, lost);
    QCOMPARE(copy_->downloadStatus(), int(DownloadMovie2::DownloadError));
    QCOMPARE(copy_->status(), 5);
    // The one success counted part 1 (4 s of the job's segments).
    QCOMPARE(copy_->details(), QStringLiteral("00:04 - Error downloading, tap to re-try"));

    // A tap retries.
    RecordingMovieScreens screens;
    // Tapping the error row restarts the download and shows no player.
    copy_->playMovie();
    QCOMPARE(copy_->downloadStatus(), int(DownloadMovie2::Downloading));
    QVERIFY(screens.playerShows.isEmpty());
}

void TestDownloadMovie2::resumeAfterLongPauseClearsErrorMemory()
{
    QVERIFY(makeCopy());
    const QString part = copy_->folderName() + QStringLiteral("/stream-001.ts");
    const URLError cancelled{URLError::Cancelled, QStringLiteral("cancelled")};
    // A helper stream starts: the copy pauses, its cancelled tasks fail.
    RemoteMovie stream(QVariantMap{{QStringLiteral("name"), QStringLiteral("Other")}}, remote_.get());
    NSNotificationCenterQS::postNotificationName(DownloadMovie2::PlaybackStartingNotification, &stream);
    QCOMPARE(copy_->pauseStatus(), int(DownloadMovie2::AutoPaused));
    QCOMPARE(copy_->details(), QStringLiteral("Paused"));
    copy_->segment(part, cancelled);
    stores_->clock.advance(20 * 60 * 1000);

    NSNotificationCenterQS::postNotificationName(DownloadMovie2::RestartAutopausedNotification, nullptr);
    QCOMPARE(copy_->pauseStatus(), int(DownloadMovie2::Running));
    // The failure of 20 minutes ago is forgotten on resume, so a timeout right after it is no
    // error and status stays 3.
    copy_->segment(part, URLError{URLError::TimedOut, QStringLiteral("slow")});
    QCOMPARE(copy_->downloadStatus() == DownloadMovie2::DownloadError, false);
    QCOMPARE(copy_->status(), 3);
}

void TestDownloadMovie2::pausesAndActions()
{
    QVERIFY(makeCopy());
    // The actions of a running copy; pausing swaps only the third, pause, for restart.
    const QStringList running{QStringLiteral("QSMovieActionPlay"), QStringLiteral("QSMovieActionPlayInVLC"),
                              QStringLiteral("QSMovieActionPauseDownload"), QStringLiteral("QSMovieActionEditTags"),
                              QStringLiteral("QSMovieActionDelete"), QStringLiteral("QSMovieActionSettings"),
                              QStringLiteral("QSMovieActionInfo")};
    QCOMPARE(copy_->supportedActions(), running);
    QVERIFY(copy_->needsBackgroundProcessingTime());

    // A local movie playing leaves the copy alone.
    LocalFolderMovie local(copyFolder());
    // Only a remote stream pauses the copy, not a local movie playing.
    NSNotificationCenterQS::postNotificationName(DownloadMovie2::PlaybackStartingNotification, &local);
    QCOMPARE(copy_->pauseStatus(), int(DownloadMovie2::Running));

    copy_->pauseDownload();
    QCOMPARE(copy_->pauseStatus(), int(DownloadMovie2::UserPaused));
    // A paused copy reports status 0.
    QCOMPARE(copy_->status(), 0);
    QStringList paused = running;
    paused[2] = QStringLiteral("QSMovieActionRestartDownload");
    QCOMPARE(copy_->supportedActions(), paused);
    // The list reappearing resumes only automatic pauses.
    NSNotificationCenterQS::postNotificationName(DownloadMovie2::RestartAutopausedNotification, nullptr);
    QCOMPARE(copy_->pauseStatus(), int(DownloadMovie2::UserPaused));
    copy_->restartDownload();
    QCOMPARE(copy_->pauseStatus(), int(DownloadMovie2::Running));
}

void TestDownloadMovie2::playNeedsFiveParts()
{
    RecordingAlertPresenter alerts;
    RecordingMovieScreens screens;
    QVERIFY(makeCopy(4));
    // Four of twenty segments present: too few to play, so playMovie shows the alert and no
    // player.
    writeLocal(20, false, 4, 4);
    copy_->pauseDownload();
    copy_->updateDownloadQueue(true);
    QVERIFY(SettledCopies::wait());
    QCOMPARE(copy_->downloadedPartsEstimate(), 4);
    QCOMPARE(copy_->details(), QStringLiteral("Paused"));
    copy_->playMovie();
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows.first().title, QStringLiteral("Sorry!"));
    QCOMPARE(alerts.alertShows.first().message, QStringLiteral("This movie isn't ready yet."));
    QVERIFY(screens.playerShows.isEmpty());

    // With five segments counted playback is allowed, and a saved position past what has arrived
    // is brought back to 16 s.
    writeLocal(20, false, 4, 5);
    copy_->updateDownloadQueue(true);
    QVERIFY(SettledCopies::wait());
    QCOMPARE(copy_->downloadedPartsEstimate(), 5);
    // A place in the movie (100 s long) well past what has arrived.
    QSCloudDefaults::setDouble(60, copy_->savedPositionKey());
    QCOMPARE(copy_->savedPosition(), 16.0); // 80 % of 5 parts of the job's 4 s
    copy_->playMovie();
    QCOMPARE(screens.playerShows.size(), 1);
}

void TestDownloadMovie2::refusedSegmentNamesAreNeverFetched()
{
    // Two extra playlist entries whose names are not plain files: they must never be asked for or
    // written.
    writeHelperJob(2, true, 4, {QStringLiteral("stream-../../../escape.ts"), QStringLiteral("stream-a/b.ts")});
    QVERIFY(makeCopy());
    copy_->restartDownload();
    QTRY_VERIFY(QFile::exists(copyFolder() + QStringLiteral("/stream.m3u8")));
    for (int i = 0; i < 5; ++i) {
        stores_->scheduler.advance(1000);
        QVERIFY(SettledCopies::wait());
    }
    // The refused entries keep the copy from finishing: its state file stays and its status is 5.
    QVERIFY(!copy_->isComplete());
    QVERIFY(QFile::exists(copy_->downloaderSettingsPath()));
    QCOMPARE(copy_->status(), 5);
    for (const QString &target : hlsRequests())
        QVERIFY2(!target.contains(QLatin1String("escape")) && !target.contains(QLatin1String("a/b")), qPrintable(target));
    QVERIFY(!QFile::exists(MovieController::localMovieFolder() + QStringLiteral("/../escape.ts")));
}

void TestDownloadMovie2::completePlaylistWithoutSegmentsIsNotComplete()
{
    // An end tag with no segment at all: the copy must not call the playlist complete nor drop its
    // state.
    writeHelperJob(0, true, 4);
    QVERIFY(makeCopy());
    copy_->restartDownload();
    QTRY_VERIFY(QFile::exists(copyFolder() + QStringLiteral("/stream.m3u8")));
    for (int i = 0; i < 5; ++i) {
        stores_->scheduler.advance(1000);
        QVERIFY(SettledCopies::wait());
    }
    QVERIFY(!copy_->isComplete());
    QVERIFY(!copy_->playlistIsComplete());
    QVERIFY(QFile::exists(copy_->downloaderSettingsPath()));
}

void TestDownloadMovie2::helperErrorsLeaveNoFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Every HLS answer of the helper takes this status and body; an empty 200 counts as a failure
    // as well.
    QTest::newRow("404 with body") << 404 << QByteArray("<html>Not found</html>");
    QTest::newRow("500 with body") << 500 << QByteArray("Internal error");
    QTest::newRow("500 empty") << 500 << QByteArray();
    QTest::newRow("200 empty") << 200 << QByteArray();
}

void TestDownloadMovie2::helperErrorsLeaveNoFile()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    writeHelperJob(3, true, 4);
    QVERIFY(makeCopy());
    // The copy already holds a complete three-segment playlist and its first segment.
    writeLocal(3, true, 4, 1);
    helper_->setStatus(QStringLiteral("hls"), status, body);
    copy_->restartDownload();
    QTRY_VERIFY(delegate_.seen().size() >= 2);
    QVERIFY(SettledCopies::wait());
    // Every completion the delegate saw carries a non-zero error code.
    for (const auto &[description, code] : delegate_.seen())
        QVERIFY2(code != 0, qPrintable(description));
    // Hidden files are listed too, so a leftover temporary file would show; only the state, the
    // parameters, the first segment and the unchanged playlist remain.
    const QStringList files = QDir(copyFolder()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files, (QStringList{QStringLiteral("downloader2"), QStringLiteral("params.txt"), QStringLiteral("stream-001.ts"),
                                 QStringLiteral("stream.m3u8")}));
    QCOMPARE(readFile(copyFolder() + QStringLiteral("/stream.m3u8")), playlistText(3, true, 4).toUtf8());
    QVERIFY(copy_->firstError().isValid());
}

QTEST_GUILESS_MAIN(TestDownloadMovie2)
#include "tst_DownloadMovie2.moc"
