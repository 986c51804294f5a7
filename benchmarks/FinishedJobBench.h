#pragma once

#include "fixtures/SampleHelper.h"
#include "helperlink/Remote.h"
#include "library/movies/RemoteMovie.h"

#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

// What the copy measurements share: the sample helper (password "pw") with a job it has already
// finished — 100 MiB of 4 s segments (25 × 4 MiB) — listed as a movie, the movie controller made
// in the run's own data folder, and curl fetching the same files over one
// kept-alive connection. Main thread only.
namespace FinishedJobBench {

constexpr int Segments = 25;
constexpr qsizetype SegmentBytes = 4 * 1024 * 1024;

struct Lab
{
    Lab();

    QTemporaryDir folders;
    std::unique_ptr<SampleHelper> helper;
    std::shared_ptr<Remote> remote;
    std::shared_ptr<RemoteMovie> movie;
    QStringList segmentUrls;
};

// Made on first use, dropped before main returns (its helper stopped).
Lab &lab();
// Lets the event loop run for about ms milliseconds.
void waitMs(int ms);
// The shortest span of a copy, as the copy measurement records it.
void keepBestCopy(double seconds);
// One curl process fetching every segment over one kept-alive connection.
void curlKeepAlive(benchmark::State &state);
// The 100 MiB per iteration as a rate.
benchmark::Counter megabytesPerSecond(benchmark::State &state);
// Runs the registered measurements, then prints the best copy against the best curl.
int run(int argc, char **argv);

} // namespace FinishedJobBench
