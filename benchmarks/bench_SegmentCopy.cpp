// An offline copy's transfer span on loopback — from its first segment request to its last segment
// placed — for 100 MiB of 4 s segments (25 × 4 MiB) of a job the sample helper has already
// finished, beside one curl process fetching the same files over one kept-alive connection.
// The copy runs as in the application: the movie controller starts it, the library's scan
// revives it, the download manager fetches (two connections at most) and places every file.
// Run: ./bench_SegmentCopy (Release build, nothing else busy).
#include "fixtures/ChildProcess.h"
#include "fixtures/SampleHelper.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadManager2Delegate.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/movies/RemoteMovie.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int Segments = 25;
constexpr qsizetype SegmentBytes = 4 * 1024 * 1024;
const QString JobName = QStringLiteral("Bench Job");

using SteadyClock = std::chrono::steady_clock;

// Times the copy's files as they are placed, then hands them on to the movie controller.
class TimingDelegate final : public DownloadManager2Delegate
{
public:
    void segmentCompleted(const QString &description, const URLError &error) override
    {
        const auto now = SteadyClock::now();
        if (description.endsWith(QLatin1String("/stream.m3u8")))
            playlistPlaced = now;
        else if (!error.isError() && description.contains(QLatin1String("/stream-")) && ++segmentsPlaced == Segments)
            lastSegmentPlaced = now;
        if (error.isError())
            ++failures;
        MovieController::sharedInstance().segmentCompleted(description, error);
    }
    void updateAllDownloadQueues() override { MovieController::sharedInstance().updateAllDownloadQueues(); }

    void reset()
    {
        segmentsPlaced = 0;
        failures = 0;
    }

    std::atomic<int> segmentsPlaced{0};
    std::atomic<int> failures{0};
    SteadyClock::time_point playlistPlaced;
    SteadyClock::time_point lastSegmentPlaced;
};

struct Lab
{
    Lab()
    {
        qputenv("REELCAST_DATA_DIR", data.path().toUtf8());
        qputenv("REELCAST_CLOUD_DIR", (data.path() + QStringLiteral("/Cloud")).toUtf8());
        SampleHelper::Options options;
        options.password = QStringLiteral("pw");
        options.rootFolder = folders.path();
        options.jobsFolder = folders.path() + QStringLiteral("/jobs");
        helper = std::make_unique<SampleHelper>(options);
        if (!helper->start())
            qFatal("the sample helper did not start");
        // A finished job: its playlist ends, and every segment is there.
        const QString job = helper->jobsFolder() + QLatin1Char('/') + JobName;
        QDir().mkpath(job);
        QString playlist = QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXT-X-MEDIA-SEQUENCE:1\n");
        QByteArray bytes(SegmentBytes, Qt::Uninitialized);
        for (int i = 1; i <= Segments; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            const QString name = QStringLiteral("stream-%1.ts").arg(i, 3, 10, QLatin1Char('0'));
            QFile file(job + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write the job");
            playlist += QStringLiteral("#EXTINF:4.000000,\n") + name + QLatin1Char('\n');
            segmentUrls << helper->baseUrl() + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(JobName)) +
                               QLatin1Char('/') + name;
        }
        playlist += QStringLiteral("#EXT-X-ENDLIST\n");
        QFile file(job + QStringLiteral("/stream.m3u8"));
        if (!file.open(QIODevice::WriteOnly) || file.write(playlist.toUtf8()) < 0)
            qFatal("cannot write the playlist");
        file.close();
        const QJsonObject params{{QStringLiteral("name"), QStringLiteral("Bench")},
                                 {QStringLiteral("serverid"), QStringLiteral("bench1")},
                                 {QStringLiteral("seglen"), QStringLiteral("4")},
                                 {QStringLiteral("movieinfo"), QJsonObject{{QStringLiteral("duration"), 100}}}};
        helper->addMovieEntry(QJsonObject{{QStringLiteral("name"), JobName},
                                          {QStringLiteral("status"), QStringLiteral("complete")},
                                          {QStringLiteral("params"), params}});
        remote = std::make_shared<Remote>();
        remote->setHost(helper->baseUrl());
        movie = std::make_shared<RemoteMovie>(helper->movieEntries().first().toObject().toVariantMap(), remote.get());
        LibraryFactories::install();
        Paths::ensureDir(MovieController::localMovieFolder());
        MovieController::sharedInstance();
        DownloadManager2::setDelegate(&delegate);
    }

    QTemporaryDir data;
    QTemporaryDir folders;
    std::unique_ptr<SampleHelper> helper;
    std::shared_ptr<Remote> remote;
    std::shared_ptr<RemoteMovie> movie;
    QStringList segmentUrls;
    TimingDelegate delegate;
};

Lab &lab()
{
    static Lab *instance = new Lab;
    return *instance;
}

// Lets the event loop run for about ms milliseconds.
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double bestCopySeconds = 0;
double bestCurlSeconds = 0;

void keepBest(double &best, double seconds)
{
    if (best == 0 || seconds < best)
        best = seconds;
}

void BM_SegmentCopy(benchmark::State &state)
{
    Lab &l = lab();
    const QString folder =
        MovieController::localMovieFolder() + QLatin1Char('/') + DownloadMovie2::folderNameForTitle(l.movie->title());
    for (auto _ : state) {
        QDir(folder).removeRecursively();
        l.delegate.reset();
        MovieController::sharedInstance().downloadMovie(l.movie);
        QElapsedTimer timer;
        timer.start();
        while ((QFile::exists(folder + QStringLiteral("/downloader2")) || l.delegate.segmentsPlaced < Segments) &&
               timer.elapsed() < 20000)
            waitMs(2);
        if (l.delegate.segmentsPlaced < Segments || l.delegate.failures > 0) {
            const std::string why = "the copy did not finish: " + std::to_string(l.delegate.segmentsPlaced.load()) +
                                    " segments placed, " + std::to_string(l.delegate.failures.load()) + " failures, helper requests " + std::to_string(l.helper->requestCount(QStringLiteral("hls"))) + ", folder " + (QFile::exists(folder + QStringLiteral("/downloader2")) ? "copying" : "done") + ", listed copies " + std::to_string(MovieController::sharedInstance().download2MovieList().size());
            state.SkipWithError(why.c_str());
            return;
        }
        const double seconds =
            std::chrono::duration<double>(l.delegate.lastSegmentPlaced - l.delegate.playlistPlaced).count();
        keepBest(bestCopySeconds, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["MB/s"] = benchmark::Counter(double(Segments) * SegmentBytes / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["helper connections"] = l.helper->maxSimultaneousConnections();
}

void BM_CurlKeepAlive(benchmark::State &state)
{
    Lab &l = lab();
    QTemporaryDir out;
    QStringList arguments{QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--http1.1")};
    for (int i = 0; i < l.segmentUrls.size(); ++i)
        arguments << QStringLiteral("-o") << out.path() + QStringLiteral("/%1.ts").arg(i) << l.segmentUrls.at(i);
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const ChildProcess::Result result = ChildProcess::run(QStringLiteral("curl"), arguments, std::chrono::minutes(2));
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        if (!result.started || result.exitCode != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        keepBest(bestCurlSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["MB/s"] = benchmark::Counter(double(Segments) * SegmentBytes / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SegmentCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CurlKeepAlive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bestCopySeconds > 0 && bestCurlSeconds > 0)
        std::printf("best copy %.3f s, best curl %.3f s: copy / curl = %.2f\n", bestCopySeconds, bestCurlSeconds,
                    bestCopySeconds / bestCurlSeconds);
    return 0;
}
