#include "fixtures/MediaMaker.h"
#include "player/vlc/VLCMovieAdaptor.h"
#include "support/VlcPlayerScreenTest.h"

#include <QTest>

namespace {
QStringList names(const QList<VlcEngine::Track> &tracks)
{
    QStringList result;
    for (const VlcEngine::Track &track : tracks)
        result.append(track.name);
    return result;
}

QList<int> ids(const QList<VlcEngine::Track> &tracks)
{
    QList<int> result;
    for (const VlcEngine::Track &track : tracks)
        result.append(track.id);
    return result;
}
} // namespace

// The libvlc player's sound tracks, as its settings offer them, on real playback of ffmpeg-made
// clips: named by their title and language, else numbered from 1 in their order, also once an
// HLS stream has been sought (libvlc then opens its streams again under new ids).
class TestVlcTrackNames : public VlcPlayerScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void soundTracksAreNamedInOrder_data();
    void soundTracksAreNamedInOrder();
};

void TestVlcTrackNames::initTestCase()
{
    prepare();
    struct Clip
    {
        const char *name;
        int seconds;
        QStringList languages;
        QStringList titles;
    };
    const Clip clips[] = {
        {"one.mkv", 4, {""}, {}},
        {"french.mkv", 4, {"fre"}, {}},
        {"two.mkv", 4, {"eng", "ger"}, {"Director", ""}},
        {"one.m3u8", 40, {""}, {}},
        {"french.m3u8", 40, {"fre"}, {}},
    };
    for (const Clip &clip : clips) {
        MediaMaker::ClipOptions options;
        options.seconds = clip.seconds;
        options.audioLanguages = clip.languages;
        options.audioTitles = clip.titles;
        QString error;
        QVERIFY2(MediaMaker::makeClip(dir_.filePath(QString::fromLatin1(clip.name)), options, &error), qPrintable(error));
    }
}

void TestVlcTrackNames::soundTracksAreNamedInOrder_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<bool>("seek");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one track") << "one.mkv" << false << QStringList{"Disable", "Track 1"};
    QTest::newRow("a language") << "french.mkv" << false << QStringList{"Disable", "Track 1 - [French]"};
    QTest::newRow("a title and a language, then a language")
        << "two.mkv" << false << QStringList{"Disable", "Director - [English]", "Track 2 - [German]"};
    QTest::newRow("HLS, one track, sought") << "one.m3u8" << true << QStringList{"Disable", "Track 1"};
    QTest::newRow("HLS, a language, sought") << "french.m3u8" << true << QStringList{"Disable", "Track 1 - [French]"};
}

void TestVlcTrackNames::soundTracksAreNamedInOrder()
{
    QFETCH(QString, clip);
    QFETCH(bool, seek);
    QFETCH(QStringList, expected);
    // A stream from the server; a file as a file (the server cannot serve parts of one).
    show(clip.endsWith(QLatin1String(".m3u8")) ? server_->url(clip) : QUrl::fromLocalFile(dir_.filePath(clip)));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying() && adaptor->currentPlaybackTime() >= 2, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->audioTracks().size(), expected.size(), 10000);
    if (seek) {
        // Past the start's own seek (to 1 s), then well into the stream: its streams are opened
        // again, with new ids.
        const QList<int> before = ids(adaptor->audioTracks());
        adaptor->setCurrentPlaybackTime(24);
        QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 25, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(ids(adaptor->audioTracks()) != before && adaptor->audioTracks().size() == expected.size(),
                                 10000);
    }
    QCOMPARE(names(adaptor->audioTracks()), expected);
    // The current track is one of those offered.
    QVERIFY(ids(adaptor->audioTracks()).contains(adaptor->audioTrack()));
}

QTEST_MAIN(TestVlcTrackNames)
#include "tst_VlcTrackNames.moc"
