#include "fixtures/GrowingPlaylist.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "platform/AppLifecycle.h"
#include "foundation/QSGroupUserDefaults.h"
#include "platform/SettingsStore.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/vlc/VLCStreamLengthCalculator.h"
#include "player/vlc/VLCMovieAdaptor.h"
#include "player/vlc/VLCMovieViewController.h"
#include "player/VideoPictureWidget.h"
#include "player/overlay/MovieControlView.h"
#include "player/vlc/VlcEngine.h"
#include "support/FolderHttpServer.h"
#include "fixtures/MediaMaker.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingPlayableMovie.h"
#include "support/RecordingPlayerHost.h"
#include "support/SilentSound.h"
#include "support/TempDataRoot.h"
#include "support/StandingStill.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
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

// The libvlc player screen on real playback of ffmpeg-made HLS served over loopback.
class TestVLCMovieViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playsPausesSeeksAndEndsOnce();
    void pauseAsTheMovieStartsHolds();
    void unplayableAddressShowsOneError();
    void growingPlaylistPlaysFromItsStart();
    void resumesFromTheSavedPosition();
    void openingShowsTheStartNeverANegativeTime();
    void leavingWhileOpeningKeepsTheResumePlace();
    void repeatDoesNotEnd();
    void trackListsCarryLibvlcIds();
    void seeksNeverLeaveTheMovie();
    void tooLargePictureAsksOnce();
    void pollerStopsWhenThePlayerIsLeft();
    void stopRequestEndsPlayOnce();
    void quittingKeepsThePlaceAndStops();

private:
    void show(const QUrl &url, double saved = 1.0);
    void writeGrowingPlaylist(int segments, bool complete);

    QTemporaryDir dir_;
    std::unique_ptr<FolderHttpServer> server_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingPlayerHost> host_;
    std::unique_ptr<RecordingAlertPresenter> alerts_;
    std::unique_ptr<VLCMovieViewController> screen_;
    std::shared_ptr<RecordingPlayableMovie> movie_;
    GrowingPlaylist growing_;
};

void TestVLCMovieViewController::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    QVERIFY(MediaMaker::makeHls(dir_.path(), QStringLiteral("clip"), 6));
    QVERIFY(MediaMaker::makeHls(dir_.path(), QStringLiteral("long"), 12));
    QVERIFY(MediaMaker::makeHls(dir_.path(), QStringLiteral("huge"), 4, 4096, 2304));
    QString error;
    MediaMaker::ClipOptions clipOptions;
    clipOptions.seconds = 4;
    clipOptions.audioLanguages = {QStringLiteral("eng"), QStringLiteral("fra")};
    clipOptions.subtitleLanguages = {QStringLiteral("eng"), QStringLiteral("deu")};
    QVERIFY2(MediaMaker::makeClip(dir_.filePath(QStringLiteral("tracks.mkv")), clipOptions, &error), qPrintable(error));
    // The growing playlist starts from the long clip's segments.
    QVERIFY(growing_.load(dir_.filePath(QStringLiteral("long.m3u8"))));
    QCOMPARE(growing_.segmentCount(), 6);
    server_ = std::make_unique<FolderHttpServer>(dir_.path());
    QVERIFY(server_->isListening());
}

void TestVLCMovieViewController::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    host_ = std::make_unique<RecordingPlayerHost>();
    alerts_ = std::make_unique<RecordingAlertPresenter>();
    screen_ = std::make_unique<VLCMovieViewController>();
    // Leaving the player takes it off screen, as the shell does.
    host_->onPop = [](Screen *screen) {
        screen->beginAppearanceTransition(false, true);
        screen->endAppearanceTransition();
    };
    screen_->view()->resize(320, 200);
}

