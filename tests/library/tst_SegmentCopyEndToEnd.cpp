// Offline copies against the real sample helper on loopback: ffmpeg transcodes while the copy
// runs, the background download manager fetches, the movie controller routes and rescans, the
// on-device server plays the result. A second process runs a copy that is killed and restarted.
#include "fixtures/ChildProcess.h"
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/controller/LibraryFactories.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/server/LocalServerControl.h"
#include "library/controller/MovieController.h"
#include "library/movies/RemoteMovie.h"
#include "platform/Paths.h"
#include "support/TempDataRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QScopeGuard>
#include <QTimer>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const char ChildEnvironment[] = "REELCAST_COPY_CHILD";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList segmentsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("stream-*.ts")}, QDir::Files, QDir::Name);
}

struct Fetched
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

Fetched fetch(const QUrl &url)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    Fetched result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.body = reply->readAll();
    delete reply;
    return result;
}

// The helper movie of the job, as the helper lists it; a remote that sends nothing of its own.
std::shared_ptr<RemoteMovie> movieOfJob(SampleHelper &helper, Remote &remote)
{
    for (const QJsonValue &entry : helper.movieEntries()) {
        const QVariantMap map = entry.toObject().toVariantMap();
        if (map.value(QStringLiteral("status")).toString() != QLatin1String("queued"))
            return std::make_shared<RemoteMovie>(map, &remote);
    }
    return nullptr;
}

QString jobStatus(SampleHelper &helper)
{
    const QJsonArray entries = helper.movieEntries();
    return entries.isEmpty() ? QString() : entries.first().toObject().value(QStringLiteral("status")).toString();
}

// Queues the clip through the helper's create2 command, with segments of seglen seconds. The
// remote that queued it is gone afterwards, so that only the copy's connections are counted.
bool queueJob(SampleHelper &helper, const QString &clip, int seglen)
{
    auto remote = std::make_shared<Remote>();
    remote->setIsSavedRemote(true);
    remote->setHost(helper.baseUrl());
    CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("pw"), remote->remoteId());
    auto params = std::make_shared<Params>();
    params->setSeglenString(QString::number(seglen));
    remote->queueVideo(clip, QStringLiteral("file"), QStringLiteral("Clip & Co"), params);
    if (!QTest::qWaitFor([&remote] { return remote->operations().isEmpty(); }, 20000))
        qWarning("the request to queue the clip has not ended");
    remote.reset();
    // Its kept-open connection ends at the latest when the helper's keep-alive of 5 s runs out.
    return QTest::qWaitFor([&helper] { return helper.openConnections() == 0; }, 20000)
        && helper.movieEntries().size() == 1;
}

// At most two connections to the helper at once, by the helper's own gauge.
void checkConnectionGauge(SampleHelper &helper)
{
    const int connections = helper.maxSimultaneousConnections();
    QVERIFY(connections >= 1);
    QVERIFY2(connections <= 2, qPrintable(QString::number(connections)));
}

// The child process: the application's library alone, reviving and running the copies it finds.
int runCopyChild()
{
    MovieController::sharedInstance();
    return QCoreApplication::exec();
}

} // namespace

class TestSegmentCopyEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void killedMidCopyResumesWithIdenticalBytes();
    void copyWhileTranscodingCompletesAndPlays();

private:
    std::unique_ptr<TempDataRoot> root_;
    QTemporaryDir folders_;
    QString clip_;
};

void TestSegmentCopyEndToEnd::initTestCase()
{
    root_ = std::make_unique<TempDataRoot>();
    QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
    CentralAccessFactory::resetForTesting();
    LibraryFactories::install();
    QVERIFY(QDir().mkpath(folders_.path() + QStringLiteral("/root")));
    clip_ = folders_.path() + QStringLiteral("/root/clip.mp4");
    MediaMaker::ClipOptions clipOptions;
    clipOptions.seconds = 24;
    clipOptions.width = 320;
    clipOptions.height = 180;
    clipOptions.fps = 25;
    clipOptions.audioLanguages = {QStringLiteral("en")};
    QString error;
    QVERIFY2(MediaMaker::makeClip(clip_, clipOptions, &error), qPrintable(error));
    QVERIFY(Paths::ensureDir(MovieController::localMovieFolder()));
}

