// An offline copy's transfer span on loopback — from its first segment request to its last segment
// placed — for 100 MiB of 4 s segments (25 × 4 MiB) of a job the sample helper has already
// finished, beside one curl process fetching the same files over one kept-alive connection.
// The copy runs as in the application: the movie controller starts it, the library's scan
// revives it, the download manager fetches (two connections at most) and places every file.
// Run: ./bench_SegmentCopy (Release build, nothing else busy).
#include "FinishedJobBench.h"
#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadManager2Delegate.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/controller/MovieController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <string>

namespace {

using namespace FinishedJobBench;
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

void BM_SegmentCopy(benchmark::State &state)
{
    Lab &l = lab();
    static TimingDelegate delegate;
    DownloadManager2::setDelegate(&delegate);
    const QString folder =
        MovieController::localMovieFolder() + QLatin1Char('/') + DownloadMovie2::folderNameForTitle(l.movie->title());
    for (auto _ : state) {
        QDir(folder).removeRecursively();
        delegate.reset();
        MovieController::sharedInstance().downloadMovie(l.movie);
        QElapsedTimer timer;
        timer.start();
        while ((QFile::exists(folder + QStringLiteral("/downloader2")) || delegate.segmentsPlaced < Segments) &&
               timer.elapsed() < 20000)
            waitMs(2);
        if (delegate.segmentsPlaced < Segments || delegate.failures > 0) {
            const std::string why = "the copy did not finish: " + std::to_string(delegate.segmentsPlaced.load()) +
                                    " segments placed, " + std::to_string(delegate.failures.load()) + " failures, helper requests " + std::to_string(l.helper->requestCount(QStringLiteral("hls"))) + ", folder " + (QFile::exists(folder + QStringLiteral("/downloader2")) ? "copying" : "done") + ", listed copies " + std::to_string(MovieController::sharedInstance().download2MovieList().size());
            state.SkipWithError(why.c_str());
            return;
        }
        const double seconds =
            std::chrono::duration<double>(delegate.lastSegmentPlaced - delegate.playlistPlaced).count();
        keepBestCopy(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["MB/s"] = megabytesPerSecond(state);
    state.counters["helper connections"] = l.helper->maxSimultaneousConnections();
}

BENCHMARK(BM_SegmentCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(curlKeepAlive)->Name("BM_CurlKeepAlive")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return FinishedJobBench::run(argc, argv);
}
