/*
 * Tests the on-device HTTP server over real loopback sockets, using two kinds of client. `get`
 * goes through `QNetworkAccessManager` and returns a `Reply`. `rawGet` writes the request line
 * byte for byte, for targets that `QUrl` would normalise. `initTestCase` has ffmpeg build a short
 * HLS copy, rewrites its playlist to look unfinished, places files and links outside the movie
 * folder, installs a delay handler that only counts 60 s sleeps, and starts the shared server. The
 * tests reach that server through `LocalServerControl` and `port()`; several stop it, so later
 * tests call `startServer()` again before using it. With `EndChildArgument`, the process instead
 * runs `endWithAConnectionOpen`, whose printed lines `theEndClosesAConnectionKeptOpen` checks from
 * the parent.
 */
#include "library/server/LocalServerControl.h"
#include "library/server/Playlist.h"
#include "library/server/ReelcastHttpConnection.h"
#include "library/server/ReelcastHttpServer.h"
#include "platform/BackgroundStops.h"
#include "platform/Paths.h"
#include "support/SelfAsChild.h"
#include "support/TempDataRoot.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Passed to the re-run of this executable by `theEndClosesAConnectionKeptOpen`, and given to
// `SelfAsChild::main` to pick the child entry point.
const char *EndChildArgument = "--end-with-a-connection-open";

