/*
 * Table-driven checks of MediaPlaylist::read, which turns playlist text into parts with lengths
 * and addresses, a flag for the end marker and a master playlist's first variant, and of partAt,
 * which maps a time to a part index. The read test flattens the parts into parallel lists of
 * seconds and uris, so a whole playlist is compared with two QCOMPAREs.
 */
#include "player/MediaPlaylist.h"

#include <QTest>

// Registers QList<double> so it can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<double>)

// Reading what a playlist lists: its parts' lengths and addresses, its end marker, a master
// playlist's first stream, and which part plays when.
class TestMediaPlaylist : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void partAt_data();
    void partAt();
};

void TestMediaPlaylist::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("seconds");
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("firstVariant");

    QTest::newRow("a helper's, complete")
        << "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.000000,\nstream0.ts\n#EXTINF:1.5,\nstream1.ts\n#EXT-X-ENDLIST\n"
        << QList<double>{2, 1.5} << QStringList{"stream0.ts", "stream1.ts"} << true << "";
    // CRLF line ends and the spaces around " a.ts " are trimmed, and the BYTERANGE tag between
    // EXTINF and the address is skipped. A trailing EXTINF with no address after it still makes a
    // part, with an empty uri. There is no end marker, so complete is false.
    QTest::newRow("growing, CRLF, tags between") << "#EXTINF:4,\r\n#EXT-X-BYTERANGE:10@0\r\n a.ts \r\n#EXTINF:4,\r\n"
                                                 << QList<double>{4, 4} << QStringList{"a.ts", ""} << false << "";
    // A part with no EXTINF, a negative length, a length that is not a number and a length of
    // 100000 all read as 0 seconds, yet each address still makes its own part.
    QTest::newRow("no length, broken lengths")
        << "x.ts\n#EXTINF:-3,\ny.ts\n#EXTINF:abc,\nz.ts\n#EXTINF:100000,\nw.ts\n"
        << QList<double>{0, 0, 0, 0} << QStringList{"x.ts", "y.ts", "z.ts", "w.ts"} << false << "";
    // A master playlist lists no parts. firstVariant is the address after the first STREAM-INF
    // (low/i.m3u8), even though a higher bandwidth follows.
    QTest::newRow("master") << "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow/i.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2\nhigh/i.m3u8\n"
                            << QList<double>{} << QStringList{} << false << "low/i.m3u8";
    QTest::newRow("empty") << "" << QList<double>{} << QStringList{} << false << "";
}

void TestMediaPlaylist::read()
{
    QFETCH(QString, text);
    QFETCH(QList<double>, seconds);
    QFETCH(QStringList, uris);
    QFETCH(bool, complete);
    QFETCH(QString, firstVariant);
    const MediaPlaylist playlist = MediaPlaylist::read(text);
    QList<double> readSeconds;
    QStringList readUris;
    for (const MediaPlaylist::Part &part : playlist.parts) {
        readSeconds.append(part.seconds);
        readUris.append(part.uri);
    }
    QCOMPARE(readSeconds, seconds);
    QCOMPARE(readUris, uris);
    QCOMPARE(playlist.complete, complete);
    QCOMPARE(playlist.firstVariant, firstVariant);
}

void TestMediaPlaylist::partAt_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qsizetype>("part");
    // Parts of 2, 2.5 and 2 s start at 0, 2 and 4.5. A time exactly on a boundary belongs to the
    // part that starts there (2.0 gives 1), and 6.5 s or more gives 3, one past the last index.
    QTest::newRow("the start") << 0.0 << qsizetype(0);
    QTest::newRow("inside the first") << 1.9 << qsizetype(0);
    QTest::newRow("where the second begins") << 2.0 << qsizetype(1);
    QTest::newRow("the last") << 5.0 << qsizetype(2);
    QTest::newRow("the end") << 6.5 << qsizetype(3);
    QTest::newRow("past the end") << 60.0 << qsizetype(3);
}

void TestMediaPlaylist::partAt()
{
    QFETCH(double, seconds);
    QFETCH(qsizetype, part);
    const MediaPlaylist playlist = MediaPlaylist::read(QStringLiteral("#EXTINF:2,\na\n#EXTINF:2.5,\nb\n#EXTINF:2,\nc\n"));
    // length sums the parts: 2 + 2.5 + 2 = 6.5.
    QCOMPARE(playlist.length(), 6.5);
    QCOMPARE(playlist.partAt(seconds), part);
}

QTEST_MAIN(TestMediaPlaylist)
#include "tst_MediaPlaylist.moc"
