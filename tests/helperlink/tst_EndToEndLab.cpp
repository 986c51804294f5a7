// The whole road against a real helper: the sample helper program runs on side A of the mDNS lab
// (tests/lab) and is announced there with avahi-publish; this test runs on side B, finds it,
// logs in, queues a real clip, follows the conversion and checks that the stream plays.
// Started through tests/lab/run-in-lab.sh.
#include "fixtures/MediaMaker.h"
#include "fixtures/MediaProbe.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/BonjourService.h"
#include "helperlink/BonjourServiceFinder.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/SettingsStore.h"
#include "support/MdnsLab.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString ServiceType = QString("_%1._tcp.").arg("qs-reelcast");
const QString HelperName = QStringLiteral("Lab End To End");
const QString HelperPort = QStringLiteral("54341");
const QString Password = QStringLiteral("lab-s3cret");
constexpr int ClipSeconds = 60;
// The helper converts at this multiple of real time, so the list is seen while the stream grows.
const QString ConvertSpeed = QStringLiteral("5");
constexpr int SegmentSeconds = 10;
constexpr int WantedSeconds = 20;

// Seconds converted as the job's list entry tells them; -1 when it failed.
int secondsConverted(const RemoteMovieItem &movie, bool *complete)
{
    const QString status = movie.entry().value(QStringLiteral("status")).toString();
    *complete = status == QLatin1String("complete");
    if (*complete)
        return ClipSeconds;
    if (status == QLatin1String("not processed"))
        return -1;
    static const QRegularExpression segments(QStringLiteral("^segments-(\\d+)$"));
    const QRegularExpressionMatch match = segments.match(status);
    return match.hasMatch() ? match.captured(1).toInt() * SegmentSeconds : 0;
}

QByteArray fetch(QNetworkAccessManager &manager, const QUrl &url, QNetworkReply::NetworkError *error)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, 15000))
        reply->abort();
    *error = reply->error();
    return reply->readAll();
}

} // namespace

class TestEndToEndLab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void foundHelperConvertsAQueuedClipIntoAPlayableStream();

private:
    // Waits until the remote's requests are done and their notifications delivered.
    bool settle(Remote &remote);

    MdnsLab lab_;
    QString addressA_;
    std::unique_ptr<QTemporaryDir> folders_;
    QString clipPath_;
    // A data root of its own; time is real here (discovery and requests run on the real scheduler).
    std::unique_ptr<TempDataRoot> dataRoot_;
    std::unique_ptr<QProcess> helper_;
    std::unique_ptr<QProcess> publisher_;
    std::unique_ptr<BonjourServiceFinder> finder_;
    std::shared_ptr<Remote> remote_;
};

void TestEndToEndLab::initTestCase()
{
    const QString unavailable = lab_.unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    addressA_ = qEnvironmentVariable("REELCAST_LAB_ADDR_A");
    QVERIFY(!addressA_.isEmpty());
    QVERIFY2(QFileInfo(REELCAST_SAMPLE_HELPER).isExecutable(), REELCAST_SAMPLE_HELPER);

    dataRoot_ = std::make_unique<TempDataRoot>();
    QSCloudDefaults::addDefault(true, QStringLiteral("QSShowRecents"));
    QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
    CentralAccessFactory::resetForTesting();

    // The helper on side A reads the same file system: its folders are ours.
    folders_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folders_->isValid());
    const QDir folders(folders_->path());
    QVERIFY(folders.mkpath(QStringLiteral("root/Films")) && folders.mkpath(QStringLiteral("jobs")));
    clipPath_ = folders.filePath(QStringLiteral("root/Films/lab clip.mkv"));
    MediaMaker::ClipOptions clipOptions;
    clipOptions.seconds = ClipSeconds;
    clipOptions.audioLanguages = {QStringLiteral("eng")};
    QString error;
    QVERIFY2(MediaMaker::makeClip(clipPath_, clipOptions, &error), qPrintable(error));

    helper_ = lab_.startOnSideA({REELCAST_SAMPLE_HELPER, "--listen", addressA_, "--port", HelperPort, "--password",
                                 Password, "--root", folders.filePath("root"), "--jobs", folders.filePath("jobs"),
                                 "--speed", ConvertSpeed},
                                "listening");
    QVERIFY(helper_);
    publisher_ = lab_.startOnSideA({"avahi-publish", "-s", HelperName, ServiceType.chopped(1), HelperPort,
                                    "http=" + HelperPort, "version=4", "helperVersion=1.0 (sample)", "platform=Linux",
                                    "publicMode=0"},
                                   "Established");
    QVERIFY(publisher_);
}

void TestEndToEndLab::cleanupTestCase()
{
    if (remote_)
        settle(*remote_);
    remote_.reset();
    finder_.reset();
    MdnsLab::stop(publisher_);
    // The helper ends its conversion (ffmpeg) as it stops.
    MdnsLab::stop(helper_);
    CentralAccessFactory::resetForTesting();
    QSCloudDefaults::resetForTesting();
    CloudKeyValueStore::resetDefaultForTesting();
    SettingsStore::resetSharedForTesting();
    dataRoot_.reset();
    folders_.reset();
}

bool TestEndToEndLab::settle(Remote &remote)
{
    if (!QTest::qWaitFor([&remote] { return remote.operations().isEmpty(); }, 15000))
        return false;
    remote.waitForRecents();
    // Delivers what the finished requests and the recents posted to the main thread.
    QCoreApplication::sendPostedEvents();
    remote.waitForRecents();
    QCoreApplication::processEvents();
    return remote.operations().isEmpty();
}

