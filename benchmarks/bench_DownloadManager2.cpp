// The background download manager fetching a copy's segments, about 100 MB of 4 s HLS segments
// made by ffmpeg and served by the on-device server, beside one curl fetching the same files into
// files with two kept-open connections (the manager's limit per host). Both write every file.
// Run: ./bench_DownloadManager2 (needs ffmpeg and curl; the media is made once per run).
#include "BenchRun.h"
#include "fixtures/MediaMaker.h"
#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadManager2Delegate.h"
#include "library/server/ReelcastHttpServer.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <atomic>
#include <memory>

namespace {

const QString Folder = QStringLiteral("Bench Movie");

struct Fixture
{
    QTemporaryDir media;
    QStringList segments;
    qint64 totalBytes = 0;
    std::unique_ptr<ReelcastHttpServer> server;
    QString error;

    Fixture() { error = setUp(); }
    ~Fixture()
    {
        if (server)
            server->stop();
    }

    QString setUp()
    {
        for (const char *tool : {"ffmpeg", "curl"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return QStringLiteral("%1 is not installed").arg(tool);
        // Both the segments and the on-device server live under `media`, so the server's root is
        // the media folder and each copy's path starts with Folder.
        const QString dir = media.filePath(Folder);
        // About 100 s at a constant 8 Mbit/s, cut every 4 s.
        QString failure;
        if (!MediaMaker::makeConstantRateHls(dir, 100, 4, 8, &failure))
            return failure;
        // Only the `stream-*.ts` files are counted. Their summed size is the whole-copy check each
        // benchmark makes afterwards, so nothing else in the folder is expected in a copy.
        for (const QFileInfo &info : QDir(dir).entryInfoList({"stream-*.ts"}, QDir::Files)) {
            segments << info.fileName();
            totalBytes += info.size();
        }
        if (segments.isEmpty())
            return QStringLiteral("no segments made");
        server = std::make_unique<ReelcastHttpServer>(media.path());
        // Port 0 lets the server choose its own port; url() reads it back from listeningPort()
        // afterwards.
        if (!server->start(0, &failure))
            return "the on-device server did not start: " + failure;
        return QString();
    }

    QString url(const QString &segment) const
    {
        return QStringLiteral("http://127.0.0.1:%1/localFile/%2/%3")
            .arg(server->listeningPort())
            .arg(QString::fromUtf8(QUrl::toPercentEncoding(Folder)), segment);
    }
};

Fixture &fixture()
{
    return BenchRun::shared<Fixture>();
}

class CountingDelegate final : public DownloadManager2Delegate
{
public:
    // Releases once per finished segment, failed or not, so acquiring the segment count returns
    // after every segment has reported; failures are judged separately afterwards.
    void segmentCompleted(const QString &, const URLError &error) override
    {
        if (error.isError())
            ++failures;
        done.release();
    }
    void updateAllDownloadQueues() override {}

    QSemaphore done;
    std::atomic<int> failures{0};
};

// Counts only files directly in dir, not in subfolders.
qint64 folderBytes(const QString &dir)
{
    qint64 bytes = 0;
    for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::Files))
        bytes += info.size();
    return bytes;
}

void BM_DownloadManager2(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    CountingDelegate delegate;
    // The delegate lives in this function's frame, so it is cleared again before returning.
    DownloadManager2::setDelegate(&delegate);
    DownloadManager2 &manager = *DownloadManager2::sharedInstance();
    const QString copy = Paths::documentsDir() + '/' + Folder;
    for (auto _ : state) {
        // Emptying the copy's folder is kept out of the timed span.
        state.PauseTiming();
        QDir(copy).removeRecursively();
        QDir().mkpath(copy);
        state.ResumeTiming();
        for (const QString &segment : f.segments)
            manager.downloadFrom(f.url(segment), Folder + '/' + segment);
        // Blocks with no timeout until every queued segment has reported.
        delegate.done.acquire(int(f.segments.size()));
        state.PauseTiming();
        QCoreApplication::processEvents(); // the scheduler's timers
        // A copy counts as whole when no segment failed and its files' byte total equals the
        // fixture's; contents are not compared.
        if (delegate.failures > 0 || folderBytes(copy) != f.totalBytes) {
            state.SkipWithError("a segment did not arrive whole");
            break;
        }
        state.ResumeTiming();
    }
    // Resets the shared manager so a later run starts from a fresh manager.
    DownloadManager2::resetForTesting();
    DownloadManager2::setDelegate(nullptr);
    state.SetBytesProcessed(state.iterations() * f.totalBytes);
    state.counters["segments"] = double(f.segments.size());
}

void BM_CurlKeepAlive(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    const QString copy = Paths::documentsDir() + "/curl copy";
    for (auto _ : state) {
        state.PauseTiming();
        QDir(copy).removeRecursively();
        QDir().mkpath(copy);
        // `--noproxy "*"` keeps loopback requests off any configured proxy; `--parallel-max 2`
        // matches the manager's two connections per host.
        QStringList arguments{"--silent", "--show-error", "--fail", "--noproxy", "*",
                              "--parallel", "--parallel-max", "2"};
        for (const QString &segment : f.segments)
            arguments << "-o" << copy + '/' + segment << f.url(segment);
        state.ResumeTiming();
        QProcess curl;
        curl.start("curl", arguments);
        // Waits at most ten minutes; a timeout or a nonzero exit skips the measurement.
        const bool ok = curl.waitForFinished(600000) && curl.exitCode() == 0;
        state.PauseTiming();
        if (!ok || folderBytes(copy) != f.totalBytes) {
            state.SkipWithError("curl failed");
            break;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.totalBytes);
}

// Real time is used because the manager's fetching and curl's happen outside this thread's CPU
// time; each runs for at least 3 s of iterations.
BENCHMARK(BM_DownloadManager2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_CurlKeepAlive)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    const BenchRun run;
    QCoreApplication app(argc, argv);
    return BenchRun::measure(argc, argv);
}