void TestSegmentCopyEndToEnd::cleanupTestCase()
{
    LocalServerControl::stopServer();
    DownloadManager2::resetForTesting();
    MovieController::resetForTesting();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(); // movies last held off the main thread are deleted there
    LibraryFactories::uninstall();
    CentralAccessFactory::resetForTesting();
    root_.reset();
}

void TestSegmentCopyEndToEnd::killedMidCopyResumesWithIdenticalBytes()
{
    SampleHelper::Options options;
    options.password = QStringLiteral("pw");
    options.rootFolder = folders_.path() + QStringLiteral("/root");
    options.jobsFolder = folders_.path() + QStringLiteral("/jobs-kill");
    SampleHelper helper(options);
    QVERIFY(helper.start());
    QVERIFY(queueJob(helper, helper.rootFolder() + QStringLiteral("/clip.mp4"), 1));
    QTRY_COMPARE_WITH_TIMEOUT(jobStatus(helper), QStringLiteral("complete"), 90000);
    Remote remote;
    remote.setHost(helper.baseUrl());
    const auto movie = movieOfJob(helper, remote);
    QVERIFY(movie);
    const QString jobFolder = helper.jobFolder(movie->serverId());
    const QStringList expected = segmentsIn(jobFolder);
    QVERIFY(expected.size() >= 20);

    // The copy folder is made here; the child process revives it from its state file.
    QString folder;
    {
        const auto copy = DownloadMovie2::movieWithRemoteMovie(*movie);
        QVERIFY(copy);
        folder = copy->path();
    }
    const auto removeCopy = qScopeGuard([folder] { QDir(folder).removeRecursively(); });
    helper.resetConnectionGauge();
    // Slow files, so that the kill lands in the middle.
    helper.setDelay(QStringLiteral("hls"), 150ms);
    const QString program = QCoreApplication::applicationFilePath();
    const QString log = folders_.path() + QStringLiteral("/child.log");
    qputenv(ChildEnvironment, "1");
    {
        ChildProcess child;
        QVERIFY(child.start(program, {}, log));
        QTRY_VERIFY_WITH_TIMEOUT(segmentsIn(folder).size() >= 4, 60000);
        child.kill();
        QVERIFY(child.waitFor(10s));
    }
    checkConnectionGauge(helper);
    const int before = int(segmentsIn(folder).size());
    QVERIFY2(before < expected.size(), "the copy was over before the kill");
    // Whatever the kill interrupted, every file in place is whole.
    for (const QString &name : segmentsIn(folder))
        QCOMPARE(readFile(folder + QLatin1Char('/') + name), readFile(jobFolder + QLatin1Char('/') + name));

    helper.setDelay(QStringLiteral("hls"), 0ms);
    // The killed process's connections end on the helper's side once their delayed replies fail.
    QTRY_COMPARE_WITH_TIMEOUT(helper.openConnections(), 0, 20000);
    helper.resetConnectionGauge();
    {
        ChildProcess child;
        QVERIFY(child.start(program, {}, log));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(folder + QStringLiteral("/downloader2")), 90000);
        child.kill();
        QVERIFY(child.waitFor(10s));
    }
    qunsetenv(ChildEnvironment);
    QCOMPARE(segmentsIn(folder), expected);
    for (const QString &name : expected)
        QCOMPARE(readFile(folder + QLatin1Char('/') + name), readFile(jobFolder + QLatin1Char('/') + name));
    QCOMPARE(readFile(folder + QStringLiteral("/stream.m3u8")), readFile(jobFolder + QStringLiteral("/stream.m3u8")));
    checkConnectionGauge(helper);
    // Nothing half-written is left behind.
    QVERIFY(QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden).isEmpty());
    helper.stop();
}