void TestVLCMovieViewController::cleanup()
{
    if (screen_ && screen_->isAppeared()) {
        screen_->beginAppearanceTransition(false, false);
        screen_->endAppearanceTransition();
    }
    screen_.reset();
    alerts_.reset();
    host_.reset();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestVLCMovieViewController::show(const QUrl &url, double saved)
{
    movie_ = std::make_shared<RecordingPlayableMovie>(url, QStringLiteral("Clip"));
    movie_->saved = saved;
    screen_->setMovieToPlay(movie_);
    screen_->view()->show();
    screen_->beginAppearanceTransition(true, false);
    screen_->endAppearanceTransition();
}

void TestVLCMovieViewController::writeGrowingPlaylist(int segments, bool complete)
{
    QVERIFY(growing_.write(dir_.filePath(QStringLiteral("growing.m3u8")), segments, complete));
}

void TestVLCMovieViewController::playsPausesSeeksAndEndsOnce()
{
    show(server_->url(QStringLiteral("long.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QVERIFY(adaptor);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(screen_->pictureView()->framesPresented() > 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(notBlank(screen_->pictureView()->grab().toImage()), 5000);
    QVERIFY(movie_->starts > 0);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(adaptor->duration() - 12) <= 1, 5000);

    // Paused within its first second, libvlc may answer 0 for the time of a stream it has
    // just begun; past it, the pause keeps a time worth comparing.
    QTRY_VERIFY_WITH_TIMEOUT(screen_->engine()->timeMs() >= 2000, 10000);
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
    QTRY_COMPARE_WITH_TIMEOUT(host_->pops.size(), 1, 20000);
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
    QTRY_COMPARE_WITH_TIMEOUT(screen_->engine()->state(), VlcStateTranslator::Paused, 15000);
    QVERIFY(!adaptor->isPlaying());
    const qint64 pausedAt = screen_->engine()->timeMs();
    QTest::qWait(1500); // proves that the movie stays paused
    QCOMPARE(screen_->engine()->state(), VlcStateTranslator::Paused);
    QCOMPARE(screen_->engine()->timeMs(), pausedAt);
    adaptor->play();
    QTRY_VERIFY_WITH_TIMEOUT(screen_->engine()->timeMs() > pausedAt, 10000);
}

void TestVLCMovieViewController::unplayableAddressShowsOneError()
{
    show(server_->url(QStringLiteral("missing.m3u8")));
    QTRY_COMPARE_WITH_TIMEOUT(alerts_->alertShows.size(), 1, 15000);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Playback failed"));
    // libvlc's stop after the failure neither closes the player nor ends the movie.
    QTest::qWait(1000); // proves that nothing more follows the failure
    QCOMPARE(alerts_->alertShows.size(), 1);
    QVERIFY(host_->pops.isEmpty());
    QCOMPARE(movie_->ends, 0);
    QVERIFY(screen_->isAppeared());
    QVERIFY(alerts_->tapAlertButton(QStringLiteral("Ok")));
    QCOMPARE(host_->pops.size(), 1);
    QCOMPARE(movie_->ends, 1);
    // Nothing was ever known of the position: nothing saved.
    QVERIFY(movie_->saves.isEmpty());
}

void TestVLCMovieViewController::growingPlaylistPlaysFromItsStart()
{
    writeGrowingPlaylist(3, false);
    show(server_->url(QStringLiteral("growing.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(screen_->pictureView()->framesPresented() > 0, 15000);
    // The length so far is the segments listed.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(adaptor->simpleDuration() - 6) < 0.5, 10000);
    // Started at its beginning (libvlc alone would start near the live end), not near 6 s.
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->requestedStartTime() == 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() > 0, 10000);
    const double early = adaptor->currentPlaybackTime();
    QVERIFY2(early < 4.0, qPrintable(QString::number(early)));
    writeGrowingPlaylist(6, true);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->duration() >= 11.5, 15000);
    QVERIFY(host_->pops.isEmpty());
}

void TestVLCMovieViewController::resumesFromTheSavedPosition()
{
    show(server_->url(QStringLiteral("long.m3u8")), 7.0);
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QCOMPARE(adaptor->requestedStartTime(), 7.0);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 7, 15000);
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

// Done while the movie still opens leaves the place it resumes from as it was.
void TestVLCMovieViewController::leavingWhileOpeningKeepsTheResumePlace()
{
    show(server_->url(QStringLiteral("long.m3u8")), 7.0);
    auto *done = screen_->helper()->controlView()->findChild<QAbstractButton *>(QStringLiteral("DoneButton.png"));
    QVERIFY(done);
    QTest::mouseClick(done, Qt::LeftButton);
    QCOMPARE(host_->pops.size(), 1);
    QCOMPARE(movie_->ends, 1);
    QVERIFY(movie_->saves.isEmpty());
}

void TestVLCMovieViewController::repeatDoesNotEnd()
{
    show(server_->url(QStringLiteral("clip.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QVERIFY(!adaptor->looping());
    adaptor->toggleLoop();
    QVERIFY(adaptor->looping());
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 15000);
    adaptor->setCurrentPlaybackTime(4);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() > 3.5, 10000);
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
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 15000);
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
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->simpleDuration() > 0, 5000);
    adaptor->setCurrentPlaybackTime(1e6);
    const double position = screen_->engine()->position();
    QVERIFY(position <= 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(host_->pops.size(), 1, 15000);
    QCOMPARE(movie_->ends, 1);
    QCOMPARE(movie_->saves.size(), 1);
    QVERIFY(std::isfinite(movie_->saves.first().first));
}

void TestVLCMovieViewController::tooLargePictureAsksOnce()
{
    show(server_->url(QStringLiteral("huge.m3u8")));
    QTRY_COMPARE_WITH_TIMEOUT(alerts_->alertShows.size(), 1, 20000);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Movie resolution is too high"));
    QCOMPARE(alerts_->alertShows.first().message,
             QStringLiteral("Your device probably can't play this movie smoothly\n\n"
                            "Streaming from the helper will probably work better"));
    QCOMPARE(alerts_->alertShows.first().buttonTitles,
             (QStringList{"Cancel", "Read about streaming", "Try anyway"}));
    QTest::qWait(1000); // proves that no second alert follows
    QCOMPARE(alerts_->alertShows.size(), 1);
    QVERIFY(alerts_->tapAlertButton(QStringLiteral("Cancel")));
    QCOMPARE(host_->pops.size(), 1);
    QVERIFY(VLCMovieViewController::pictureSizeSuitsDevice(QSize(3840, 2160)));
    QVERIFY(!VLCMovieViewController::pictureSizeSuitsDevice(QSize(4096, 2304)));
}

void TestVLCMovieViewController::pollerStopsWhenThePlayerIsLeft()
{
    // A helper stream before its first segment: libvlc knows no length, so the playlist is polled
    // for one. (Once segments are listed, libvlc may report their sum itself.)
    writeGrowingPlaylist(0, false);
    show(server_->url(QStringLiteral("growing.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->streamLengthCalculator(), 15000);
    // The poll's requests are told from libvlc's by their User-Agent.
    const auto polls = [this](qsizetype from) {
        QList<QByteArray> ours;
        for (const QByteArray &agent : server_->userAgents().mid(from)) {
            if (!agent.startsWith("VLC/"))
                ours.append(agent);
        }
        return ours;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!polls(0).isEmpty(), 10000);
    adaptor->done();
    QCOMPARE(host_->pops.size(), 1);
    QVERIFY(!adaptor->streamLengthCalculator());
    // A poll already sent as the player was left may still land on a busy machine: counted from a
    // second later, the 6 s that follow still cover a whole poll interval. libvlc's own stop runs
    // in the background and may still reload the playlist meanwhile; that is not a poll.
    QTest::qWait(1000);
    const qsizetype asked = server_->userAgents().size();
    QTest::qWait(6000); // proves that the playlist is not fetched again (the poll is every 5 s)
    const QList<QByteArray> later = polls(asked);
    QVERIFY2(later.isEmpty(), later.join(", ").constData());
}

// A stop asked for from outside still ends play: the position is saved and the movie told, once.
void TestVLCMovieViewController::stopRequestEndsPlayOnce()
{
    show(server_->url(QStringLiteral("long.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 2, 10000);
    NSNotificationCenterQS::postNotificationName(BaseMovieAdaptor::RequestStopNotification, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(movie_->ends, 1, 5000);
    QCOMPARE(movie_->saves.size(), 1);
    QVERIFY2(movie_->saves.first().first >= 2, qPrintable(QString::number(movie_->saves.first().first)));
    QCOMPARE(host_->pops.size(), 1);
    QTest::qWait(500); // proves that the movie is not ended twice
    QCOMPARE(movie_->ends, 1);
}

// Quitting while a movie plays keeps its place and stops the engine; the movie is not over, and
// once the player is left a quit saves nothing.
void TestVLCMovieViewController::quittingKeepsThePlaceAndStops()
{
    show(server_->url(QStringLiteral("long.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 2, 10000);
    NSNotificationCenterQS::postNotificationName(AppLifecycle::WillTerminateNotification, nullptr);
    QCOMPARE(movie_->saves.size(), 1);
    QVERIFY2(movie_->saves.first().first >= 2, qPrintable(QString::number(movie_->saves.first().first)));
    QVERIFY(!adaptor->isPlaying());
    QCOMPARE(movie_->ends, 0);
    QVERIFY(host_->pops.isEmpty());
    screen_->beginAppearanceTransition(false, false);
    screen_->endAppearanceTransition();
    NSNotificationCenterQS::postNotificationName(AppLifecycle::WillTerminateNotification, nullptr);
    QCOMPARE(movie_->saves.size(), 1);
}

QTEST_MAIN(TestVLCMovieViewController)
#include "tst_VLCMovieViewController.moc"
