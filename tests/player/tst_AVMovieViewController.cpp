#include "fixtures/GrowingPlaylist.h"
#include "fixtures/MediaMaker.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "platform/AppLifecycle.h"
#include "platform/BackgroundStops.h"
#include "platform/SettingsStore.h"
#include "platform/ui/ProgressHUD.h"
#include "player/gstreamer/APLPlayerView.h"
#include "player/gstreamer/AVMovieAdaptor.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/gstreamer/AVMovieViewManager.h"
#include "player/gstreamer/GstEngine.h"
#include "player/VideoPictureWidget.h"
#include "player/BaseMovieVCHelper.h"
#include "player/overlay/MovieControlView.h"
#include "support/FailedPlayback.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/LogCapture.h"
#include "support/PlaybackHttpServer.h"
#include "support/PlaybackSpeed.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingAnalyticsReporter.h"
#include "support/RecordingPlayableMovie.h"
#include "support/RecordingPlayerHost.h"
#include "support/TempDataRoot.h"
#include "support/StandingStill.h"

#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {
// A grab with more than one colour in it: a picture, not a blank view.
bool notBlank(const QImage &image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

QString hudTitle(AVMovieViewController &screen)
{
    return screen.hud() ? screen.hud()->labelText() : QString();
}
} // namespace

// The platform player screen and its adaptor on real playbin playback of ffmpeg-made HLS served
// over loopback.
class TestAVMovieViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playsPausesSeeksAndEndsOnce();
    void seeksLandOnWholeSeconds_data();
    void seeksLandOnWholeSeconds();
    void positionFollowsASeekMadeWhileSettling_data();
    void positionFollowsASeekMadeWhileSettling();
    void pauseWhilePausedRemembersNormalSpeed();
    void missingMovieShowsOneErrorAndStays();
    void endingBeforeItsFirstPictureFails_data();
    void endingBeforeItsFirstPictureFails();
    void growingPlaylistPlaysFromItsStart();
    void slowStartShowsItsHudOnTheFakeClock();
    void openingReadsTheStart();
    void stallShowsBufferingUntilPlayingAgain();
    void scalingModeIsAppliedAndStored();
    void quittingKeepsThePlaceAndStops();
    void endedMovieLetsGoOfItsPlaybin();

private:
    void show(const QUrl &url, double saved = 1.0);
    void leave();
    void writeGrowingPlaylist(int segments, bool complete);

    QTemporaryDir dir_;
    std::unique_ptr<PlaybackHttpServer> server_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingPlayerHost> host_;
    std::unique_ptr<RecordingAlertPresenter> alerts_;
    std::unique_ptr<RecordingAnalyticsReporter> analytics_;
    std::unique_ptr<AVMovieViewController> screen_;
    std::shared_ptr<RecordingPlayableMovie> movie_;
    GrowingPlaylist growing_;
};

void TestAVMovieViewController::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(MediaMaker::makeHls(dir_.path(), QStringLiteral("long"), 12));
    QVERIFY(growing_.load(dir_.filePath(QStringLiteral("long.m3u8"))));
    QCOMPARE(growing_.segmentCount(), 6);
    QString error;
    QVERIFY2(MediaMaker::makePictureLessHls(dir_.path(), QStringLiteral("pictureless"), &error), qPrintable(error));
    QVERIFY2(MediaMaker::makeSoundOnlyHls(dir_.path(), QStringLiteral("sound"), &error), qPrintable(error));
}

void TestAVMovieViewController::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    server_ = std::make_unique<PlaybackHttpServer>(dir_.path());
    host_ = std::make_unique<RecordingPlayerHost>();
    alerts_ = std::make_unique<RecordingAlertPresenter>();
    analytics_ = std::make_unique<RecordingAnalyticsReporter>();
    screen_ = std::make_unique<AVMovieViewController>();
    // Leaving the player takes it off screen, as the shell does.
    host_->onPop = [this](Screen *) { leave(); };
    screen_->view()->resize(320, 200);
}

