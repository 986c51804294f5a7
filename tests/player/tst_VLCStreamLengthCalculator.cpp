/*
 * Tests a poller that reads an HLS playlist from a file or HTTP address and reports its total
 * length and whether it is complete. The static parsePlaylist does the parsing on its own. The
 * poller makes its first read by itself after construction and emits playlistRead after each read.
 * Later reads are timed through FakeScheduler, so the tests move time by calling advance and never
 * wait out real seconds. Reading stops once the playlist is complete or the poller is destroyed.
 */
#include "player/vlc/VLCStreamLengthCalculator.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestVLCStreamLengthCalculator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void growingPlaylistPollsUntilComplete();
    void notAPlaylistIsNeverFetched();
    void failedFetchRetriesAfterTenSeconds();
    void releasedPollerStopsPolling();
    void errorPageIsNotAPlaylist();
    void logsEachLengthRead();

private:
    // Truncating makes each call replace the whole playlist. A failed QVERIFY here returns only
    // from this helper, but the test is still marked as failed.
    static void write(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
};

void TestVLCStreamLengthCalculator::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("complete");
    // The tags in this header add nothing to the length, so the three 10.0 segments below give
    // exactly 30.0.
    const QString head = QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n");
    QTest::newRow("three segments, growing")
        << head + "#EXTINF:10.0,\na0.ts\n#EXTINF:10.0,\na1.ts\n#EXTINF:10.0,\na2.ts\n" << 30.0 << false;
    // 4.000000 + 2.5 = 6.5, and the end tag makes the playlist complete.
    QTest::newRow("end marker") << head + "#EXTINF:4.000000,\na0.ts\n#EXTINF:2.5,\na1.ts\n#EXT-X-ENDLIST\n"
                                << 6.5 << true;
    QTest::newRow("title after the comma") << QStringLiteral("#EXTINF:9.5,Part one\nx.ts\n") << 9.5 << false;
    QTest::newRow("no comma") << QStringLiteral("#EXTINF:3\nx.ts\n") << 3.0 << false;
    QTest::newRow("CRLF lines") << QStringLiteral("#EXTINF:2.0,\r\nx.ts\r\n#EXT-X-ENDLIST\r\n") << 2.0 << true;
    // Empty and non-numeric durations are skipped rather than counted as zero, so only the 1 is
    // added.
    QTest::newRow("no number") << QStringLiteral("#EXTINF:,\nx.ts\n#EXTINF:abc,\ny.ts\n#EXTINF:1,\nz.ts\n") << 1.0
                               << false;
    // -5 is negative and 1e999 overflows a double to infinity, so both are dropped and only the 4
    // counts.
    QTest::newRow("negative and infinite are ignored")
        << QStringLiteral("#EXTINF:-5,\nx.ts\n#EXTINF:1e999,\ny.ts\n#EXTINF:4,\nz.ts\n") << 4.0 << false;
    // A tag is recognised only at the very start of a line, so a leading space hides both the
    // duration and the end marker.
    QTest::newRow("tag not at line start") << QStringLiteral(" #EXTINF:7,\nx.ts\n #EXT-X-ENDLIST\n") << 0.0 << false;
    QTest::newRow("empty") << QString() << 0.0 << false;
}

void TestVLCStreamLengthCalculator::parse()
{
    QFETCH(QString, text);
    QFETCH(double, length);
    QFETCH(bool, complete);
    // No poller, file or network is needed, because parsePlaylist is static.
    const VLCStreamLengthCalculator::Playlist playlist = VLCStreamLengthCalculator::parsePlaylist(text);
    QCOMPARE(playlist.length, length);
    QCOMPARE(playlist.complete, complete);
}

void TestVLCStreamLengthCalculator::growingPlaylistPollsUntilComplete()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("index.m3u8"));
    write(path, "#EXTM3U\n#EXTINF:10.0,\na0.ts\n#EXTINF:9.9,\na1.ts\n#EXTINF:10.0,\na2.ts\n");

    // The first read needs no scheduler advance, so the test only waits for the signal.
    VLCStreamLengthCalculator poller(QUrl::fromLocalFile(path));
    QSignalSpy reads(&poller, &VLCStreamLengthCalculator::playlistRead);
    QTRY_COMPARE_WITH_TIMEOUT(reads.count(), 1, 5000);
    // 10.0 + 9.9 + 10.0 = 29.9, which is below 30, so the next read is due 5000 ms later.
    QCOMPARE(poller.streamLength(), 29.9);
    QVERIFY(!poller.streamIsComplete());

    // Below 30 s the next read comes 5 s later.
    write(path, "#EXTM3U\n#EXTINF:10.0,\na0.ts\n#EXTINF:10.0,\na1.ts\n#EXTINF:10.0,\na2.ts\n");
    // 4999 ms is one millisecond short of the 5 s gap, so the read count must still be 1.
    scheduler.advance(4999);
    QTest::qWait(50); // proves that no read comes before its time
    QCOMPARE(reads.count(), 1);
    scheduler.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(reads.count(), 2, 5000);
    QCOMPARE(poller.streamLength(), 30.0);

    // From 30 s on, 10 s later.
    write(path, "#EXTM3U\n#EXTINF:10.0,\na0.ts\n#EXTINF:10.0,\na1.ts\n#EXTINF:10.0,\na2.ts\n"
                "#EXTINF:5.0,\na3.ts\n#EXT-X-ENDLIST\n");
    // The length is now 30.0, which moves the gap to 10000 ms. 9999 ms stops one short of it.
    scheduler.advance(9999);
    QTest::qWait(50); // proves that no read comes before its time
    QCOMPARE(reads.count(), 2);
    scheduler.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(reads.count(), 3, 5000);
    // 30 + 5 = 35, and the end tag marks the playlist complete, which stops further scheduling.
    QCOMPARE(poller.streamLength(), 35.0);
    QVERIFY(poller.streamIsComplete());

    // Complete: no more reads.
    QCOMPARE(scheduler.pendingCount(), 0);
}

