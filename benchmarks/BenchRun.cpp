#include "BenchRun.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <iostream>
#include <string>
#include <vector>

namespace {
// Shows what the usual display shows, and keeps the names of the measurements that ended with an
// error: Google Benchmark reports them but still ends the program with 0.
class FailureNamingReporter final : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context &context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                failed.push_back(run.benchmark_name() + ": " + run.error_message);
        }
        display_->ReportRuns(runs);
    }
    void Finalize() override { display_->Finalize(); }

    std::vector<std::string> failed;

private:
    // The library's own display (it keeps and owns it), as --benchmark_format asks.
    benchmark::BenchmarkReporter *display_ = benchmark::CreateDefaultDisplayReporter();
};
} // namespace

BenchRun::BenchRun()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("REELCAST_DATA_DIR", dataRoot_.path().toUtf8());
    qputenv("REELCAST_CLOUD_DIR", filePath(QStringLiteral("Cloud")).toUtf8());
}

void BenchRun::silenceSound() const
{
    QFile alsa(filePath(QStringLiteral("asound.conf")));
    if (alsa.open(QIODevice::WriteOnly))
        alsa.write("pcm.!default { type null }\n");
    alsa.close();
    qputenv("ALSA_CONFIG_PATH", alsa.fileName().toLocal8Bit());
}

int BenchRun::measure(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int status = runMeasurements();
    benchmark::Shutdown();
    return status;
}

int BenchRun::runMeasurements()
{
    FailureNamingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string &failure : reporter.failed)
        std::cerr << "failed: " << failure << std::endl;
    return reporter.failed.empty() ? 0 : 1;
}