void TestAVMovieViewController::cleanup()
{
    leave();
    screen_.reset();
    analytics_.reset();
    alerts_.reset();
    host_.reset();
    server_.reset();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestAVMovieViewController::show(const QUrl &url, double saved)
{
    movie_ = std::make_shared<RecordingPlayableMovie>(url, QStringLiteral("Clip"));
    movie_->saved = saved;
    screen_->setMovieToPlay(movie_);
    screen_->view()->show();
    screen_->beginAppearanceTransition(true, false);
    screen_->endAppearanceTransition();
}

void TestAVMovieViewController::leave()
{
    if (screen_ && screen_->isAppeared()) {
        screen_->beginAppearanceTransition(false, false);
        screen_->endAppearanceTransition();
    }
}

void TestAVMovieViewController::writeGrowingPlaylist(int segments, bool complete)
{
    QVERIFY(growing_.write(dir_.filePath(QStringLiteral("growing.m3u8")), segments, complete));
}

void TestAVMovieViewController::playsPausesSeeksAndEndsOnce()
{
    show(server_->url(QStringLiteral("long.m3u8")));
    AVMovieAdaptor *adaptor = screen_->adaptor();
    QVERIFY(adaptor);
    // The load began as the screen appeared, before it listened: it still says so.
    QCOMPARE(adaptor->playbackStatus(), std::optional<int>(GstEngine::Loading));
    QCOMPARE(hudTitle(*screen_), QStringLiteral("Initialising"));
    QCOMPARE(screen_->hud()->detailsLabelText(), QStringLiteral("Please wait, this can take a minute or so..."));
    QCOMPARE(screen_->hud()->yOffset(), -45.0);
    QVERIFY(screen_->hud()->testAttribute(Qt::WA_TransparentForMouseEvents));
    bool watched = false;
    for (const auto &event : analytics_->events)
        watched = watched || event.name == QLatin1String("watchMovie2");
    QVERIFY(watched);

    QTRY_COMPARE_WITH_TIMEOUT(adaptor->playbackStatus(), std::optional<int>(GstEngine::Playing), 60000);
    QVERIFY(!screen_->hud());
    QVERIFY(movie_->starts > 0);
    QVERIFY(adaptor->isPlaying());
    auto *picture = static_cast<APLPlayerView *>(screen_->movieView())->picture();
    QTRY_VERIFY_WITH_TIMEOUT(picture->framesPresented() > 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(notBlank(screen_->movieView()->grab().toImage()), 5000);
    QVERIFY(qAbs(adaptor->duration() - 12) < 0.5);

    adaptor->pause();
    QVERIFY(!adaptor->isPlaying());
    QCOMPARE(adaptor->playbackRate(), 1.0f);
    // The pause has taken hold once the position has stood still for a while; it stays so.
    const std::optional<double> pausedAt =
        StandingStill::waitFor([adaptor] { return adaptor->currentPlaybackTime(); }, 200, 5000);
    QVERIFY(pausedAt);
    QTest::qWait(700); // proves that the position does not move
    QVERIFY(qAbs(adaptor->currentPlaybackTime() - *pausedAt) < 0.05);
    adaptor->play();
    QVERIFY(adaptor->isPlaying());

    // Twice as fast, kept across a pause.
    adaptor->setPlaybackRate(2.0f);
    QCOMPARE(adaptor->playbackRate(), 2.0f);
    adaptor->pause();
    QCOMPARE(adaptor->prePauseRate(), 2.0f);
    adaptor->play();
    QCOMPARE(adaptor->playbackRate(), 2.0f);
    QCOMPARE(adaptor->prePauseRate(), 1.0f);
    // Measured from the start, where the whole clip lies ahead: on a busy machine the readings may
    // come late, and a measure begun near the end would meet it first.
    adaptor->setCurrentPlaybackTime(0);
    QCOMPARE(adaptor->playbackRate(), 2.0f);
    const std::optional<double> speed =
        PlaybackSpeed::measure([adaptor] { return adaptor->currentPlaybackTime(); }, 1.0, 15000);
    QVERIFY2(speed, qPrintable(QString::number(adaptor->currentPlaybackTime())));
    QVERIFY2(*speed > 1.4, qPrintable(QString::number(*speed)));
    adaptor->setPlaybackRate(1.0f);

    adaptor->setCurrentPlaybackTime(8.4);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 8.0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(host_->pops.size() == 1, 30000);
    QTest::qWait(800); // proves that the screen is left once only
    QCOMPARE(host_->pops.size(), 1);
    QCOMPARE(movie_->ends, 1);
    QCOMPARE(movie_->saves.size(), 1);
    QVERIFY2(movie_->saves[0].first > 11.0, qPrintable(QString::number(movie_->saves[0].first)));
    QVERIFY(qAbs(movie_->saves[0].second - 12.0) < 0.5);
    QVERIFY(!screen_->isAppeared());

    // The same address again plays again, from its saved position.
    show(server_->url(QStringLiteral("long.m3u8")), 10.0);
    QCOMPARE(hudTitle(*screen_), QStringLiteral("Initialising"));
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->playbackStatus(), std::optional<int>(GstEngine::Playing), 60000);
    QVERIFY(adaptor->currentPlaybackTime() >= 10.0);
    QTRY_VERIFY_WITH_TIMEOUT(host_->pops.size() == 2, 30000);
    QCOMPARE(movie_->saves.size(), 1);
    QCOMPARE(movie_->ends, 1);
}

void TestAVMovieViewController::seeksLandOnWholeSeconds_data()
{
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("expected");
    QTest::newRow("before the first second") << 0.4 << 1.0;
    QTest::newRow("rounded up") << 10.6 << 11.0;
    QTest::newRow("rounded down") << 5.2 << 5.0;
    QTest::newRow("not a number") << std::nan("") << 3.0;
}

void TestAVMovieViewController::seeksLandOnWholeSeconds()
{
    QFETCH(double, target);
    QFETCH(double, expected);
    show(server_->url(QStringLiteral("long.m3u8")), 3.0);
    AVMovieAdaptor *adaptor = screen_->adaptor();
    adaptor->pause();
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(adaptor->currentPlaybackTime() - 3.0) < 0.05, 30000);
    adaptor->setCurrentPlaybackTime(target);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(adaptor->currentPlaybackTime() - expected) < 0.05, 5000);
    QTest::qWait(300); // proves that the position stays there
    QVERIFY2(qAbs(adaptor->currentPlaybackTime() - expected) < 0.05,
             qPrintable(QString::number(adaptor->currentPlaybackTime())));
}