// A client of its own process's server that holds a kept-alive connection, half-way through its
// second request, when main returns. It sends the rest from a static destructor, as late as
// anything in the process runs, after the HTTP library's own statics have gone, and prints what
// came back: "closed" when the server had closed the connection, else "answered".
class LateClient
{
public:
    bool open(quint16 port)
    {
        // Plain POSIX calls rather than Qt sockets, because the destructor that uses this socket
        // runs after `QCoreApplication` is gone; `SOCK_CLOEXEC` keeps the descriptor out of any
        // program this process executes.
        sock_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (sock_ < 0 || ::connect(sock_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return false;
        if (!sendText("GET /test HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"))
            return false;
        QByteArray first;
        char buffer[512];
        // Reads until the body "test" ends the buffer, which relies on the `/test` body being the
        // last bytes of the reply; 10 s without data ends the loop, and the status check below
        // then decides.
        while (!first.endsWith("test") && ready(10000)) {
            const ssize_t got = ::recv(sock_, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            first.append(buffer, got);
        }
        // Kept alive: the server's thread now reads the next request line, which stops half-way.
        return first.startsWith("HTTP/1.1 200") && sendText("GET /test HTTP/1.1");
    }

    ~LateClient()
    {
        if (sock_ < 0)
            return;
        // Completes the pending request; a live server answers it, while a closed connection makes
        // `recv` return 0 or fail, and a 10 s silence also counts as closed.
        sendText("\r\nHost: 127.0.0.1\r\n\r\n");
        char buffer[64];
        const ssize_t got = ready(10000) ? ::recv(sock_, buffer, sizeof buffer, 0) : 0;
        std::puts(got > 0 ? "answered" : "closed");
        std::fflush(stdout);
        ::close(sock_);
    }

private:
    bool sendText(const char *text) const
    {
        const size_t length = std::strlen(text);
        // `MSG_NOSIGNAL` turns a write to a connection the peer has closed into a failed return
        // instead of `SIGPIPE`, which would end the process before it could print its verdict.
        return ::send(sock_, text, length, MSG_NOSIGNAL) == ssize_t(length);
    }
    bool ready(int timeoutMs) const
    {
        pollfd entry{sock_, POLLIN, 0};
        // True for data, end of stream or an error on the socket, since `poll` reports hangup
        // without being asked; false on timeout (0) or a failed `poll` (-1).
        return ::poll(&entry, 1, timeoutMs) > 0;
    }

    // -1 means `open` never ran, and then the destructor does nothing.
    int sock_ = -1;
};

// The child: the application's server with a connection kept open, and the program ends.
int endWithAConnectionOpen(int argc, char **argv)
{
    // Made before the first request, so destroyed after the library's statics made by it.
    static LateClient client;
    // Made after the static client, so it is destroyed at the end of this function, well before
    // the client's destructor runs after `main`.
    QCoreApplication app(argc, argv);
    // `open` performs the first request and leaves the second half-sent; exit code 2 marks a setup
    // failure, and the parent then sees lines other than the two it expects.
    if (!client.open(LocalServerControl::startServer()->listeningPort()))
        return 2;
    // Flushed at once so the parent sees this line before the destructor's "closed" or "answered",
    // and can compare their order.
    std::puts("main returns");
    std::fflush(stdout);
    return 0;
}
} // namespace

// The on-device server over real sockets: routes, playlist rewriting, byte ranges, refusals of
// everything outside "/test" and the local movie folder, port fallback, stop and restart.
class tst_ReelcastHttpServer : public QObject
{
    Q_OBJECT

private:
    // The parts of a finished reply the tests compare; a default `Reply` with status 0 stands for
    // a request that did not finish within 20 s.
    struct Reply
    {
        int status = 0;
        QByteArray body;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray contentType, contentRange;
    };

    std::unique_ptr<TempDataRoot> root_;
    QNetworkAccessManager manager_;
    QString movieDir_;
    // Written to every file outside the documents folder; `refused` checks that no reply body
    // contains it.
    QByteArray outsideSecret_ = "outside the movie folder";
    // Counts only handler calls asked for exactly 60 s; tests compare it before and after a
    // request: `/test` adds none, and a playlist adds one.
    std::atomic<int> delaySleepCalls_{0};

    // A connection kept open to a stopped server is answered 503 and closed: clients of the next
    // server connect afresh.
    void stopServer()
    {
        LocalServerControl::stopServer();
        manager_.clearConnectionCache();
    }

    // Dereferences `server()`, so it is only valid while a server exists; tests that stopped it
    // call `startServer()` before using this.
    static quint16 port() { return LocalServerControl::server()->listeningPort(); }

    Reply get(const QUrl &url, const QByteArray &range = QByteArray())
    {
        QNetworkRequest request(url);
        // `AlwaysNetwork` makes every call reach the server, and `identity` keeps the body as the
        // raw file bytes, so bodies and ranges can be compared with the file.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setRawHeader("Accept-Encoding", "identity");
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        QNetworkReply *reply = manager_.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // On timeout the reply stays with the manager and a default `Reply` (status 0) is
        // returned, so the caller's comparisons fail.
        if (!finished.wait(20000))
            return {};
        Reply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.error = reply->error();
        result.contentType = reply->rawHeader("Content-Type");
        result.contentRange = reply->rawHeader("Content-Range");
        // The manager owns the reply; `deleteLater` frees it on a later pass of the event loop,
        // after its data has been copied out.
        reply->deleteLater();
        return result;
    }

    QUrl url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(port()).arg(path));
    }

