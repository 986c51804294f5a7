/*
 * Tests Playlist, which holds HLS playlist text and rewrites it in place. isFinal looks for the
 * end tag, fixNegatives replaces negative segment durations, forceEnd adds one end tag,
 * forceInteger turns durations into whole seconds, and stringRep returns the text. initTestCase
 * runs ffmpeg once to write a real three-segment playlist, kept as real_ and, with its end tag
 * removed, as unfinished_. The data functions that follow use both, so ffmpeg must be found on the
 * PATH. Further tests cover loading from disk, its size bound, and the HTTP response.
 */
#include "library/server/HTTPDataHeaderResponse.h"
#include "library/server/Playlist.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The playlist rewrites, on playlists ffmpeg writes and on hand-written edge cases.
class tst_Playlist : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString real_;       // a finished ffmpeg playlist of three 4 s segments
    QString unfinished_; // the same without its end tag, as while ffmpeg still writes

    // The member pointer lets each data-driven test name its rewrite once; the local Playlist
    // means every call starts from the given text.
    static QString rewritten(const QString &text, void (Playlist::*rewrite)())
    {
        Playlist playlist(text);
        (playlist.*rewrite)();
        return playlist.stringRep();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QProcess ffmpeg;
        // At 10 frames a second with a keyframe every 40 frames, keyframes fall every 4 s, so 12 s
        // with hls_time 4 makes exactly three 4 s segments; hls_list_size 0 keeps every segment in
        // the list.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-t", "12",
                      "-c:v", "libx264", "-preset", "ultrafast", "-g", "40", "-f", "hls", "-hls_time", "4",
                      "-hls_list_size", "0", "-hls_segment_filename", dir_.filePath("seg%d.ts"),
                      dir_.filePath("stream.m3u8")});
        // If ffmpeg cannot start or overruns the minute, this fails and no test runs on a missing
        // playlist.
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        const auto playlist = Playlist::playlistWithPath(dir_.filePath("stream.m3u8"));
        QVERIFY(playlist);
        real_ = playlist->stringRep();
        QCOMPARE(real_.count(QStringLiteral("#EXTINF:4.000000,")), 3);
        QVERIFY(real_.endsWith(QStringLiteral("#EXT-X-ENDLIST\n")));
        unfinished_ = real_;
        // Removing only the end tag line gives the text as it looks while ffmpeg is still adding
        // segments.
        unfinished_.remove(QStringLiteral("#EXT-X-ENDLIST\n"));
    }

    void isFinal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("final");
        QTest::newRow("ffmpeg finished") << real_ << true;
        QTest::newRow("ffmpeg still writing") << unfinished_ << false;
        // The tag is found in any case and on any line, but only whole: #EXT-X-END alone does not
        // count.
        QTest::newRow("lower case") << QStringLiteral("#EXTM3U\n#ext-x-endlist") << true;
        QTest::newRow("mixed case mid-text") << QStringLiteral("#EXTM3U\n#Ext-X-EndList\nseg0.ts\n") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("other end-like tag") << QStringLiteral("#EXT-X-END\n") << false;
    }
    void isFinal()
    {
        QFETCH(QString, text);
        QFETCH(bool, final);
        QCOMPARE(Playlist(text).isFinal(), final);
    }

    void fixNegatives_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The last 17-character tag #EXTINF:4.000000, becomes -1 in the input and 10 in the
        // expected text.
        QString negative = unfinished_;
        negative.replace(negative.lastIndexOf(QStringLiteral("#EXTINF:4.000000,")), 17, QStringLiteral("#EXTINF:-1,"));
        QString fixed = unfinished_;
        fixed.replace(fixed.lastIndexOf(QStringLiteral("#EXTINF:4.000000,")), 17, QStringLiteral("#EXTINF:10,"));
        QTest::newRow("ffmpeg finished: untouched") << real_ << real_;
        QTest::newRow("ffmpeg, last segment -1") << negative << fixed;
        // Only durations below zero are replaced, by 10; 0, -0, text that is not a number, and a
        // tag not at the start of its line all stay as written.
        QTest::newRow("9.98 and 0 stay") << QStringLiteral("#EXTINF:9.98,\na.ts\n#EXTINF:0,\nb.ts")
                                         << QStringLiteral("#EXTINF:9.98,\na.ts\n#EXTINF:0,\nb.ts");
        QTest::newRow("title dropped") << QStringLiteral("#EXTINF:-1,Title\na.ts") << QStringLiteral("#EXTINF:10,\na.ts");
        // A duration with no comma or with an exponent is still parsed; the rewritten tag gets a
        // comma and no title.
        QTest::newRow("no comma") << QStringLiteral("#EXTINF:-0.5\na.ts") << QStringLiteral("#EXTINF:10,\na.ts");
        QTest::newRow("exponent") << QStringLiteral("#EXTINF:-2e0,\n") << QStringLiteral("#EXTINF:10,\n");
        QTest::newRow("-0 is not below 0") << QStringLiteral("#EXTINF:-0,\na.ts") << QStringLiteral("#EXTINF:-0,\na.ts");
        QTest::newRow("not a number") << QStringLiteral("#EXTINF:abc,\na.ts") << QStringLiteral("#EXTINF:abc,\na.ts");
        QTest::newRow("tag not at line start") << QStringLiteral(" #EXTINF:-1,\n") << QStringLiteral(" #EXTINF:-1,\n");
        QTest::newRow("several") << QStringLiteral("#EXTINF:-1,\na\n#EXTINF:4,\nb\n#EXTINF:-3.5,\nc\n")
                                 << QStringLiteral("#EXTINF:10,\na\n#EXTINF:4,\nb\n#EXTINF:10,\nc\n");
        QTest::newRow("empty") << QString() << QString();
    }
    void fixNegatives()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(rewritten(text, &Playlist::fixNegatives), expected);
    }

    void forceEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ffmpeg finished: untouched") << real_ << real_;
        // forceEnd trims newlines at both ends and then adds the end tag on a line of its own.
        // Text that already has the tag, in any case, is left untouched, trailing blank lines
        // included.
        QTest::newRow("ffmpeg still writing") << unfinished_ << unfinished_ + QStringLiteral("#EXT-X-ENDLIST\n");
        QTest::newRow("trailing newlines trimmed")
            << QStringLiteral("#EXTM3U\n#EXTINF:4,\na.ts\n\n\r\n") << QStringLiteral("#EXTM3U\n#EXTINF:4,\na.ts\n#EXT-X-ENDLIST\n");
        QTest::newRow("leading newlines trimmed") << QStringLiteral("\n\n#EXTM3U") << QStringLiteral("#EXTM3U\n#EXT-X-ENDLIST\n");
        QTest::newRow("end tag in lower case kept")
            << QStringLiteral("#EXTM3U\n#ext-x-endlist\n\n") << QStringLiteral("#EXTM3U\n#ext-x-endlist\n\n");
        // Empty input has nothing to trim, so the result starts with the newline that goes before
        // the tag.
        QTest::newRow("empty") << QString() << QStringLiteral("\n#EXT-X-ENDLIST\n");
    }
    void forceEnd()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString once = rewritten(text, &Playlist::forceEnd);
        QCOMPARE(once, expected);
        // A second pass must change nothing, and exactly one end tag may exist in any case.
        QCOMPARE(rewritten(once, &Playlist::forceEnd), expected);
        QCOMPARE(once.count(QStringLiteral("#EXT-X-ENDLIST"), Qt::CaseInsensitive), 1);
    }

    void forceInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ffmpeg whole seconds: untouched") << real_ << real_;
        // Durations come from running totals rounded up: 9.6, 19.2 and 28.8 give 10, 20 and 29.
        // The tags therefore become 10, 10 and 9, which add up to the rounded total instead of
        // drifting.
        QTest::newRow("9.6 three times") << QStringLiteral("#EXTINF:9.6,\na\n#EXTINF:9.6,\nb\n#EXTINF:9.6,\nc")
                                         << QStringLiteral("#EXTINF:10,\na\n#EXTINF:10,\nb\n#EXTINF:9,\nc");
        QTest::newRow("whole already") << QStringLiteral("#EXTINF:4,\na\n#EXTINF:2,") << QStringLiteral("#EXTINF:4,\na\n#EXTINF:2,");
        // A changed tag loses its title: totals 3.5 and 7 round up to 4 and 7, giving 4 and 3.
        QTest::newRow("title dropped when changed")
            << QStringLiteral("#EXTINF:3.5,T\n#EXTINF:3.5,U") << QStringLiteral("#EXTINF:4,\n#EXTINF:3,");
        QString tenths, threes;
        for (int i = 0; i < 30; ++i)
            tenths += QStringLiteral("#EXTINF:0.1,\n");
        // The totals 0.1 … 3.0 round up to 1, 2, 3: 1, then nine 0, then 1 … and the last is 3.
        for (int i = 0; i < 30; ++i)
            threes += (i % 10 == 0) ? QStringLiteral("#EXTINF:1,\n") : QStringLiteral("#EXTINF:0,\n");
        QTest::newRow("tenths add up to exactly 3") << tenths << threes;
        // Whole totals -1 and 2 against real totals -1 and 1.5.
        QTest::newRow("negative") << QStringLiteral("#EXTINF:-1,\n#EXTINF:2.5,") << QStringLiteral("#EXTINF:-1,\n#EXTINF:3,");
        QTest::newRow("no durations") << QStringLiteral("#EXTM3U\n") << QStringLiteral("#EXTM3U\n");
        // Beyond whole seconds a double can hold: left as written, the rest still rounded.
        QTest::newRow("absurd duration") << QStringLiteral("#EXTINF:1e300,\n#EXTINF:9.6,\n#EXTINF:1e999,\n#EXTINF:9.6,")
                                         << QStringLiteral("#EXTINF:1e300,\n#EXTINF:10,\n#EXTINF:1e999,\n#EXTINF:10,");
    }
    void forceInteger()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(rewritten(text, &Playlist::forceInteger), expected);
    }

    void routesRewriteInThatOrder()
    {
        // A copy in progress whose last part is still being written plays as a finished movie.
        QString text = unfinished_ + QStringLiteral("#EXTINF:-1,\nseg3.ts\n\n");
        // fixNegatives runs first, turning -1 into 10; forceEnd then trims the trailing blank line
        // and appends the end tag, so isFinal holds.
        Playlist playlist(text);
        playlist.fixNegatives();
        playlist.forceEnd();
        QCOMPARE(playlist.stringRep(), unfinished_ + QStringLiteral("#EXTINF:10,\nseg3.ts\n#EXT-X-ENDLIST\n"));
        QVERIFY(playlist.isFinal());
    }

    void playlistWithPath()
    {
        // A missing file and a file whose bytes are not valid UTF-8 both give a null pointer.
        QVERIFY(!Playlist::playlistWithPath(dir_.filePath("missing.m3u8")));
        QFile bad(dir_.filePath("bad.m3u8"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("#EXTM3U\n\xff\xfe\n");
        bad.close();
        QVERIFY(!Playlist::playlistWithPath(bad.fileName()));
        // A playlist read from the file equals one built from real_, and dropping the end tag
        // makes two playlists unequal.
        QVERIFY(Playlist(real_) == *Playlist::playlistWithPath(dir_.filePath("stream.m3u8")));
        QVERIFY(!(Playlist(real_) == Playlist(unfinished_)));
    }

    // Read whole across many chunks, up to the bound of 16 MiB; a bigger file is no playlist.
    void playlistWithPathSizes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("a few segments") << qint64(300) << true;
        QTest::newRow("a long movie's") << qint64(200 * 1024 + 7) << true;
        QTest::newRow("at the bound") << qint64(16 * 1024 * 1024) << true;
        QTest::newRow("past the bound") << qint64(16 * 1024 * 1024 + 1) << false;
    }
    void playlistWithPathSizes()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        // Whole entries are appended until the size is reached, then the text is cut to exactly
        // size bytes, so the last entry may be partial. All of it is ASCII, so bytes and
        // characters line up in the comparison.
        QByteArray text = "#EXTM3U\n";
        for (int n = 0; text.size() < size; ++n)
            text += "#EXTINF:4.000000,\nseg" + QByteArray::number(n) + ".ts\n";
        text.truncate(size);
        QFile file(dir_.filePath(QStringLiteral("sized.m3u8")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), size);
        file.close();
        const auto playlist = Playlist::playlistWithPath(file.fileName());
        // Exactly 16 MiB is read, and one byte more gives no playlist.
        QCOMPARE(bool(playlist), read);
        if (read)
            QCOMPARE(playlist->stringRep(), QString::fromUtf8(text));
    }

    void httpResponse()
    {
        // The body is the text encoded as UTF-8, ä included, and the content type is the HLS
        // playlist MIME type.
        const auto response = Playlist(QStringLiteral("#EXTM3U\nä")).httpResponse();
        QCOMPARE(response->data(), QStringLiteral("#EXTM3U\nä").toUtf8());
        QCOMPARE(response->qsHeaders().value(QStringLiteral("Content-Type")),
                 QStringLiteral("application/vnd.apple.mpegurl"));
    }
};

QTEST_GUILESS_MAIN(tst_Playlist)
#include "tst_Playlist.moc"
