// The on-device server under load beside `python3 -m http.server` on the same folder: 100 clients
// at once, each on a connection it keeps open where the server allows (python's closes each
// one), fetching either the segments of an HLS copy (about 250 kB each, made by ffmpeg) or its
// playlist (rewritten by our server, as for a copy still being written) for a fixed time. Every
// reply is checked byte for byte. Each server runs in a child process of its own, so that its
// memory is measured alone: resident memory when started, at its peak and after the load.
// Run: ./bench_ServerLoad (needs ffmpeg and python3; the media is made once per run).
#include "BenchRun.h"
#include "PythonHttpServer.h"
#include "fixtures/KeepAliveLoad.h"
#include "fixtures/MediaMaker.h"
#include "library/server/Playlist.h"
#include "library/server/ReelcastHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

const QString Folder = QStringLiteral("Bench Movie");
constexpr int Clients = 100;
constexpr std::chrono::seconds LoadTime{10};
const char *const ServeArgument = "--serve";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A field of /proc/<pid>/status in megabytes ("VmRSS", "VmHWM"), or a count ("Threads").
double procStatus(qint64 pid, const QByteArray &field)
{
    for (const QByteArray &line : readFile(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        if (!line.startsWith(field + ':'))
            continue;
        const QList<QByteArray> parts = line.mid(field.size() + 1).simplified().split(' ');
        const double value = parts.value(0).toDouble();
        return parts.value(1) == "kB" ? value / 1024.0 : value;
    }
    return -1;
}

struct Fixture
{
    QTemporaryDir root;
    QByteArray playlist;          // as on disk: a copy still being written
    QByteArray rewrittenPlaylist; // as our server serves it
    QList<QPair<QString, QByteArray>> segments;
    QString error;

    Fixture() { error = setUp(); }

    QString setUp()
    {
        for (const char *tool : {"ffmpeg", "python3"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
        const QString dir = root.filePath(Folder);
        QString failure;
        // 40 one-second segments at 2 Mbit/s.
        if (!MediaMaker::makeConstantRateHls(dir, 40, 1, 2, &failure))
            return failure;
        for (const QString &name : QDir(dir).entryList({QStringLiteral("stream-*.ts")}, QDir::Files, QDir::Name))
            segments.append({name, readFile(dir + u'/' + name)});
        if (segments.isEmpty())
            return QStringLiteral("no segments made");
        // Without its end tag, as while the copy is still being written.
        QString text = QString::fromUtf8(readFile(dir + QStringLiteral("/stream.m3u8")));
        text.remove(QStringLiteral("#EXT-X-ENDLIST\n"));
        playlist = text.toUtf8();
        QFile file(dir + QStringLiteral("/stream.m3u8"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(playlist) != playlist.size() ||
            !file.flush())
            return QStringLiteral("cannot write the playlist");
        Playlist rewritten(text);
        rewritten.fixNegatives();
        rewritten.forceEnd();
        rewrittenPlaylist = rewritten.stringRep().toUtf8();
        return QString();
    }

    QList<KeepAliveLoad::Target> targets(const QByteArray &prefix, bool reelcast, bool playlists) const
    {
        const QByteArray base = prefix + QUrl::toPercentEncoding(Folder) + '/';
        if (playlists)
            return {{base + "stream.m3u8", reelcast ? rewrittenPlaylist : playlist}};
        QList<KeepAliveLoad::Target> list;
        for (const auto &[name, bytes] : segments)
            list.append({base + name.toUtf8(), bytes});
        return list;
    }
};

Fixture &fixture()
{
    return BenchRun::shared<Fixture>();
}

// A server in a child process: ours (this program, serving) or python's.
struct ServerProcess
{
    QProcess process;
    quint16 port = 0;

    QString start(bool reelcast, const QString &root)
    {
        process.setStandardErrorFile(QProcess::nullDevice()); // python writes a line per request
        if (reelcast) {
            process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ServeArgument), root});
            if (!process.waitForReadyRead(30000))
                return QStringLiteral("our server did not start");
            port = quint16(process.readLine().trimmed().toUInt());
            return port != 0 ? QString() : QStringLiteral("our server did not start");
        }
        port = PythonHttpServer::start(process, root);
        return port != 0 ? QString() : QStringLiteral("python's server did not start");
    }

    ~ServerProcess()
    {
        process.closeWriteChannel(); // ours ends when its input does
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

void load(benchmark::State &state, bool reelcast, bool playlists)
{
    Fixture &f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    ServerProcess server;
    if (const QString failure = server.start(reelcast, f.root.path()); !failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    const qint64 pid = server.process.processId();
    const double rssBefore = procStatus(pid, "VmRSS");
    KeepAliveLoad::Options options;
    options.port = server.port;
    options.clients = Clients;
    options.duration = LoadTime;
    KeepAliveLoad::Result result;
    for (auto _ : state)
        result = KeepAliveLoad::run(options, f.targets(reelcast ? "/localFile/" : "/", reelcast, playlists));
    state.counters["requests"] = double(result.requests);
    state.counters["req/s"] = double(result.requests) / result.seconds;
    state.counters["MB/s"] = double(result.bytes) / 1e6 / result.seconds;
    state.counters["failures"] = double(result.failures);
    state.counters["over2s"] = double(result.slowerThan2s);
    state.counters["slowest_ms"] = double(result.slowest.count()) / 1000.0;
    state.counters["connections"] = double(result.connections);
    state.counters["rss_before_MB"] = rssBefore;
    state.counters["rss_peak_MB"] = procStatus(pid, "VmHWM");
    state.counters["rss_after_MB"] = procStatus(pid, "VmRSS");
    state.counters["threads_after"] = procStatus(pid, "Threads");
    for (const QString &error : result.errors)
        std::fprintf(stderr, "%s\n", qPrintable(error));
}

void BM_ReelcastServerSegments(benchmark::State &state)
{
    load(state, true, false);
}
void BM_PythonHttpServerSegments(benchmark::State &state)
{
    load(state, false, false);
}
void BM_ReelcastServerPlaylists(benchmark::State &state)
{
    load(state, true, true);
}
void BM_PythonHttpServerPlaylists(benchmark::State &state)
{
    load(state, false, true);
}
BENCHMARK(BM_ReelcastServerSegments)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PythonHttpServerSegments)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ReelcastServerPlaylists)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_PythonHttpServerPlaylists)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The child: our server on the folder, its port on the first line out, until the input ends.
int serve(const QString &root)
{
    ReelcastHttpServer server(root);
    QString error;
    if (!server.start(0, &error)) {
        std::cerr << qPrintable(error) << std::endl;
        return 1;
    }
    std::cout << server.listeningPort() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    server.stop();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const BenchRun run;
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == ServeArgument)
        return serve(QString::fromLocal8Bit(argv[2]));
    return BenchRun::measure(argc, argv);
}
