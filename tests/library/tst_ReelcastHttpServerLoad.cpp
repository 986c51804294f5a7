#include "fixtures/KeepAliveLoad.h"
#include "fixtures/MediaMaker.h"
#include "library/server/Playlist.h"
#include "library/server/ReelcastHttpConnection.h"
#include "library/server/ReelcastHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

// The on-device server under a hundred clients at once, each keeping its connection open: every
// one is served while all hold their connections, and every reply carries the right bytes, the
// playlist of a copy still being written rewritten as it is for a single player.
class tst_ReelcastHttpServerLoad : public QObject
{
    Q_OBJECT

private:
    static constexpr int Clients = 100;
    static constexpr int Rounds = 2;

    QTemporaryDir root_;
    QList<KeepAliveLoad::Target> targets_;
    std::atomic<int> delaySleepCalls_{0};

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(root_.isValid());
        const QString movieDir = root_.filePath(QStringLiteral("My Movie"));
        QString error;
        // Four segments of about 2 s at 1 Mbit/s: the load stays a few seconds even on a busy machine.
        QVERIFY2(MediaMaker::makeConstantRateHls(movieDir, 8, 2, 1, &error), qPrintable(error));
        // As while the copy is still being written: no end tag, the last part of unknown length.
        const QString playlistPath = movieDir + QStringLiteral("/stream.m3u8");
        QString text = QString::fromUtf8(readFile(playlistPath));
        QVERIFY(text.contains(QStringLiteral("#EXT-X-ENDLIST")));
        text.remove(QStringLiteral("#EXT-X-ENDLIST\n"));
        const qsizetype last = text.lastIndexOf(QStringLiteral("#EXTINF:"));
        QVERIFY(last >= 0);
        text.replace(last, text.indexOf(u'\n', last) - last, QStringLiteral("#EXTINF:-1,"));
        QFile playlistFile(playlistPath);
        QVERIFY(playlistFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(playlistFile.write(text.toUtf8()) == text.toUtf8().size());
        playlistFile.close();

        Playlist expected(text);
        expected.fixNegatives();
        expected.forceEnd();
        QVERIFY(expected.stringRep().contains(QStringLiteral("#EXTINF:10,\nstream-3.ts\n#EXT-X-ENDLIST\n")));
        targets_ << KeepAliveLoad::Target{"/localFile/My%20Movie/stream.m3u8", expected.stringRep().toUtf8()};
        const QStringList segments = QDir(movieDir).entryList({QStringLiteral("stream-*.ts")}, QDir::Files, QDir::Name);
        QCOMPARE(segments.size(), 4);
        for (const QString &segment : segments) {
            const QByteArray bytes = readFile(movieDir + u'/' + segment);
            QVERIFY(bytes.size() > 100000);
            targets_ << KeepAliveLoad::Target{"/localFile/My%20Movie/" + segment.toUtf8(), bytes};
        }
        ReelcastHttpConnection::setDelaySleepHandler([this](double seconds) {
            if (seconds == 60.0)
                ++delaySleepCalls_;
        });
    }

    void cleanupTestCase() { ReelcastHttpConnection::setDelaySleepHandler({}); }

    void hundredKeptAliveClients()
    {
        ReelcastHttpServer server(root_.path());
        QString error;
        QVERIFY2(server.start(0, &error), qPrintable(error));

        KeepAliveLoad::Options options;
        options.port = server.listeningPort();
        options.clients = Clients;
        options.rounds = Rounds;
        // A client whose connection waits behind the others' gives up long before they let go.
        options.firstRequestTogether = true;
        options.requestTimeout = std::chrono::seconds(20);
        const KeepAliveLoad::Result result = KeepAliveLoad::run(options, targets_);
        server.stop();

        qInfo("%lld requests, %lld connections (%lld reopened after an idle close), slowest %lld ms, %.1f s",
              result.requests, result.connections, result.reopened,
              qint64(result.slowest.count() / 1000), result.seconds);
        QVERIFY2(result.failures == 0, qPrintable(result.errors.join(u'\n')));
        const qint64 expectedRequests = qint64(Clients) * Rounds * targets_.size();
        QCOMPARE(result.requests, expectedRequests);
        qint64 expectedBytes = 0;
        for (const auto &target : targets_)
            expectedBytes += target.expected.size();
        QCOMPARE(result.bytes, expectedBytes * Clients * Rounds);
        // One connection per client, but for one the server closed while it waited idle.
        QCOMPARE(result.connections, Clients + result.reopened);
        QCOMPARE(qint64(delaySleepCalls_.load()), expectedRequests);
    }
};

QTEST_GUILESS_MAIN(tst_ReelcastHttpServerLoad)
#include "tst_ReelcastHttpServerLoad.moc"
