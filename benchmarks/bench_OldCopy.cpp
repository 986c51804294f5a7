// The one-at-a-time copy's transfer span on loopback — from its playlist placed to its last segment
// placed — for 100 MiB of 4 s segments (25 × 4 MiB) of a job the sample helper has already
// finished, beside one curl process fetching the same files over one kept-alive connection. The
// copy runs as in the application: the manager starts it and it fetches file by file, one
// connection at a time by design.
// Run: ./bench_OldCopy (Release build, nothing else busy).
#include "FinishedJobBench.h"
#include "foundation/NSNotificationCenterQS.h"
#include "library/downloads/DownloadManager.h"
#include "library/downloads/DownloadMovie.h"

#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace {

using namespace FinishedJobBench;
using SteadyClock = std::chrono::steady_clock;

// The copy's progress posts: the first follows the playlist, the last the last segment.
struct InfoPosts
{
    InfoPosts()
    {
        NSNotificationCenterQS::addObserverForName(DownloadMovie::InfoChangedNotification,
                                                   [this](const Notification &) {
                                                       const auto now = SteadyClock::now();
                                                       if (++count == 1)
                                                           first = now;
                                                       last = now;
                                                   });
    }

    int count = 0;
    SteadyClock::time_point first;
    SteadyClock::time_point last;
};

void BM_OldCopy(benchmark::State &state)
{
    Lab &l = lab();
    static InfoPosts posts;
    for (auto _ : state) {
        posts.count = 0;
        const auto copy = DownloadManager::sharedDM().downloadMovie(*l.movie);
        if (!copy) {
            state.SkipWithError("no copy made");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        while (!copy->downloadFinished() && timer.elapsed() < 60000)
            waitMs(2);
        const int placed = copy->nextPart() - 1;
        QDir(copy->path()).removeRecursively();
        if (!copy->downloadFinished() || placed != Segments) {
            const std::string why = "the copy did not finish: " + std::to_string(placed) + " segments placed, " +
                                    std::to_string(copy->errorCount()) + " errors";
            state.SkipWithError(why.c_str());
            return;
        }
        const double seconds = std::chrono::duration<double>(posts.last - posts.first).count();
        keepBestCopy(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["MB/s"] = megabytesPerSecond(state);
    state.counters["helper connections"] = l.helper->maxSimultaneousConnections();
}

BENCHMARK(BM_OldCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(curlKeepAlive)->Name("BM_CurlKeepAlive")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return FinishedJobBench::run(argc, argv);
}