void TestSegmentCopyEndToEnd::copyWhileTranscodingCompletesAndPlays()
{
    SampleHelper::Options options;
    options.password = QStringLiteral("pw");
    options.rootFolder = folders_.path() + QStringLiteral("/root");
    options.jobsFolder = folders_.path() + QStringLiteral("/jobs-grow");
    options.transcodeSpeed = 1.5; // about 16 s for the clip
    SampleHelper helper(options);
    QVERIFY(helper.start());
    QVERIFY(queueJob(helper, helper.rootFolder() + QStringLiteral("/clip.mp4"), 2));
    QTRY_VERIFY_WITH_TIMEOUT(jobStatus(helper).startsWith(QLatin1String("segments-")) &&
                                 jobStatus(helper) != QLatin1String("segments-0"),
                             60000);
    Remote remote;
    remote.setHost(helper.baseUrl());
    const auto movie = movieOfJob(helper, remote);
    QVERIFY(movie);
    const QString jobFolder = helper.jobFolder(movie->serverId());
    helper.resetConnectionGauge();

    MovieController &controller = MovieController::sharedInstance();
    controller.downloadMovie(movie);
    const QString folder = MovieController::localMovieFolder() + QStringLiteral("/Clip & Co");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + QStringLiteral("/downloader2")), 10000);

    // The copy grows while the helper is still transcoding.
    bool grewWhileTranscoding = false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000 && QFile::exists(folder + QStringLiteral("/downloader2"))) {
        const QString status = jobStatus(helper);
        if (status != QLatin1String("complete") && !segmentsIn(folder).isEmpty())
            grewWhileTranscoding = true;
        QTest::qWait(100); // the next look at the copy while the helper transcodes
    }
    QVERIFY(grewWhileTranscoding);
    QVERIFY(!QFile::exists(folder + QStringLiteral("/downloader2")));
    QCOMPARE(jobStatus(helper), QStringLiteral("complete"));

    // The rescan lists it as a finished local copy.
    auto finished = [&]() -> std::shared_ptr<LocalFolderMovie> {
        for (const auto &listed : controller.localMovies()) {
            const auto local = std::dynamic_pointer_cast<LocalFolderMovie>(listed);
            if (local && local->path() == folder && !std::dynamic_pointer_cast<DownloadMovie2>(listed))
                return local;
        }
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(finished() != nullptr, 10000);

    const QStringList expected = segmentsIn(jobFolder);
    QVERIFY(expected.size() >= 10);
    QCOMPARE(segmentsIn(folder), expected);
    for (const QString &name : expected)
        QCOMPARE(readFile(folder + QLatin1Char('/') + name), readFile(jobFolder + QLatin1Char('/') + name));
    QCOMPARE(readFile(folder + QStringLiteral("/stream.m3u8")), readFile(jobFolder + QStringLiteral("/stream.m3u8")));
    checkConnectionGauge(helper);

    // It plays through the on-device server: the rewritten playlist, then every segment it names.
    QVERIFY(LocalServerControl::startServer());
    const Fetched playlist = fetch(LocalServerControl::urlForLocalFile(QStringLiteral("Clip & Co/stream.m3u8")));
    QCOMPARE(playlist.status, 200);
    QCOMPARE(playlist.contentType, QByteArray("application/vnd.apple.mpegurl"));
    QVERIFY(playlist.body.contains("#EXT-X-ENDLIST"));
    QStringList named;
    for (const QByteArray &line : playlist.body.split('\n'))
        if (line.startsWith("stream-"))
            named.append(QString::fromUtf8(line.trimmed()));
    QCOMPARE(named, expected);
    for (const QString &name : named) {
        const Fetched part = fetch(LocalServerControl::urlForLocalFile(QStringLiteral("Clip & Co/") + name));
        QCOMPARE(part.status, 200);
        QCOMPARE(part.body, readFile(jobFolder + QLatin1Char('/') + name));
    }
    helper.stop();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildEnvironment))
        return runCopyChild();
    TestSegmentCopyEndToEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SegmentCopyEndToEnd.moc"