void TestVLCStreamLengthCalculator::notAPlaylistIsNeverFetched()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    LocalHttpServer server;
    // Neither address has an extension starting with m3u8. The poller therefore sends no request
    // and keeps its length at 0.
    VLCStreamLengthCalculator mp4(server.url(QStringLiteral("/movie.mp4")));
    VLCStreamLengthCalculator noExtension(server.url(QStringLiteral("/m3u8")));
    QTest::qWait(200); // with the next two lines: proves that no fetch ever goes out
    // A whole minute covers both the 5 s and the 10 s gaps, so any scheduled fetch would have
    // fired.
    scheduler.advance(60000);
    QTest::qWait(100); // and after a whole minute on the fake clock
    QVERIFY(server.requests.isEmpty());
    QCOMPARE(mp4.streamLength(), 0.0);

    // The extension only has to begin with "m3u8", in any case.
    VLCStreamLengthCalculator upper(server.url(QStringLiteral("/index.M3U8x")));
    // Upper-case letters and trailing characters after "m3u8" still count as a playlist.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 5000);
}

void TestVLCStreamLengthCalculator::failedFetchRetriesAfterTenSeconds()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    LocalHttpServer server;
    // Every request gets a 404, so each fetch fails.
    server.setStatus(404);
    VLCStreamLengthCalculator poller(server.url(QStringLiteral("/index.m3u8")));
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 5000);
    // A failed fetch leaves exactly one retry pending.
    QTRY_COMPARE_WITH_TIMEOUT(scheduler.pendingCount(), 1, 5000);
    // Retries wait 10000 ms, so stopping at 9999 must not send a second request.
    scheduler.advance(9999);
    QTest::qWait(50); // proves that no fetch goes out before its time
    QCOMPARE(server.requests.size(), 1);
    scheduler.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 5000);
    QCOMPARE(poller.streamLength(), 0.0);
}

void TestVLCStreamLengthCalculator::releasedPollerStopsPolling()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    LocalHttpServer server;
    server.setStatus(404);
    {
        // The inner scope destroys the poller while its retry is still pending.
        VLCStreamLengthCalculator poller(server.url(QStringLiteral("/index.m3u8")));
        QTRY_COMPARE_WITH_TIMEOUT(scheduler.pendingCount(), 1, 5000);
    }
    // Destruction removes the pending task right away, not when the task would have fired.
    QCOMPARE(scheduler.pendingCount(), 0);
    scheduler.advance(60000);
    QTest::qWait(50); // proves that no fetch goes out any more
    QCOMPARE(server.requests.size(), 1);
}

void TestVLCStreamLengthCalculator::errorPageIsNotAPlaylist()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    // Answers every request with a 404 whose body looks like a playlist.
    LocalHttpServer server;
    // The body would parse to 5 s. A length of 0 shows that the status is checked before the body
    // is parsed.
    server.setReply({404, "#EXTINF:5,\nx.ts\n"});
    VLCStreamLengthCalculator poller(server.url(QStringLiteral("/index.m3u8")));
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(scheduler.pendingCount(), 1, 5000);
    QCOMPARE(poller.streamLength(), 0.0);
    // Retried as a failure: 10 s later.
    scheduler.advance(9999);
    QTest::qWait(50); // proves that no fetch goes out before its time
    QCOMPARE(server.requests.size(), 1);
    scheduler.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 5000);
}

void TestVLCStreamLengthCalculator::logsEachLengthRead()
{
    // The default is 7. It is put back before the checks below, because a failing check returns
    // early and would otherwise leave the level raised for later tests.
    QCOMPARE(VLCStreamLengthCalculator::logLevel(), 7);
    VLCStreamLengthCalculator::setLogLevel(31);
    LogCapture capture;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("index.m3u8"));
    write(path, "#EXTM3U\n#EXTINF:12.5,\na0.ts\n#EXT-X-ENDLIST\n");
    VLCStreamLengthCalculator poller(QUrl::fromLocalFile(path));
    QSignalSpy reads(&poller, &VLCStreamLengthCalculator::playlistRead);
    QTRY_COMPARE_WITH_TIMEOUT(reads.count(), 1, 5000);
    const QStringList lines = capture.texts(LogFlagVerbose);
    VLCStreamLengthCalculator::setLogLevel(7);
    // 12.5 is printed with six decimals.
    QVERIFY2(lines.contains(QStringLiteral("steam length updated to: 12.500000")), qPrintable(lines.join(u'|')));
    QVERIFY(lines.contains(QStringLiteral("playlist is complete")));
}

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestVLCStreamLengthCalculator)
#include "tst_VLCStreamLengthCalculator.moc"
