#include "BenchRun.h"

#include <QFile>
#include <benchmark/benchmark.h>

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