void TestEndToEndLab::foundHelperConvertsAQueuedClipIntoAPlayableStream()
{
    // Found and resolved on side B through its own avahi daemon.
    finder_ = std::make_unique<BonjourServiceFinder>();
    finder_->setResolveServices(true);
    QVERIFY2(finder_->searchForServicesOfType(ServiceType, "local"), qPrintable(finder_->error()));
    QTRY_VERIFY_WITH_TIMEOUT(finder_->serviceByName(HelperName), 20000);
    const std::shared_ptr<BonjourService> service = finder_->serviceByName(HelperName);
    QTRY_COMPARE_WITH_TIMEOUT(service->status(), int(BonjourService::StatusResolved), 15000);
    // A has two addresses and the helper answers on the first only: the probe picks it.
    service->testAllAddressesWithUrl("http://%@:" + service->txtRecordStringForKey("http") + "/t",
                                     Remote::ProbeResponse);
    QTRY_COMPARE_WITH_TIMEOUT(service->confirmedIp(), addressA_, 15000);

    remote_ = std::make_shared<Remote>();
    remote_->setService(service.get());
    QCOMPARE(remote_->name(), HelperName);
    QCOMPARE(remote_->version(), 4);
    const QString base = remote_->host();
    QCOMPARE(base, "http://" + addressA_ + ":" + HelperPort);

    // Without a password the helper turns us away; with the right one we are in.
    remote_->checkPassword();
    QVERIFY(settle(*remote_));
    QVERIFY(remote_->isConnected());
    QVERIFY(!remote_->authed());
    remote_->setPassword(Password);
    QVERIFY(settle(*remote_));
    QVERIFY(remote_->isConnected());
    QVERIFY(remote_->authed());

    const QString clientId = remote_->queueVideo(clipPath_, QStringLiteral("file"), QStringLiteral("Lab clip"));
    QCOMPARE(clientId.size(), 8);
    QVERIFY(settle(*remote_));

    // The movie list, polled as the app does, until 20 s are converted.
    std::shared_ptr<RemoteMovieItem> movie;
    int seconds = 0;
    bool complete = false;
    QElapsedTimer polling;
    polling.start();
    while (seconds < WantedSeconds && seconds >= 0 && polling.elapsed() < 60000) {
        remote_->updateMovieList();
        QVERIFY(settle(*remote_));
        movie = remote_->movieWithClientId(clientId);
        if (movie)
            seconds = secondsConverted(*movie, &complete);
        if (seconds < WantedSeconds)
            QTest::qWait(1000); // the next poll of the movie list, as the application polls
    }
    QVERIFY2(movie, "the queued job never appeared in the movie list");
    QVERIFY2(seconds >= WantedSeconds,
             qPrintable("converted: " + movie->entry().value(QStringLiteral("status")).toString()));
    qInfo("job %s after %lld ms", qPrintable(movie->entry().value(QStringLiteral("status")).toString()),
          qint64(polling.elapsed()));
    QVERIFY(remote_->isConnected());
    QCOMPARE(remote_->failedConnections(), 0);
    QCOMPARE(movie->title(), QStringLiteral("Lab clip"));
    QCOMPARE(movie->status(), complete ? 4 : 3);

    // The stream address of the job's folder answers a playlist covering what was converted.
    const QString folder = movie->entry().value(QStringLiteral("name")).toString();
    QVERIFY(!folder.isEmpty());
    const QUrl playlistUrl(base + "/" + QString::fromLatin1(QUrl::toPercentEncoding(folder)) + "/stream.m3u8");
    QNetworkAccessManager manager;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    const QByteArray playlist = fetch(manager, playlistUrl, &error);
    QCOMPARE(error, QNetworkReply::NoError);
    QVERIFY2(playlist.startsWith("#EXTM3U"), playlist.constData());
    double listed = 0;
    QString firstSegment;
    bool afterInfo = false;
    for (const QByteArray &rawLine : playlist.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith("#EXTINF:")) {
            listed += line.mid(8).split(',').first().toDouble();
            afterInfo = true;
        } else if (afterInfo && !line.isEmpty() && !line.startsWith('#')) {
            if (firstSegment.isEmpty())
                firstSegment = QString::fromUtf8(line);
            afterInfo = false;
        }
    }
    QVERIFY2(listed >= WantedSeconds - 1, playlist.constData());
    QVERIFY(!firstSegment.isEmpty());

    // Its first segment is a real transport stream.
    const QUrl segmentUrl = playlistUrl.resolved(QUrl(firstSegment));
    const QByteArray segment = fetch(manager, segmentUrl, &error);
    QCOMPARE(error, QNetworkReply::NoError);
    QVERIFY(segment.size() >= 188);
    QCOMPARE(segment.at(0), char(0x47));

    // And a player reads picture and sound from the address.
    const MediaProbe::Info stream = MediaProbe::probe(playlistUrl.toString(), 20s);
    QVERIFY2(stream.ok, qPrintable(stream.error));
    QCOMPARE(stream.videoStreams, 1);
    QCOMPARE(stream.audio.size(), qsizetype(1));
    const MediaProbe::Info first = MediaProbe::probe(segmentUrl.toString(), 20s);
    QVERIFY2(first.ok, qPrintable(first.error));
    QCOMPARE(first.videoStreams, 1);
    QVERIFY(first.duration > SegmentSeconds / 2);
}

QTEST_GUILESS_MAIN(TestEndToEndLab)
#include "tst_EndToEndLab.moc"