    // The request line exactly as written, for targets a client library would clean up first.
    static QPair<int, QByteArray> rawGet(quint16 port, const QByteArray &target)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return {0, {}};
        // `Connection: close` makes the server end the connection after one reply, which is what
        // ends the read loop below.
        socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray all;
        // Reads until the peer closes or 5 s pass without data; the `readAll` after the loop
        // collects bytes that arrived together with the close.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            all += socket.readAll();
        all += socket.readAll();
        const QList<QByteArray> statusLine = all.left(all.indexOf("\r\n")).split(' ');
        // The status is the second word of the status line, so "HTTP/1.1 404 Not Found" gives 404;
        // a refused connection gives 0, which tests use as proof that nothing listens on a port.
        return {statusLine.size() > 1 ? statusLine[1].toInt() : 0, all.mid(all.indexOf("\r\n\r\n") + 4)};
    }

    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(data), data.size());
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A missing or unreadable file gives an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Loopback requests must reach the server directly, without any proxy taken from the
        // environment.
        manager_.setProxy(QNetworkProxy::NoProxy);
        root_ = std::make_unique<TempDataRoot>();
        const QString documents = Paths::documentsDir();
        QVERIFY(Paths::ensureDir(documents));
        movieDir_ = documents + QStringLiteral("/My Movie");
        QVERIFY(QDir().mkpath(movieDir_));
        QProcess ffmpeg;
        // Needs ffmpeg on the path: 12 s of generated video cut into 4 s parts gives seg0.ts to
        // seg2.ts and stream.m3u8 in the movie folder.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-t", "12",
                      "-c:v", "libx264", "-preset", "ultrafast", "-g", "40", "-f", "hls", "-hls_time", "4",
                      "-hls_list_size", "0", "-hls_segment_filename", movieDir_ + "/seg%d.ts",
                      movieDir_ + "/stream.m3u8"});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        // As while the copy is still being written: no end tag, the last part of unknown length.
        QString playlist = QString::fromUtf8(readFile(movieDir_ + "/stream.m3u8"));
        playlist.remove(QStringLiteral("#EXT-X-ENDLIST\n"));
        // 17 is the length of "#EXTINF:4.000000," (8 + 8 + 1), so only the last part's duration
        // becomes -1.
        playlist.replace(playlist.lastIndexOf(QStringLiteral("#EXTINF:4.000000,")), 17, QStringLiteral("#EXTINF:-1,"));
        writeFile(movieDir_ + "/stream.m3u8", playlist.toUtf8());

        writeFile(root_->path() + "/outside.txt", outsideSecret_);
        QVERIFY(QDir().mkpath(root_->path() + "/outsideDir"));
        writeFile(root_->path() + "/outsideDir/secret.ts", outsideSecret_);
        // `link-out.txt` and `dir-out` lead out of the documents folder and must be refused, while
        // `link-in.ts` stays inside it and must be served.
        QVERIFY(QFile::link(root_->path() + "/outside.txt", documents + "/link-out.txt"));
        QVERIFY(QFile::link(root_->path() + "/outsideDir", documents + "/dir-out"));
        QVERIFY(QFile::link(movieDir_ + "/seg0.ts", documents + "/link-in.ts"));

        // Replaces the connection's sleep with a call that returns at once, so delays cost no time
        // but can still be counted.
        ReelcastHttpConnection::setDelaySleepHandler([this](double seconds) {
            if (seconds == 60.0)
                ++delaySleepCalls_;
        });
        // The shared instance that `port()` and `url()` address from here on.
        QVERIFY(LocalServerControl::startServer()->isRunning());
    }

    void cleanupTestCase()
    {
        // Cleared before stopping, so nothing calls a handler that captures this test object once
        // it is gone.
        ReelcastHttpConnection::setDelaySleepHandler({});
        stopServer();
        root_.reset();
    }

    void testRoute_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("/test") << QStringLiteral("/test");
        // A target that only begins with "/test", query included, is still answered with "test".
        QTest::newRow("longer") << QStringLiteral("/testing/more?x=1");
    }
    void testRoute()
    {
        QFETCH(QString, path);
        const int calls = delaySleepCalls_;
        const Reply reply = get(url(path));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("test"));
        QCOMPARE(delaySleepCalls_.load(), calls);
        // Each check is repeated over IPv6 only when the machine has a `::1` loopback.
        if (ReelcastHttpServer::ipv6LoopbackAvailable())
            QCOMPARE(get(url(path, QStringLiteral("[::1]"))).body, QByteArray("test"));
    }

    void rewrittenPlaylist()
    {
        // The expected text is built from the same file by the same `Playlist` steps: the -1
        // duration is fixed and the end tag forced.
        Playlist expected(QString::fromUtf8(readFile(movieDir_ + "/stream.m3u8")));
        expected.fixNegatives();
        expected.forceEnd();
        QVERIFY(expected.stringRep().contains(QStringLiteral("#EXTINF:10,\nseg2.ts\n#EXT-X-ENDLIST\n")));
        const int calls = delaySleepCalls_;
        // The query string plays no part in finding the file, and "%20" is decoded to the space in
        // "My Movie".
        const Reply reply = get(url(QStringLiteral("/localFile/My%20Movie/stream.m3u8?token=1")));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.contentType, QByteArray("application/vnd.apple.mpegurl"));
        QCOMPARE(QString::fromUtf8(reply.body), expected.stringRep());
        // Serving a playlist asks for exactly one 60 s delay.
        QCOMPARE(delaySleepCalls_.load(), calls + 1);

        // Read anew on every request: a growing copy is served with its latest parts.
        const QByteArray original = readFile(movieDir_ + "/stream.m3u8");
        // The appended part must come back last and followed by the end tag; the original is
        // restored afterwards, because later tests expect three parts.
        writeFile(movieDir_ + "/stream.m3u8", original + "#EXTINF:4.000000,\nseg3.ts\n");
        QVERIFY(get(url(QStringLiteral("/localFile/My%20Movie/stream.m3u8"))).body.contains("seg3.ts\n#EXT-X-ENDLIST\n"));
        writeFile(movieDir_ + "/stream.m3u8", original);
        QCOMPARE(get(url(QStringLiteral("/localFile/My%20Movie/missing.m3u8"))).status, 404);
    }

    void segmentByteForByte()
    {
        for (const QString &name : {QStringLiteral("seg0.ts"), QStringLiteral("seg1.ts"), QStringLiteral("seg2.ts")}) {
            const Reply reply = get(url(QStringLiteral("/localFile/My%20Movie/") + name));
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.contentType, QByteArray("video/mp2t"));
            QCOMPARE(reply.body, readFile(movieDir_ + u'/' + name));
        }
        // A link inside the folder to a file inside the folder is served.
        QCOMPARE(get(url(QStringLiteral("/localFile/link-in.ts"))).body, readFile(movieDir_ + "/seg0.ts"));
        if (ReelcastHttpServer::ipv6LoopbackAvailable()) {
            QCOMPARE(get(url(QStringLiteral("/localFile/My%20Movie/seg1.ts"), QStringLiteral("[::1]"))).body,
                     readFile(movieDir_ + "/seg1.ts"));
        }
    }

    void ranges_data()
    {
        // `size` is the real length of seg1.ts, written S below. For example, "bytes=-10" expects
        // the slice starting at S-10 with length 10, and an end of 10·S is clipped to S-1, giving
        // length S-100.
        const qint64 size = QFileInfo(movieDir_ + "/seg1.ts").size();
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("length");
        QTest::newRow("0-99") << QByteArray("bytes=0-99") << 206 << qint64(0) << qint64(100);
        QTest::newRow("middle") << QByteArray("bytes=1000-1999") << 206 << qint64(1000) << qint64(1000);
        QTest::newRow("open end") << QByteArray("bytes=30000-") << 206 << qint64(30000) << size - 30000;
        QTest::newRow("last 10") << QByteArray("bytes=-10") << 206 << size - 10 << qint64(10);
        QTest::newRow("end past size clipped") << "bytes=100-" + QByteArray::number(size * 10) << 206 << qint64(100)
                                               << size - 100;
        // A start equal to S or beyond it cannot be served and expects 416; with several ranges,
        // the whole file comes back as a 200.
        QTest::newRow("start at size") << "bytes=" + QByteArray::number(size) + "-" << 416 << qint64(0) << qint64(0);
        QTest::newRow("start past size") << "bytes=" + QByteArray::number(size * 2) + "-" + QByteArray::number(size * 3)
                                         << 416 << qint64(0) << qint64(0);
        QTest::newRow("several: whole file") << QByteArray("bytes=0-1,5-9") << 200 << qint64(0) << size;
    }
    void ranges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, length);
        const QByteArray file = readFile(movieDir_ + "/seg1.ts");
        const Reply reply = get(url(QStringLiteral("/localFile/My%20Movie/seg1.ts")), range);
        QCOMPARE(reply.status, status);
        if (status == 416) {
            QCOMPARE(reply.contentRange, "bytes */" + QByteArray::number(file.size()));
            return;
        }
        QCOMPARE(reply.body.size(), length);
        QCOMPARE(reply.body, file.mid(first, length));
        if (status == 206) {
            // For "bytes=0-99" this is "bytes 0-99/S": the last index is inclusive, so it is first
            // + length - 1.
            QCOMPARE(reply.contentRange, "bytes " + QByteArray::number(first) + "-" +
                                             QByteArray::number(first + length - 1) + "/" +
                                             QByteArray::number(file.size()));
        }
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("root") << QByteArray("/");
        QTest::newRow("file without the prefix") << QByteArray("/My%20Movie/seg1.ts");
        QTest::newRow("playlist without the prefix") << QByteArray("/My%20Movie/stream.m3u8");
        QTest::newRow("/localFileX") << QByteArray("/localFileX/My%20Movie/seg1.ts");
        QTest::newRow("/localFile alone") << QByteArray("/localFile");
        QTest::newRow("/localFile/ alone") << QByteArray("/localFile/");
        QTest::newRow("folder") << QByteArray("/localFile/My%20Movie");
        QTest::newRow("missing") << QByteArray("/localFile/My%20Movie/seg9.ts");
        QTest::newRow("/remote") << QByteArray("/remote/My%20Movie/seg1.ts");
        QTest::newRow("..") << QByteArray("/localFile/../outside.txt");
        QTest::newRow(".. back in") << QByteArray("/localFile/My%20Movie/../seg0.ts");
        QTest::newRow(".. twice") << QByteArray("/localFile/My%20Movie/../../outside.txt");
        QTest::newRow("%2e%2e") << QByteArray("/localFile/%2e%2e/outside.txt");
        QTest::newRow("%2E%2E%2F") << QByteArray("/localFile/%2E%2E%2Foutside.txt");
        QTest::newRow("double encoded") << QByteArray("/localFile/%252e%252e/outside.txt");
        QTest::newRow(".. playlist") << QByteArray("/localFile/../Documents/My%20Movie/stream.m3u8");
        QTest::newRow("NUL") << QByteArray("/localFile/My%20Movie/seg1.ts%00.txt");
        QTest::newRow("backslash") << QByteArray("/localFile/My%20Movie%5cseg1.ts");
        QTest::newRow("backslash ..") << QByteArray("/localFile/..%5coutside.txt");
        QTest::newRow("bad escape") << QByteArray("/localFile/My%2");
        QTest::newRow("link out") << QByteArray("/localFile/link-out.txt");
        QTest::newRow("folder link out") << QByteArray("/localFile/dir-out/secret.ts");
        QTest::newRow("absolute") << QByteArray("/localFile//etc/passwd");
    }
    void refused()
    {
        QFETCH(QByteArray, target);
        // Sent with `rawGet` so that "..", escapes, NUL bytes and backslashes reach the server as
        // written; each must be a 404 that leaks neither the outside file nor a playlist.
        const auto [status, body] = rawGet(port(), target);
        QCOMPARE(status, 404);
        QVERIFY(!body.contains(outsideSecret_));
        QVERIFY(!body.contains("#EXTM3U"));
    }

    void portFallback()
    {
        stopServer();
        QTcpServer blocker;
        // Another program may hold the port already; taken is taken.
        const bool ours = blocker.listen(QHostAddress::LocalHost, LocalServerControl::DefaultPort);
        const ReelcastHttpServer *server = LocalServerControl::startServer();
        QVERIFY(server->isRunning());
        QVERIFY(port() != LocalServerControl::DefaultPort);
        // The published base URL and `urlForLocalFile` must follow the fallback port, not
        // `DefaultPort`.
        QCOMPARE(LocalServerControl::localhost(), QStringLiteral("http://127.0.0.1:%1").arg(port()));
        QCOMPARE(get(url(QStringLiteral("/test"))).body, QByteArray("test"));
        if (ReelcastHttpServer::ipv6LoopbackAvailable())
            QCOMPARE(get(url(QStringLiteral("/test"), QStringLiteral("[::1]"))).body, QByteArray("test"));
        QCOMPARE(LocalServerControl::urlForLocalFile(QStringLiteral("My Movie/seg1.ts")),
                 url(QStringLiteral("/localFile/My%20Movie/seg1.ts")));
        QCOMPARE(get(LocalServerControl::urlForLocalFile(QStringLiteral("My Movie/seg1.ts"))).body,
                 readFile(movieDir_ + "/seg1.ts"));

        // Freed, the port is taken at the first attempt again.
        stopServer();
        // Only a port this test held itself can be released and checked as the first choice.
        if (ours) {
            blocker.close();
            QVERIFY(LocalServerControl::startServer()->isRunning());
            QCOMPARE(port(), LocalServerControl::DefaultPort);
        }
        // A second server cannot share the port of the first.
        ReelcastHttpServer second(Paths::documentsDir());
        // `start` must fail on a port the shared server holds, and leave the second server not
        // running.
        QVERIFY(!second.start(LocalServerControl::startServer()->listeningPort()));
        QVERIFY(!second.isRunning());
    }

    void startAndStopRepeatedly()
    {
        ReelcastHttpServer *server = LocalServerControl::startServer();
        // While a server runs, `startServer` returns the same instance, and calling `start` again
        // on it succeeds.
        QCOMPARE(LocalServerControl::startServer(), server);
        QVERIFY(server->start(0));
        const quint16 first = server->listeningPort();
        stopServer();
        // Stopping twice is harmless, and afterwards `server()` is null.
        stopServer();
        QVERIFY(!LocalServerControl::server());
        // 0 from `rawGet` shows that nothing accepts connections on the old port.
        QCOMPARE(rawGet(first, "/test").first, 0);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(LocalServerControl::startServer()->isRunning());
            QCOMPARE(get(url(QStringLiteral("/test"))).body, QByteArray("test"));
            stopServer();
        }
        ReelcastHttpServer own(Paths::documentsDir());
        // A never-started server can be stopped; after a stop its port reads 0, and a second stop
        // does nothing.
        own.stop();
        QVERIFY(own.start(0));
        QVERIFY(own.listeningPort() != 0);
        own.stop();
        QCOMPARE(own.listeningPort(), quint16(0));
        own.stop();
    }

    void stopDuringDownload()
    {
        const QString big = Paths::documentsDir() + "/big.ts";
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 256 MiB of zeros written by resizing, large enough that the download cannot finish
            // before the stop.
            QVERIFY(file.resize(256LL * 1024 * 1024));
        }
        QVERIFY(LocalServerControl::startServer()->isRunning());
        QNetworkRequest request(url(QStringLiteral("/localFile/big.ts")));
        QNetworkReply *reply = manager_.get(request);
        // A slow reader: the server's writes block while the client is mid-download.
        reply->setReadBufferSize(64 * 1024);
        QTRY_VERIFY_WITH_TIMEOUT(reply->bytesAvailable() > 0, 10000);
        const quint16 servedOn = port();
        const int stopsBefore = BackgroundStops::sharedInstance().pendingCount();
        LocalServerControl::stopServer(); // the reply in flight stays with the manager
        // The threads are joined elsewhere, never by the caller; the write they were stuck in is
        // cut, so they end although nothing reads.
        QCOMPARE(BackgroundStops::sharedInstance().pendingCount(), stopsBefore + 1);
        // The stop adds one pending entry, which must disappear within 20 s as the blocked threads
        // end.
        QTRY_COMPARE_WITH_TIMEOUT(BackgroundStops::sharedInstance().pendingCount(), stopsBefore, 20000);
        QCOMPARE(rawGet(servedOn, "/test").first, 0);
        // The reply is cut, never completed.
        qint64 received = 0;
        // Drains the reply on each retry, so the client keeps reading while it waits for the reply
        // to be cut.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     received += reply->readAll().size();
                                     return reply->isFinished();
                                 }()),
                                 20000);
        received += reply->readAll().size();
        // Fewer bytes than the file shows the download was cut rather than completed.
        QVERIFY(received < 256LL * 1024 * 1024);
        delete reply;
        // Drops any kept connection to the stopped server before the new server is queried.
        manager_.clearConnectionCache();
        // And a new server starts at once.
        QVERIFY(LocalServerControl::startServer()->isRunning());
        QCOMPARE(get(url(QStringLiteral("/test"))).body, QByteArray("test"));
        QFile::remove(big);
    }

    void head()
    {
        QVERIFY(LocalServerControl::startServer()->isRunning());
        QNetworkReply *reply = manager_.head(QNetworkRequest(url(QStringLiteral("/localFile/My%20Movie/seg1.ts"))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // A HEAD reply announces the file's full length yet carries no body.
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(),
                 QFileInfo(movieDir_ + "/seg1.ts").size());
        QVERIFY(reply->readAll().isEmpty());
        delete reply;
    }

    void keptOpenConnectionAfterStop()
    {
        QVERIFY(LocalServerControl::startServer()->isRunning());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /test HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray first;
        // The first reply is complete when the body "test" has arrived; it shows the connection is
        // kept alive and served.
        while (!first.endsWith("test") && socket.waitForReadyRead(5000))
            first += socket.readAll();
        QVERIFY(first.startsWith("HTTP/1.1 200"));
        stopServer();
        socket.write("GET /localFile/My%20Movie/seg1.ts HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray second;
        // Reads until the server closes the connection or 5 s pass.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            second += socket.readAll();
        second += socket.readAll();
        // Answered "unavailable" and closed, or closed at once: never served.
        QVERIFY2(second.isEmpty() || second.startsWith("HTTP/1.1 503"), second.left(40).constData());
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    }

    // The application's server is stopped when the application object goes, before main returns:
    // a connection kept open to it is closed then, and none of its threads is left to run into
    // the end of the process (where the library's own data has gone).
    void theEndClosesAConnectionKeptOpen()
    {
        const SelfAsChild::Run child = SelfAsChild::run({QString::fromLatin1(EndChildArgument)});
        QVERIFY2(child.failure.isEmpty(), qPrintable(child.failure));
        // "answered" instead of "closed" would mean a server thread still served the request after
        // `main` had returned.
        QCOMPARE(child.lines, (QStringList{"main returns", "closed"}));
    }

    void testServer()
    {
        // Stopped first, so `testServer` itself must start a server before checking it.
        stopServer();
        // Starts the server when none runs, then finds it answering.
        std::optional<bool> result;
        LocalServerControl::testServer([&](bool ok) { result = ok; });
        // `QTRY_VERIFY_WITH_TIMEOUT` runs the event loop while it waits, which lets the check's
        // callback arrive.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
        QVERIFY(*result);
        QVERIFY(LocalServerControl::server()->isRunning());
    }
};

int main(int argc, char *argv[])
{
    // Runs the test class, or, when started with `EndChildArgument`, `endWithAConnectionOpen` as
    // the child.
    return SelfAsChild::main<tst_ReelcastHttpServer>(argc, argv, EndChildArgument, endWithAConnectionOpen);
}
#include "tst_ReelcastHttpServer.moc"
