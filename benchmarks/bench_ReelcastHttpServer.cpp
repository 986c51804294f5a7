// The on-device server serving a copy's segments beside `python3 -m http.server` on the same
// folder: about 100 MB of 4 s HLS segments made by ffmpeg, each fetched whole by one curl over a
// kept-open connection (python's server closes each one), then by two at a time as a copy does.
// Run: ./bench_ReelcastHttpServer (needs ffmpeg, curl and python3; the media is made once per run).
#include "BenchRun.h"
#include "PythonHttpServer.h"
#include "fixtures/MediaMaker.h"
#include "library/server/ReelcastHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QString Folder = QStringLiteral("Bench Movie");

struct Fixture
{
    QTemporaryDir root;
    QStringList segments;
    qint64 totalBytes = 0;
    std::unique_ptr<ReelcastHttpServer> server;
    QProcess python;
    quint16 pythonPort = 0;
    QString error;

    // setUp runs the whole preparation once, in the constructor, and leaves its failure in error;
    // an empty error means the tools exist, the segments are listed, and both servers are
    // listening.
    Fixture() { error = setUp(); }
    // The on-device server is stopped only if setUp got as far as creating it; python's server is
    // terminated and given up to 5 s to exit.
    ~Fixture()
    {
        if (server)
            server->stop();
        python.terminate();
        python.waitForFinished(5000);
    }

    // About 100 s at a constant 8 Mbit/s, cut every 4 s.
    QString makeMedia()
    {
        const QString dir = root.filePath(Folder);
        QString failure;
        if (!MediaMaker::makeConstantRateHls(dir, 100, 4, 8, &failure))
            return failure;
        // Only files named stream-*.ts count, and totalBytes, their sum, is what each full fetch
        // must add up to.
        for (const QFileInfo &info : QDir(dir).entryInfoList({"stream-*.ts"}, QDir::Files)) {
            segments << info.fileName();
            totalBytes += info.size();
        }
        return segments.isEmpty() ? QStringLiteral("no segments made") : QString();
    }

    QString setUp()
    {
        for (const char *tool : {"ffmpeg", "curl", "python3"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return QStringLiteral("%1 is not installed").arg(tool);
        if (QString failure = makeMedia(); !failure.isEmpty())
            return failure;
        server = std::make_unique<ReelcastHttpServer>(root.path());
        QString failure;
        // The port is read back later through listeningPort(), so both URL lists are built only
        // after a successful start.
        if (!server->start(0, &failure))
            return "the on-device server did not start: " + failure;
        pythonPort = PythonHttpServer::start(python, root.path());
        return pythonPort != 0 ? QString() : QStringLiteral("python's server did not start");
    }

    QStringList urls(const QString &base) const
    {
        QStringList list;
        for (const QString &segment : segments)
            list << base + QString::fromUtf8(QUrl::toPercentEncoding(Folder)) + '/' + segment;
        return list;
    }
    QStringList reelcastUrls() const
    {
        return urls(QStringLiteral("http://127.0.0.1:%1/localFile/").arg(server->listeningPort()));
    }
    QStringList pythonUrls() const { return urls(QStringLiteral("http://127.0.0.1:%1/").arg(pythonPort)); }
};

Fixture &fixture()
{
    return BenchRun::shared<Fixture>();
}

// One curl fetching every segment (to /dev/null), reusing its connection where the server allows.
bool fetchAll(const QStringList &urls, int parallel, qint64 *bytes)
{
    // --write-out prints one size per transfer on its own line, which is what the sum below reads;
    // --fail turns an HTTP error into a nonzero exit, and --noproxy keeps the loopback requests
    // off any proxy.
    QStringList arguments{"--silent", "--show-error", "--fail", "--noproxy", "*", "--write-out", "%{size_download}\n"};
    if (parallel > 1)
        arguments << "--parallel" << "--parallel-max" << QString::number(parallel);
    for (const QString &url : urls)
        arguments << "-o" << "/dev/null" << url;
    QProcess curl;
    curl.start("curl", arguments);
    // A run past 10 minutes or a nonzero exit returns false and leaves *bytes untouched.
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
        return false;
    *bytes = 0;
    // The output ends with a newline, so the last piece is empty; toLongLong gives 0 for it and
    // the sum is unaffected.
    for (const QByteArray &line : curl.readAllStandardOutput().split('\n'))
        *bytes += line.trimmed().toLongLong();
    return true;
}

void serve(benchmark::State &state, bool reelcast)
{
    Fixture &f = fixture();
    // Every benchmark using the fixture is skipped with the same setup error.
    if (!f.error.isEmpty()) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    const QStringList urls = reelcast ? f.reelcastUrls() : f.pythonUrls();
    // The argument is 1 or 2, from the Arg calls below: the most transfers curl runs at once.
    const int parallel = int(state.range(0));
    for (auto _ : state) {
        qint64 bytes = 0;
        // Comparing the whole byte count catches a truncated or failed segment; with 25 segments,
        // one short by a byte fails the iteration.
        if (!fetchAll(urls, parallel, &bytes) || bytes != f.totalBytes) {
            state.SkipWithError("a segment did not arrive whole");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * f.totalBytes);
    state.counters["segments"] = double(f.segments.size());
    state.counters["MB"] = double(f.totalBytes) / 1e6;
}

void BM_ReelcastServer(benchmark::State &state)
{
    serve(state, true);
}
void BM_PythonHttpServer(benchmark::State &state)
{
    serve(state, false);
}
// Real time is used because the work happens in the curl and server processes, not in this thread.
BENCHMARK(BM_ReelcastServer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_PythonHttpServer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    const BenchRun run;
    QCoreApplication app(argc, argv);
    return BenchRun::measure(argc, argv);
}