void TestAVMovieViewController::positionFollowsASeekMadeWhileSettling_data()
{
    QTest::addColumn<bool>("faster");
    QTest::addColumn<bool>("pausedAndPlayed");
    QTest::newRow("after a change of speed") << true << false;
    QTest::newRow("after a pause") << false << true;
}

// A seek made as a change of speed or a pause still settles: playbin says it has settled seconds
// late, or not at all, while the movie plays on from where it was sent. The position follows it.
void TestAVMovieViewController::positionFollowsASeekMadeWhileSettling()
{
    QFETCH(bool, faster);
    QFETCH(bool, pausedAndPlayed);
    show(server_->url(QStringLiteral("long.m3u8")));
    AVMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->playbackStatus(), std::optional<int>(GstEngine::Playing), 60000);
    auto *picture = static_cast<APLPlayerView *>(screen_->movieView())->picture();
    if (faster)
        adaptor->setPlaybackRate(2.0f);
    if (pausedAndPlayed) {
        adaptor->pause();
        adaptor->play();
    }
    adaptor->setCurrentPlaybackTime(0);
    // Ten pictures after the seek, a second of the clip has been shown from its first second on.
    const int frames = picture->framesPresented();
    QVERIFY(QTest::qWaitFor([&] { return picture->framesPresented() >= frames + 10; }, 10000));
    QVERIFY2(adaptor->currentPlaybackTime() >= 1.5, qPrintable(QString::number(adaptor->currentPlaybackTime())));
}

