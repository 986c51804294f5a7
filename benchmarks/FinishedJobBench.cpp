/*
 * Measures how fast a finished job's segments come from the sample helper. A shared Lab, made on
 * first use through BenchRun::shared, starts the helper and writes a job of random segments with a
 * closed playlist. It then builds a Remote and a RemoteMovie from the helper's entry and starts
 * the movie library. curlKeepAlive times one curl process fetching every segment URL. keepBestCopy
 * lets the copy measurement record its best time, and run prints the ratio of the two best times
 * once both have one.
 */
#include "FinishedJobBench.h"

#include "BenchRun.h"
#include "fixtures/ChildProcess.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace FinishedJobBench {

namespace {

const QString JobName = QStringLiteral("Bench Job");
// Zero means no time recorded yet, which keepBest treats as empty.
double bestCopySeconds = 0;
double bestCurlSeconds = 0;

void keepBest(double &best, double seconds)
{
    // For example: with best at 0 and a run of 1.2 s, best becomes 1.2; a later run of 1.5 s
    // leaves it at 1.2.
    if (best == 0 || seconds < best)
        best = seconds;
}

} // namespace

Lab::Lab()
{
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
    // One buffer for all segments, refilled with random data for each; fillRange counts 32-bit
    // words, hence the size divided by 4.
    QByteArray bytes(SegmentBytes, Qt::Uninitialized);
    for (int i = 1; i <= Segments; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        // Zero-padded to three digits: segment 7 becomes stream-007.ts.
        const QString name = QStringLiteral("stream-%1.ts").arg(i, 3, 10, QLatin1Char('0'));
        QFile file(job + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the job");
        playlist += QStringLiteral("#EXTINF:4.000000,\n") + name + QLatin1Char('\n');
        // The job name is percent-encoded, so the space in "Bench Job" becomes "Bench%20Job" in
        // each URL.
        segmentUrls << helper->baseUrl() + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(JobName)) +
                           QLatin1Char('/') + name;
    }
    // In HLS, EXT-X-ENDLIST marks the playlist as complete, matching the entry's complete status.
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
    // The movie is built from the first entry the helper lists, with the Remote passed by raw
    // pointer while the Lab keeps its shared_ptr.
    movie = std::make_shared<RemoteMovie>(helper->movieEntries().first().toObject().toVariantMap(), remote.get());
    // The factories are installed and the local movie folder created before MovieController is
    // first made.
    LibraryFactories::install();
    Paths::ensureDir(MovieController::localMovieFolder());
    MovieController::sharedInstance();
}

Lab &lab()
{
    return BenchRun::shared<Lab>();
}

void waitMs(int ms)
{
    // A nested event loop, so timers, sockets and queued calls keep running during the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void keepBestCopy(double seconds)
{
    keepBest(bestCopySeconds, seconds);
}

benchmark::Counter megabytesPerSecond(benchmark::State &state)
{
    // Bytes per iteration times iterations, in megabytes; kIsRate then divides by the measured
    // time. For example, 10 segments of 2,000,000 bytes over 3 iterations give 60 MB.
    return benchmark::Counter(double(Segments) * SegmentBytes / 1e6 * double(state.iterations()),
                              benchmark::Counter::kIsRate);
}

void curlKeepAlive(benchmark::State &state)
{
    Lab &l = lab();
    QTemporaryDir out;
    // All output/URL pairs go to a single curl run, so curl can reuse one HTTP/1.1 connection.
    // --fail turns an HTTP error into a nonzero exit.
    QStringList arguments{QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--http1.1")};
    for (int i = 0; i < l.segmentUrls.size(); ++i)
        arguments << QStringLiteral("-o") << out.path() + QStringLiteral("/%1.ts").arg(i) << l.segmentUrls.at(i);
    using SteadyClock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const ChildProcess::Result result =
            ChildProcess::run(QStringLiteral("curl"), arguments, std::chrono::minutes(2));
        // The time includes starting the curl process.
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        // SkipWithError ends the measurement; BenchRun's reporter names it and makes the program
        // exit with 1.
        if (!result.started || result.exitCode != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        keepBest(bestCurlSeconds, seconds);
        // Only the curl run counts as the iteration's time; building the arguments above does not.
        state.SetIterationTime(seconds);
    }
    state.counters["MB/s"] = megabytesPerSecond(state);
}

int run(int argc, char **argv)
{
    // Made before QCoreApplication, so the platform and data folder variables are set before Qt
    // reads them; the temporary folder lives until run returns.
    const BenchRun bench;
    QCoreApplication app(argc, argv);
    const int status = BenchRun::measure(argc, argv);
    // Printed only when both measurements recorded a time. For example, copy 2.0 s and curl 1.6 s
    // give 1.25.
    if (bestCopySeconds > 0 && bestCurlSeconds > 0)
        std::printf("best copy %.3f s, best curl %.3f s: copy / curl = %.2f\n", bestCopySeconds, bestCurlSeconds,
                    bestCopySeconds / bestCurlSeconds);
    return status;
}

} // namespace FinishedJobBench
