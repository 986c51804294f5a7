// Process start to the first window painted: the application (on a fresh temporary data folder
// each run) against a bare Qt program with one window and one list widget. The two are run
// alternately, 20 times each; the counters report each one's median and their ratio (target: the
// application at most 2x the bare program). Offscreen platform, warm file cache (one unmeasured
// run of each first). Both programs report the end of each start-up phase ("phase <name> <ns>" on
// the monotonic clock); the median time from the process start to each phase's end is printed
// after the run, the application's phases beside the bare program's.

#include "BenchRun.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int Runs = 20;

// One start: milliseconds from the process start to each phase's end, in the order reported,
// the last being "painted".
using Phases = QList<QPair<QByteArray, double>>;

// Negative when the program never reported its first paint.
double paintedMs(const Phases &phases)
{
    return !phases.isEmpty() && phases.last().first == "painted" ? phases.last().second : -1;
}

Phases startToPaint(const QString &program)
{
    QTemporaryDir data;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("REELCAST_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("REELCAST_DATA_DIR"), data.path());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    const qint64 startNs = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
    process.start(program, {});
    Phases phases;
    while (process.waitForReadyRead(30000)) {
        bool painted = false;
        while (process.canReadLine()) {
            const QList<QByteArray> words = process.readLine().trimmed().split(' ');
            if (words.size() == 3 && words[0] == "phase") {
                phases.append({words[1], double(words[2].toLongLong() - startNs) / 1e6});
            } else if (words.value(0) == "painted") {
                phases.append({"painted", double(QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs() - startNs) / 1e6});
                painted = true;
            }
        }
        if (painted)
            break;
    }
    process.terminate();
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished();
    return phases;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.size() % 2 ? values[values.size() / 2]
                             : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
}

// Each phase's median over the runs, in the order of the first run.
Phases medianPhases(const std::vector<Phases> &runs)
{
    Phases medians;
    for (const auto &[name, first] : runs.front()) {
        std::vector<double> times;
        for (const Phases &run : runs) {
            for (const auto &[other, ms] : run) {
                if (other == name)
                    times.push_back(ms);
            }
        }
        medians.append({name, median(times)});
    }
    return medians;
}

void printPhases(const char *title, const Phases &phases)
{
    std::printf("%s, median ms from the process start to the end of each phase (and the phase's own share):\n", title);
    double previous = 0;
    for (const auto &[name, ms] : phases) {
        std::printf("  %-22s %8.1f  (+%.1f)\n", name.constData(), ms, ms - previous);
        previous = ms;
    }
}

void AppStartupAgainstBareWindow(benchmark::State &state)
{
    const QString app = QStringLiteral(REELCAST_APP_BINARY);
    const QString bare = QStringLiteral(REELCAST_BARE_WINDOW_BINARY);
    for (auto _ : state) {
        startToPaint(app);
        startToPaint(bare);
        std::vector<Phases> appRuns, bareRuns;
        std::vector<double> appTimes, bareTimes;
        for (int i = 0; i < Runs; ++i) {
            appRuns.push_back(startToPaint(app));
            bareRuns.push_back(startToPaint(bare));
            appTimes.push_back(paintedMs(appRuns.back()));
            bareTimes.push_back(paintedMs(bareRuns.back()));
        }
        if (std::min(*std::min_element(appTimes.begin(), appTimes.end()),
                     *std::min_element(bareTimes.begin(), bareTimes.end())) < 0) {
            state.SkipWithError("a program never reported its first paint");
            return;
        }
        state.counters["app_median_ms"] = median(appTimes);
        state.counters["bare_median_ms"] = median(bareTimes);
        state.counters["ratio"] = median(appTimes) / median(bareTimes);
        printPhases("application", medianPhases(appRuns));
        printPhases("bare window", medianPhases(bareRuns));
    }
}
BENCHMARK(AppStartupAgainstBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return BenchRun::measure(argc, argv);
}