void TestAVMovieViewController::pauseWhilePausedRemembersNormalSpeed()
{
    show(server_->url(QStringLiteral("long.m3u8")));
    AVMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->playbackStatus(), std::optional<int>(GstEngine::Playing), 60000);
    adaptor->setPlaybackRate(2.0f);
    adaptor->pause();
    adaptor->pause();
    QCOMPARE(adaptor->prePauseRate(), 1.0f);
    adaptor->play();
    QCOMPARE(adaptor->playbackRate(), 1.0f);
    // A new movie starts at normal speed.
    adaptor->setPlaybackRate(2.0f);
    adaptor->pause();
    screen_->setMovieToPlay(movie_);
    QCOMPARE(adaptor->prePauseRate(), 1.0f);
}

// A movie that cannot be had is said once, and the screen stays for the user to leave.
void TestAVMovieViewController::missingMovieShowsOneErrorAndStays()
{
    show(server_->url(QStringLiteral("missing.m3u8")));
    AVMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->playbackStatus(), std::optional<int>(GstEngine::Failed), 30000);
    QTest::qWait(1000); // proves that no second alert follows
    QCOMPARE(alerts_->alertShows.size(), 1);
    QCOMPARE(alerts_->alertShows[0].title, QStringLiteral("Not Found"));
    QVERIFY(!screen_->hud());
    QVERIFY(host_->pops.isEmpty());
    QVERIFY(screen_->isAppeared());
    QCOMPARE(movie_->ends, 0);
    QVERIFY(!adaptor->isPlaying());
    // Done leaves, saving nothing the engine does not know.
    adaptor->done();
    QCOMPARE(host_->pops.size(), 1);
    QCOMPARE(movie_->ends, 1);
}

void TestAVMovieViewController::endingBeforeItsFirstPictureFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fails");
    QTest::newRow("no whole picture") << QStringLiteral("pictureless.m3u8") << true;
    QTest::newRow("sound only") << QStringLiteral("sound.m3u8") << false;
}

// playbin plays a movie never played before (from 1 s in) that holds no whole picture to its end
// at once, without an error: that end is a failure, told with the movie's suggestion, and the player stays until Ok. A movie with
// no picture to show (sound only) ends as any other.
void TestAVMovieViewController::endingBeforeItsFirstPictureFails()
{
    QFETCH(QString, name);
    QFETCH(bool, fails);
    show(server_->url(name));
    movie_->suggestion = QStringLiteral("Trying a lower resolution may help");
    AVMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->playbackStatus(), std::optional<int>(GstEngine::Ended), 60000);
    auto *picture = static_cast<APLPlayerView *>(screen_->movieView())->picture();
    QCOMPARE(picture->framesPresented(), 0);
    QVERIFY(!screen_->hud());
    if (!fails) {
        QCOMPARE(host_->pops.size(), 1);
        QVERIFY(alerts_->alertShows.isEmpty());
        return;
    }
    FailedPlayback::check(*alerts_, *host_, *movie_);
}

void TestAVMovieViewController::growingPlaylistPlaysFromItsStart()
{
    writeGrowingPlaylist(3, false);
    show(server_->url(QStringLiteral("growing.m3u8")));
    AVMovieAdaptor *adaptor = screen_->adaptor();
    // Where the movie is as it starts to play, read as its status changes (a busy machine would
    // read it late): near its start, where playbin alone would start near the playlist's end.
    double startedAt = -1;
    QObject reader;
    connect(screen_->movieViewManager()->player(), &GstEngine::playbackStatusChanged, &reader, [&](int status) {
        if (status == GstEngine::Playing && startedAt < 0)
            startedAt = adaptor->currentPlaybackTime();
    });
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->playbackStatus(), std::optional<int>(GstEngine::Playing), 60000);
    QVERIFY2(startedAt >= 0 && startedAt < 3.0, qPrintable(QString::number(startedAt)));
    auto *picture = static_cast<APLPlayerView *>(screen_->movieView())->picture();
    QTRY_VERIFY_WITH_TIMEOUT(picture->framesPresented() > 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(adaptor->duration() - 6.0) < 0.5, 5000);
    writeGrowingPlaylist(6, true);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(adaptor->duration() - 12.0) < 0.5, 60000);
    QVERIFY(adaptor->currentPlaybackTime() < 12.0);
}

