#include "fixtures/MediaMaker.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "player/BaseMovieVCHelper.h"
#include "player/VideoPictureWidget.h"
#include "player/overlay/MovieControlView.h"
#include "player/vlc/VLCMovieAdaptor.h"
#include "player/vlc/VlcEngine.h"
#include "support/StandingStill.h"
#include "support/VlcPlayerScreenTest.h"

#include <QDeadlineTimer>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// A grab with more than one colour in it: a picture, not a blank view.
bool notBlank(const QImage &image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}
} // namespace

// The libvlc player screen while it plays: pausing, speed, seeking, the end, resuming, repeat and
// tracks, on real playback of ffmpeg-made HLS served over loopback. How play ends early is
// tst_VLCMovieViewControllerEnds.
class TestVLCMovieViewController : public VlcPlayerScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void playsPausesSeeksAndEndsOnce();
    void pauseAsTheMovieStartsHolds();
    void growingPlaylistPlaysFromItsStart();
    void resumesFromTheSavedPosition();
    void openingShowsTheStartNeverANegativeTime();
    void repeatDoesNotEnd();
    void trackListsCarryLibvlcIds();
    void seeksNeverLeaveTheMovie();
};

void TestVLCMovieViewController::initTestCase()
{
    prepare();
    QVERIFY(MediaMaker::makeHls(dir_.path(), QStringLiteral("clip"), 6));
    QString error;
    MediaMaker::ClipOptions clipOptions;
    clipOptions.seconds = 4;
    clipOptions.audioLanguages = {QStringLiteral("eng"), QStringLiteral("fra")};
    clipOptions.subtitleLanguages = {QStringLiteral("eng"), QStringLiteral("deu")};
    QVERIFY2(MediaMaker::makeClip(dir_.filePath(QStringLiteral("tracks.mkv")), clipOptions, &error), qPrintable(error));
}

void TestVLCMovieViewController::playsPausesSeeksAndEndsOnce()
{
    show(server_->url(QStringLiteral("long.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QVERIFY(adaptor);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(screen_->pictureView()->framesPresented() > 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(notBlank(screen_->pictureView()->grab().toImage()), 5000);
    QVERIFY(movie_->starts > 0);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(adaptor->duration() - 12) <= 1, 5000);

    // Paused within its first second, libvlc may answer 0 for the time of a stream it has
    // just begun; past it, the pause keeps a time worth comparing.
    QTRY_VERIFY_WITH_TIMEOUT(screen_->engine()->timeMs() >= 2000, 30000);
    adaptor->pause();
    QTRY_VERIFY_WITH_TIMEOUT(!adaptor->isPlaying(), 5000);
    // libvlc's time catches up with what was decoded before the pause, then stands still; it
    // moves in steps of about 1 s.
    const std::optional<double> pausedAt =
        StandingStill::waitFor([this] { return double(screen_->engine()->timeMs()); }, 1200, 10000, 0.5);
    QVERIFY(pausedAt);
    QVERIFY2(*pausedAt >= 2000, qPrintable(QString::number(*pausedAt)));
    QTest::qWait(1500); // proves that the time stays where it stopped
    QCOMPARE(screen_->engine()->timeMs(), qint64(*pausedAt));
    adaptor->play();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 5000);
    // Pausing acts on the player's reported state.
    QTRY_COMPARE_WITH_TIMEOUT(screen_->engine()->state(), VlcStateTranslator::Playing, 5000);
    adaptor->setPlaybackRate(2.0f);
    QCOMPARE(adaptor->playbackRate(), 2.0f);
    // Paused at rate 2, played again: the rate comes back.
    adaptor->pause();
    QTRY_VERIFY_WITH_TIMEOUT(!adaptor->isPlaying(), 5000);
    QCOMPARE(adaptor->prePauseRate(), 2.0f);
    adaptor->play();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 5000);
    QCOMPARE(adaptor->playbackRate(), 2.0f);
    QCOMPARE(adaptor->prePauseRate(), 1.0f);
    adaptor->setPlaybackRate(1.0f);

    // Leaving the application pauses (the picture is on no other screen).
    QSCloudDefaults::setBool(true, VLCMovieAdaptor::PauseOnCloseKey);
    QTRY_COMPARE_WITH_TIMEOUT(screen_->engine()->state(), VlcStateTranslator::Playing, 5000);
    NSNotificationCenterQS::postNotificationName(CentralAccessFactory::WillResignActiveNotification, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!adaptor->isPlaying(), 5000);
    adaptor->play();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 5000);

    adaptor->setCurrentPlaybackTime(3);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 3, 5000);

    // The end: one save of the end position, the screen left, the movie told once.
    QTRY_COMPARE_WITH_TIMEOUT(host_->pops.size(), 1, 60000);
    QTest::qWait(700); // proves that the screen is left once only
    QCOMPARE(host_->pops.size(), 1);
    QCOMPARE(movie_->ends, 1);
    QCOMPARE(movie_->saves.size(), 1);
    QVERIFY2(movie_->saves.first().first >= 11 && movie_->saves.first().first <= 13,
             qPrintable(QString::number(movie_->saves.first().first)));
    QVERIFY(!screen_->isAppeared());
    QVERIFY(alerts_->alertShows.isEmpty());
}

