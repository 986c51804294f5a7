// Process start to the first window painted: the application (on a fresh temporary data folder
// each run) against a bare Qt program with one window and one list widget. The two are run
// alternately, 20 times each; the counters report each one's median and their ratio (target: the
// application at most 2x the bare program). Offscreen platform, warm file cache (one unmeasured
// run of each first).

#include "BenchRun.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {
constexpr int Runs = 20;

// Milliseconds from start to the "painted" line; negative when it never came.
double timeToPaint(const QString &program)
{
    QTemporaryDir data;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("REELCAST_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("REELCAST_DATA_DIR"), data.path());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    double elapsed = -1;
    while (process.waitForReadyRead(30000)) {
        if (process.readAll().contains("painted")) {
            elapsed = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.terminate();
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished();
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.size() % 2 ? values[values.size() / 2]
                             : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
}

void AppStartupAgainstBareWindow(benchmark::State &state)
{
    const QString app = QStringLiteral(REELCAST_APP_BINARY);
    const QString bare = QStringLiteral(REELCAST_BARE_WINDOW_BINARY);
    for (auto _ : state) {
        timeToPaint(app);
        timeToPaint(bare);
        std::vector<double> appTimes, bareTimes;
        for (int i = 0; i < Runs; ++i) {
            appTimes.push_back(timeToPaint(app));
            bareTimes.push_back(timeToPaint(bare));
        }
        if (std::min(*std::min_element(appTimes.begin(), appTimes.end()),
                     *std::min_element(bareTimes.begin(), bareTimes.end())) < 0) {
            state.SkipWithError("a program never reported its first paint");
            return;
        }
        state.counters["app_median_ms"] = median(appTimes);
        state.counters["bare_median_ms"] = median(bareTimes);
        state.counters["ratio"] = median(appTimes) / median(bareTimes);
    }
}
BENCHMARK(AppStartupAgainstBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return BenchRun::measure(argc, argv);
}
