// A helper's movie list of 2,000 jobs: from the reply's bytes to the "QS_MoviesChanged" it causes
// (library movies made, sorted, compared with the last list, recents worked out), beside parsing
// the same bytes alone. Run: ./bench_RemoteMovieList (offscreen unless QT_QPA_PLATFORM is set).
#include "BenchRun.h"
#include "fixtures/BusyMovieList.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/movies/RemoteMovie.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <algorithm>

namespace {

constexpr int Jobs = 2000;

const QByteArray &reply(int variant)
{
    static const QByteArray replies[2] = {BusyMovieList::reply(Jobs, 0), BusyMovieList::reply(Jobs, 1)};
    return replies[variant % 2];
}

// The baseline: the reply's bytes parsed, nothing more.
void BM_ParseOnly(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(reply(round++));
        benchmark::DoNotOptimize(document.isObject());
    }
    state.SetItemsProcessed(state.iterations() * Jobs);
    state.SetBytesProcessed(state.iterations() * reply(0).size());
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// The form the remote works on: the same bytes parsed and turned into variants.
void BM_ParseToVariants(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        const QVariant values = QJsonDocument::fromJson(reply(round++)).toVariant();
        benchmark::DoNotOptimize(values.isValid());
    }
    state.SetItemsProcessed(state.iterations() * Jobs);
}
BENCHMARK(BM_ParseToVariants)->Unit(benchmark::kMillisecond);

// Bytes to the notification an observer receives: the main-thread part (decode, movies made,
// sorted, compared) and the recents queue that posts, waited for through the event loop as the
// application's main thread does. "main busy ms" is the longest stretch the main thread spent in
// one go per poll: the processing of the reply, or the longest single turn of the event loop
// while waiting for the notification; "reply on main" the processing alone, longest and average.
void BM_BytesToMoviesChanged(benchmark::State &state)
{
    Remote remote;
    int posts = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, Remote::MoviesChangedNotification,
                                                    [&posts](const Notification &) { ++posts; });
    int round = 0;
    qint64 longestMainNs = 0;
    qint64 longestProcessNs = 0;
    qint64 totalProcessNs = 0;
    bool complete = true;
    for (auto _ : state) {
        const int before = posts;
        const QByteArray &bytes = reply(round++);
        QElapsedTimer main;
        main.start();
        remote.processMovieListJson(QVariant::fromValue(QJsonDocument::fromJson(bytes)));
        const qint64 processNs = main.nsecsElapsed();
        longestProcessNs = std::max(longestProcessNs, processNs);
        totalProcessNs += processNs;
        longestMainNs = std::max(longestMainNs, processNs);
        QElapsedTimer waited;
        waited.start();
        while (posts == before && waited.elapsed() < 10000) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            longestMainNs = std::max(longestMainNs, turn.nsecsElapsed());
        }
        complete = complete && posts == before + 1;
    }
    remote.waitForRecents();
    QCoreApplication::processEvents();
    if (!complete || remote.remoteMovies().size() != Jobs || remote.recentMovies().size() != 7
        || !std::dynamic_pointer_cast<RemoteMovie>(remote.remoteMovies().first()))
        state.SkipWithError("the list did not arrive as expected");
    state.SetItemsProcessed(state.iterations() * Jobs);
    state.counters["main busy ms"] = double(longestMainNs) / 1e6;
    state.counters["reply on main ms"] = double(longestProcessNs) / 1e6;
    state.counters["reply on main avg ms"] = double(totalProcessNs) / 1e6 / double(state.iterations());
    NotificationCenter::defaultCenter().removeObserver(&observer);
}
BENCHMARK(BM_BytesToMoviesChanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const BenchRun run;
    QCoreApplication app(argc, argv);
    QSCloudDefaults::addDefault(true, QStringLiteral("QSShowRecents"));
    LibraryFactories::install();
    const int status = BenchRun::measure(argc, argv);
    LibraryFactories::uninstall();
    return status;
}