void TestAVMovieViewController::slowStartShowsItsHudOnTheFakeClock()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    LogCapture log;
    server_->holdBack(QStringLiteral("long.m3u8"), 25000);
    show(server_->url(QStringLiteral("long.m3u8")));
    QCOMPARE(hudTitle(*screen_), QStringLiteral("Initialising"));
    QTRY_VERIFY_WITH_TIMEOUT(server_->requested.contains(QStringLiteral("long.m3u8")), 30000);
    scheduler.advance(19999);
    QCOMPARE(hudTitle(*screen_), QStringLiteral("Initialising"));
    scheduler.advance(1);
    QCOMPARE(hudTitle(*screen_), QStringLiteral("This is taking unusually long."));
    QCOMPARE(screen_->hud()->detailsLabelText(), QStringLiteral("There may be a problem with the connection quality"));
    QVERIFY(log.errors().contains(QStringLiteral("slowInitalisation in AVMovieVC")));
    scheduler.advance(4000);
    QCOMPARE(hudTitle(*screen_), QStringLiteral("This is taking unusually long."));
    // The playlist arrives; the first advance of the position hides the HUD.
    scheduler.advance(1000);
    scheduler.followRealTimeUntil([&] { return screen_->adaptor()->playbackStatus() == GstEngine::Playing; });
    QCOMPARE(screen_->adaptor()->playbackStatus(), std::optional<int>(GstEngine::Playing));
    QVERIFY(!screen_->hud());
    QVERIFY(movie_->starts > 0);
    leave();
}

// A movie never played before is sent to 1 s in; while its first segment is slow to come the
// time reads 00:00 and the knob rests at the start, until playbin tells where the movie is.
void TestAVMovieViewController::openingReadsTheStart()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    server_->holdBack(QStringLiteral("long0.ts"), 25000);
    show(server_->url(QStringLiteral("long.m3u8")));
    AVMovieAdaptor *adaptor = screen_->adaptor();
    MovieControlView *overlay = screen_->helper()->controlView();
    auto *slider = overlay->findChild<QSlider *>(QStringLiteral("positionSlider"));
    QVERIFY(slider);
    QTRY_VERIFY_WITH_TIMEOUT(server_->requested.contains(QStringLiteral("long0.ts")), 60000);
    for (int refresh = 0; refresh < 40; ++refresh) {
        scheduler.advance(MovieControlView::RefreshIntervalMs);
        QCOMPARE(overlay->elapsedText(), QStringLiteral("00:00"));
        QCOMPARE(slider->value(), slider->minimum());
    }
    QCOMPARE(adaptor->currentPlaybackTime(), 0.0);
    QVERIFY(!adaptor->playbackTimeKnown());
    QCOMPARE(hudTitle(*screen_), QStringLiteral("This is taking unusually long."));
    scheduler.advance(5000);
    QVERIFY(scheduler.followRealTimeUntil([&] { return adaptor->playbackStatus() == GstEngine::Playing; }));
    QVERIFY(adaptor->playbackTimeKnown());
    QVERIFY2(adaptor->currentPlaybackTime() >= 1.0, qPrintable(QString::number(adaptor->currentPlaybackTime())));
    leave();
}

// A segment that is late stalls the movie: "Buffering" until it plays on, and each return to
// playing tells the movie again.
void TestAVMovieViewController::stallShowsBufferingUntilPlayingAgain()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    server_->holdBack(QStringLiteral("long2.ts"), 600000);
    show(server_->url(QStringLiteral("long.m3u8")), 0);
    AVMovieAdaptor *adaptor = screen_->adaptor();
    const auto pollUntil = [&](int status) {
        return scheduler.followRealTimeUntil([&] { return adaptor->playbackStatus() == status; });
    };
    QVERIFY(pollUntil(GstEngine::Playing));
    QVERIFY(!screen_->hud());
    const int starts = movie_->starts;
    QVERIFY(pollUntil(GstEngine::Stalled));
    QCOMPARE(hudTitle(*screen_), QStringLiteral("Buffering"));
    QCOMPARE(screen_->hud()->detailsLabelText(), QStringLiteral("Please wait..."));
    scheduler.advance(600000);
    QVERIFY2(pollUntil(GstEngine::Playing),
             qPrintable(QStringLiteral("status %1 at %2 s of %3 s after asking for %4")
                            .arg(adaptor->playbackStatus().value_or(-1))
                            .arg(adaptor->currentPlaybackTime())
                            .arg(adaptor->duration())
                            .arg(server_->requested.join(u' '))));
    QVERIFY(!screen_->hud());
    // At least once: on a loaded machine playbin may stall briefly again before this check.
    QVERIFY(movie_->starts > starts);
    leave();
}