// A pause asked for as the movie starts, before libvlc has reported anything (an advert announced
// at once does so): the movie waits, paused, until it is asked to play.
void TestVLCMovieViewController::pauseAsTheMovieStartsHolds()
{
    show(server_->url(QStringLiteral("long.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    adaptor->pause();
    QTRY_COMPARE_WITH_TIMEOUT(screen_->engine()->state(), VlcStateTranslator::Paused, 60000);
    QVERIFY(!adaptor->isPlaying());
    const qint64 pausedAt = screen_->engine()->timeMs();
    QTest::qWait(1500); // proves that the movie stays paused
    QCOMPARE(screen_->engine()->state(), VlcStateTranslator::Paused);
    QCOMPARE(screen_->engine()->timeMs(), pausedAt);
    adaptor->play();
    QTRY_VERIFY_WITH_TIMEOUT(screen_->engine()->timeMs() > pausedAt, 30000);
}

void TestVLCMovieViewController::growingPlaylistPlaysFromItsStart()
{
    writeGrowingPlaylist(3, false);
    show(server_->url(QStringLiteral("growing.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(screen_->pictureView()->framesPresented() > 0, 60000);
    // The length so far is the segments listed.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(adaptor->simpleDuration() - 6) < 0.5, 30000);
    // Started at its beginning (libvlc alone would start near the live end), not near 6 s.
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->requestedStartTime() == 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() > 0, 30000);
    const double early = adaptor->currentPlaybackTime();
    QVERIFY2(early < 4.0, qPrintable(QString::number(early)));
    writeGrowingPlaylist(6, true);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->duration() >= 11.5, 60000);
    QVERIFY(host_->pops.isEmpty());
}

void TestVLCMovieViewController::resumesFromTheSavedPosition()
{
    show(server_->url(QStringLiteral("long.m3u8")), 7.0);
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QCOMPARE(adaptor->requestedStartTime(), 7.0);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 7, 60000);
    QCOMPARE(adaptor->requestedStartTime(), 0.0);
    QVERIFY(adaptor->currentPlaybackTime() < 11);
}

// While libvlc opens and buffers the movie no time is known yet: the overlay shows the start,
// never a negative time, on every refresh until the saved place is reached.
void TestVLCMovieViewController::openingShowsTheStartNeverANegativeTime()
{
    show(server_->url(QStringLiteral("long.m3u8")), 7.0);
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    MovieControlView *overlay = screen_->helper()->controlView();
    QVERIFY(overlay);
    QCOMPARE(adaptor->currentPlaybackTime(), 0.0);
    QVERIFY(!adaptor->playbackTimeKnown());
    QCOMPARE(overlay->elapsedText(), QStringLiteral("00:00"));
    QCOMPARE(overlay->lengthText(), QStringLiteral("-00:00"));
    QStringList shown;
    const QDeadlineTimer deadline(20000);
    while (adaptor->currentPlaybackTime() < 7 && !deadline.hasExpired()) {
        QVERIFY2(adaptor->currentPlaybackTime() >= 0, qPrintable(QString::number(adaptor->currentPlaybackTime())));
        const QString texts = overlay->elapsedText() + QLatin1Char(' ') + overlay->lengthText();
        if (shown.isEmpty() || shown.last() != texts)
            shown << texts;
        QVERIFY2(!overlay->elapsedText().startsWith(QLatin1Char('-')) && !overlay->lengthText().startsWith(u"--"),
                 qPrintable(shown.join(QStringLiteral(", "))));
        QTest::qWait(20);
    }
    QVERIFY2(adaptor->currentPlaybackTime() >= 7, qPrintable(shown.join(QStringLiteral(", "))));
    QVERIFY(adaptor->playbackTimeKnown());
}

void TestVLCMovieViewController::repeatDoesNotEnd()
{
    show(server_->url(QStringLiteral("clip.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QVERIFY(!adaptor->looping());
    adaptor->toggleLoop();
    QVERIFY(adaptor->looping());
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 60000);
    adaptor->setCurrentPlaybackTime(4);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() > 3.5, 30000);
    // Past the end and round again.
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying() && adaptor->currentPlaybackTime() > 0
                                 && adaptor->currentPlaybackTime() < 3,
                             20000);
    QVERIFY(host_->pops.isEmpty());
    QVERIFY(movie_->saves.isEmpty());
    QCOMPARE(movie_->ends, 0);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 5000);
    adaptor->toggleLoop();
    QVERIFY(!adaptor->looping());
}

void TestVLCMovieViewController::trackListsCarryLibvlcIds()
{
    show(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("tracks.mkv"))));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->audioTracks().size(), 3, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->subtitleTracks().size(), 3, 5000);
    const QList<VlcEngine::Track> audio = adaptor->audioTracks();
    const QList<VlcEngine::Track> subtitles = adaptor->subtitleTracks();
    // "Disable" first (-1), then the tracks with ids that libvlc itself accepts.
    QCOMPARE(audio.first().id, -1);
    QCOMPARE(subtitles.first().id, -1);
    QVERIFY(audio[1].id >= 0 && audio[2].id > audio[1].id);
    // The media's own account of its streams uses the same ids, with the languages written.
    QStringList streams;
    for (const VlcEngine::MediaTrack &track : adaptor->trackInfo()) {
        QVERIFY(!track.codec.isEmpty());
        if (track.kind == VlcEngine::MediaTrack::Video) {
            streams.append(QStringLiteral("video"));
            continue;
        }
        const QList<VlcEngine::Track> &listed = track.kind == VlcEngine::MediaTrack::Audio ? audio : subtitles;
        const bool inList = std::any_of(listed.begin(), listed.end(), [&](const auto &t) { return t.id == track.id; });
        streams.append(QStringLiteral("%1 %2%3").arg(track.kind == VlcEngine::MediaTrack::Audio ? u"audio"_s : u"text"_s,
                                                     track.language, inList ? u""_s : u" (not listed)"_s));
    }
    streams.sort();
    QCOMPARE(streams, (QStringList{u"audio eng"_s, u"audio fra"_s, u"text deu"_s, u"text eng"_s, u"video"_s}));
    screen_->engine()->setAudioTrack(audio[2].id);
    QTRY_COMPARE_WITH_TIMEOUT(screen_->engine()->audioTrack(), audio[2].id, 5000);
    screen_->engine()->setSubtitleTrack(subtitles[1].id);
    QTRY_COMPARE_WITH_TIMEOUT(screen_->engine()->subtitleTrack(), subtitles[1].id, 5000);
}

void TestVLCMovieViewController::seeksNeverLeaveTheMovie()
{
    show(server_->url(QStringLiteral("clip.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    // Before anything is known: no length, no fraction made up from it.
    adaptor->setCurrentPlaybackTime(3);
    adaptor->setCurrentPlaybackTime(std::nan(""));
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->simpleDuration() > 0, 5000);
    // Sent past its end once it shows its pictures: an end before the first is a failure.
    QTRY_VERIFY_WITH_TIMEOUT(screen_->pictureView()->framesPresented() > 0, 60000);
    // Far past the end: the movie goes to its end, not beyond, and ends there.
    adaptor->setCurrentPlaybackTime(1e6);
    QTRY_COMPARE_WITH_TIMEOUT(host_->pops.size(), 1, 60000);
    QCOMPARE(movie_->ends, 1);
    QCOMPARE(movie_->saves.size(), 1);
    QVERIFY(std::isfinite(movie_->saves.first().first));
    QVERIFY2(movie_->saves.first().first <= adaptor->simpleDuration() + 1,
             qPrintable(QString::number(movie_->saves.first().first)));
}

QTEST_MAIN(TestVLCMovieViewController)
#include "tst_VLCMovieViewController.moc"