void TestAVMovieViewController::scalingModeIsAppliedAndStored()
{
    QSCloudDefaults::setObject(APLPlayerView::ResizeAspectFill, AVMovieAdaptor::AspectRatioKey);
    // The stored choice is applied when the screen makes its view.
    screen_ = std::make_unique<AVMovieViewController>();
    screen_->view();
    auto *view = static_cast<APLPlayerView *>(screen_->movieView());
    QCOMPARE(view->videoGravity(), APLPlayerView::ResizeAspectFill);
    QVERIFY(view->picture()->fill());
    screen_->adaptor()->setScalingMode(APLPlayerView::Resize);
    QCOMPARE(view->videoGravity(), APLPlayerView::Resize);
    QCOMPARE(QSCloudDefaults::stringForKey(AVMovieAdaptor::AspectRatioKey), APLPlayerView::Resize);
    screen_->adaptor()->setScalingMode(QStringLiteral("sideways"));
    QCOMPARE(view->videoGravity(), APLPlayerView::ResizeAspect);
    QCOMPARE(QSCloudDefaults::stringForKey(AVMovieAdaptor::AspectRatioKey), APLPlayerView::ResizeAspect);
}

// Quitting while a movie plays keeps its place and stops the engine; the movie is not over, and
// once the player is left a quit saves nothing.
void TestAVMovieViewController::quittingKeepsThePlaceAndStops()
{
    show(server_->url(QStringLiteral("long.m3u8")), 0);
    AVMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 2, 60000);
    NSNotificationCenterQS::postNotificationName(AppLifecycle::WillTerminateNotification, nullptr);
    QCOMPARE(movie_->saves.size(), 1);
    QVERIFY2(movie_->saves[0].first >= 2, qPrintable(QString::number(movie_->saves[0].first)));
    QVERIFY(qAbs(movie_->saves[0].second - 12.0) < 0.5);
    QVERIFY(!adaptor->isPlaying());
    QCOMPARE(movie_->ends, 0);
    QVERIFY(host_->pops.isEmpty());
    leave();
    NSNotificationCenterQS::postNotificationName(AppLifecycle::WillTerminateNotification, nullptr);
    QCOMPARE(movie_->saves.size(), 1);
}

// A movie played to its end leaves the screen, its place kept; then its playbin lets go, in the
// background, rather than hold its threads and buffers until the next movie.
void TestAVMovieViewController::endedMovieLetsGoOfItsPlaybin()
{
    show(server_->url(QStringLiteral("long.m3u8")), 8.0);
    AVMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->playbackStatus(), std::optional<int>(GstEngine::Playing), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(host_->pops.size() == 1, 30000);
    QCOMPARE(movie_->ends, 1);
    QCOMPARE(movie_->saves.size(), 1);
    QVERIFY(qAbs(movie_->saves[0].second - 12.0) < 0.5);
    // No movie is loaded any more: the engine knows of no length.
    GstEngine *engine = screen_->movieViewManager()->player();
    QCOMPARE(engine->duration(), 0.0);
    QVERIFY(!adaptor->isPlaying());
    QTRY_COMPARE_WITH_TIMEOUT(BackgroundStops::sharedInstance().pendingCount(), 0, 30000);
    // The same movie plays again on a playbin of its own.
    show(server_->url(QStringLiteral("long.m3u8")), 8.0);
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->playbackStatus(), std::optional<int>(GstEngine::Playing), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(host_->pops.size() == 2, 30000);
    QCOMPARE(engine->duration(), 0.0);
}

QTEST_MAIN(TestAVMovieViewController)
#include "tst_AVMovieViewController.moc"
