/*
 * Drives BaseMovieVCHelper through a scripted screen and adaptor. It covers remote codes, remote
 * and extension commands heeded only while the screen is shown, adverts around play, the published
 * title and playing state, and the half-second overlay refresh. It also covers the end-of-play
 * advert policy and the animated banner area. init resets the shared settings and group defaults,
 * then builds a fake clock and scheduler, a recording host, and a loaded screen given a movie
 * titled Film. cleanup undoes these in reverse and resets the wormhole manager and shared stores,
 * so no state passes between tests.
 */
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSGroupUserDefaults.h"
#include "player/PlayerAds.h"
#include "library/controller/Wormhole.h"
#include "library/controller/WormholeManager.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Animations.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/BaseMovieViewController.h"
#include "player/overlay/MovieControlView.h"
#include "player/RemoteControlEvents.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/RecordingAnalyticsReporter.h"
#include "support/RecordingPlayerAds.h"
#include "support/RecordingPlayableMovie.h"
#include "support/RecordingPlayerHost.h"
#include "support/TempDataRoot.h"

#include <QLayout>
#include <QTest>
#include <QWidget>
#include <cmath>

namespace {
// Records play, pause and stop by name and counts time queries, so a test sees both which engine
// calls were made and how often the position was polled.
class ScriptedAdaptor final : public BaseMovieAdaptor
{
public:
    using BaseMovieAdaptor::BaseMovieAdaptor;
    double currentPlaybackTime() override
    {
        ++timeQueries;
        return position;
    }
    void setCurrentPlaybackTime(double seconds) override { position = seconds; }
    // Ten minutes long, so a position of 100 s shows as 01:40 elapsed and -08:20 left.
    double duration() override { return 600; }
    void play() override
    {
        calls.append(QStringLiteral("play"));
        playing = true;
    }
    void pause() override
    {
        calls.append(QStringLiteral("pause"));
        playing = false;
    }
    void stop() override { calls.append(QStringLiteral("stop")); }
    // Reflects only play and pause calls, or what a test sets directly.
    bool isPlaying() override { return playing; }

    double position = 100;
    bool playing = false;
    int timeQueries = 0;
    QStringList calls;
};

// Its view loads with the helper's custom controls, so the adaptor exists as soon as view()
// returns.
class ScriptedScreen final : public BaseMovieViewController
{
public:
    QWidget *movieView() override { return &picture; }
    BaseMovieAdaptor *getNewMovieAdaptor() override
    {
        made = new ScriptedAdaptor(this);
        return made;
    }
    // Counts each play before handing it on to the helper, which the once-per-movie test relies
    // on.
    void playVideo() override
    {
        ++plays;
        helper()->playVideo();
    }
    // A full, non-animated appearance transition, standing for the screen coming on top; disappear
    // is its reverse.
    void appear()
    {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    }
    void disappear()
    {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
    QWidget picture;
    QPointer<ScriptedAdaptor> made;
    int plays = 0;

protected:
    // The base loads first so the movie view exists; the controls, and with them the adaptor,
    // follow.
    void loadView() override
    {
        BaseMovieViewController::loadView();
        helper()->addCustomControls();
    }
};
} // namespace

class TestBaseMovieVCHelper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void remoteCodes_data();
    void remoteCodes();
    void remoteEventsArriveOnlyWhileShown();
    void extensionCommandsWhileShown();
    void advertsAroundPlay();
    void playVideoOncePerMovieAroundAnAdvert();
    void titlePublishedWhileShown();
    void overlayRefreshesEveryHalfSecondWhileShown();
    void endOfPlayAdvertPolicy_data();
    void endOfPlayAdvertPolicy();
    void unknownPositionIsNeverSaved_data();
    void unknownPositionIsNeverSaved();
    void bannerAreaComesAndGoesOverASecond();

private:
    // Made afresh by init; cleanup destroys the screen before the host and the scheduler before
    // its clock.
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
    std::unique_ptr<RecordingPlayerHost> host_;
    std::unique_ptr<ScriptedScreen> screen_;
    std::shared_ptr<RecordingPlayableMovie> movie_;
};

void TestBaseMovieVCHelper::init()
{
    root_ = std::make_unique<TempDataRoot>();
    // The stores are reset before use, so a value written by an earlier test, such as the advert
    // flag, cannot carry over.
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    // The group store must exist, because the helper publishes the title and playing keys to it.
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    clock_ = std::make_unique<FakeClock>();
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
    host_ = std::make_unique<RecordingPlayerHost>();
    screen_ = std::make_unique<ScriptedScreen>();
    // Loading the view makes the adaptor, which tests reach through made.
    screen_->view();
    movie_ = std::make_shared<RecordingPlayableMovie>(QUrl(QStringLiteral("http://127.0.0.1/a.m3u8")), "Film");
    screen_->setMovieToPlay(movie_);
}

void TestBaseMovieVCHelper::cleanup()
{
    screen_.reset();
    host_.reset();
    scheduler_.reset();
    clock_.reset();
    // Reset so a channel opened by a shown screen does not reach into the next test.
    WormholeManager::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestBaseMovieVCHelper::remoteCodes_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("message");
    // Codes 100 to 105 mean play, pause, stop, toggle, next and previous. Stop only pauses and
    // leaves the screen in place; next and previous smart-seek by 10 s.
    QTest::newRow("play") << qint64(100) << false << QStringList{"play"} << "";
    QTest::newRow("pause") << qint64(101) << true << QStringList{"pause"} << "";
    QTest::newRow("stop only pauses") << qint64(102) << true << QStringList{"pause"} << "";
    QTest::newRow("toggle while playing") << qint64(103) << true << QStringList{"pause"} << "";
    QTest::newRow("toggle while paused") << qint64(103) << false << QStringList{"play"} << "";
    QTest::newRow("next") << qint64(104) << true << QStringList{} << "Smart seek : +00:10";
    QTest::newRow("previous") << qint64(105) << true << QStringList{} << "Smart seek : -00:10";
    // Codes just outside 100 to 105 do nothing: no engine call and no message.
    QTest::newRow("below the range") << qint64(99) << true << QStringList{} << "";
    QTest::newRow("above the range") << qint64(106) << true << QStringList{} << "";
}

void TestBaseMovieVCHelper::remoteCodes()
{
    QFETCH(qint64, code);
    QFETCH(bool, playing);
    QFETCH(QStringList, calls);
    QFETCH(QString, message);
    screen_->made->playing = playing;
    screen_->helper()->doRemoteControlEvent(code);
    QCOMPARE(screen_->made->calls, calls);
    QCOMPARE(screen_->helper()->controlView()->message(), message);
    // A message replaces the title only for MessageDurationMs; advancing exactly that long brings
    // Film back.
    if (!message.isEmpty()) {
        // The title comes back after the message's second.
        scheduler_->advance(MovieControlView::MessageDurationMs);
        QCOMPARE(screen_->helper()->controlView()->message(), QStringLiteral("Film"));
    }
    // The screen stays whatever the code.
    QVERIFY(host_->pops.isEmpty());
}

// Codes are acted on only between appear and disappear. The first and last codes are dropped, and
// the Motion-type event is not taken as a code, so a single play is recorded.
void TestBaseMovieVCHelper::remoteEventsArriveOnlyWhileShown()
{
    RemoteControlEvents &events = RemoteControlEvents::sharedInstance();
    events.deliverCode(100);
    screen_->appear();
    QVERIFY(events.isReceiving());
    events.deliverCode(100);
    events.deliver(RemoteControlEvent{RemoteControlEvent::Type::Motion, 101});
    screen_->disappear();
    QVERIFY(!events.isReceiving());
    events.deliverCode(101);
    QCOMPARE(screen_->made->calls, QStringList{"play"});
}

void TestBaseMovieVCHelper::extensionCommandsWhileShown()
{
    // The extension's end of the channel.
    Wormhole extension(WormholeManager::GroupId, WormholeManager::DirectoryName);
    QVariant status;
    int statusPasses = 0;
    extension.listenForMessageWithIdentifier(WormholeManager::StatusChangedMessage, [&](const QVariant &) { ++statusPasses; });
    screen_->appear();
    // Appearing sends one status-changed message and disappearing another; QTRY waits because the
    // channel delivers asynchronously.
    QTRY_COMPARE(statusPasses, 1);
    QVERIFY(extension.passMessageObject(qint64(104), WormholeManager::CommandMessage));
    QTRY_COMPARE(screen_->helper()->controlView()->message(), QStringLiteral("Smart seek : +00:10"));
    QVERIFY(extension.passMessageObject(qint64(100), WormholeManager::CommandMessage));
    QTRY_COMPARE(screen_->made->calls, QStringList{"play"});
    screen_->disappear();
    QTRY_COMPARE(statusPasses, 2);
    QVERIFY(extension.passMessageObject(qint64(101), WormholeManager::CommandMessage));
    // Waits 300 ms of real time so a command sent after disappearing has time to arrive; the calls
    // must still be just the earlier play.
    QTest::qWait(300); // proves that the command is not acted on
    QCOMPARE(screen_->made->calls, QStringList{"play"});
}

void TestBaseMovieVCHelper::advertsAroundPlay()
{
    RecordingPlayerAds ads;
    RecordingAnalyticsReporter analytics;
    ScriptedScreen screen;
    screen.view();
    // Loading the view places the advert strip inside the helper's ad container.
    QCOMPARE(ads.strip->parentWidget(), screen.helper()->adContainer());
    auto events = [&] {
        QStringList names;
        for (const auto &event : analytics.events)
            names.append(event.name);
        return names;
    };

    // Video adverts not enabled yet: only the analytics event.
    screen.setMovieToPlay(movie_);
    screen.appear();
    QVERIFY(events().contains(QStringLiteral("QSNotificationVideoAdNotEnabled")));
    QVERIFY(ads.videoTags.isEmpty());
    QVERIFY(screen.helper()->adsVisible());
    // At least two starts are expected: one when the view loads and one when play begins.
    QVERIFY(ads.starts >= 2); // at load and at the start of play
    screen.disappear();
    QCOMPARE(ads.pauses, 1);

    // Enabled: a pre-roll is offered; its attempt pauses and resumes the movie.
    SettingsStore::standard().setBool(true, BaseMovieVCHelper::EnableVideoAdvertKey);
    screen.setMovieToPlay(std::make_shared<RecordingPlayableMovie>());
    screen.appear();
    QCOMPARE(ads.videoTags, QStringList{"movieViewWillAppear"});
    QCOMPARE(ads.videoScreens.first(), &screen);
    // A video attempt pauses the movie. Its end resumes play, hides the banner when the advert was
    // displayed, and reports the attempt's parameters to analytics as posted.
    NSNotificationCenterQS::postNotificationName(PlayerAds::StartingVideoAttemptNotification, nullptr);
    QCOMPARE(screen.made->calls, QStringList{"pause"});
    const QVariantMap shown{{PlayerAds::VideoDidDisplayKey, true}, {QStringLiteral("network"), QStringLiteral("house")}};
    NSNotificationCenterQS::postNotificationName(PlayerAds::EndingVideoAttemptNotification, nullptr, shown);
    QCOMPARE(screen.made->calls, (QStringList{"pause", "play"}));
    QVERIFY(!screen.helper()->adsVisible());
    QCOMPARE(analytics.events.last().name, QStringLiteral("videoAttemptEnded"));
    QCOMPARE(analytics.events.last().parameters, shown);
    // An ending without the displayed flag brings the banner back.
    NSNotificationCenterQS::postNotificationName(PlayerAds::EndingVideoAttemptNotification, nullptr);
    QVERIFY(screen.helper()->adsVisible());
    screen.disappear();
    // Left: the attempts are no longer heard.
    NSNotificationCenterQS::postNotificationName(PlayerAds::StartingVideoAttemptNotification, nullptr);
    // After disappearing, a starting attempt is no longer heard, so the call count stays at three.
    QCOMPARE(screen.made->calls.size(), 3);

    // A video advert 5 s ago: no pre-roll, and no banner at the start of play.
    ads.lastVideoSecondsAgo = 5;
    screen.setMovieToPlay(std::make_shared<RecordingPlayableMovie>());
    screen.appear();
    QCOMPARE(ads.videoTags.size(), 1);
    QVERIFY(!screen.helper()->adsVisible());
    QVERIFY(ads.shownQuestions.contains(60.0));
    QVERIFY(ads.shownQuestions.contains(10.0));
    screen.disappear();
}

void TestBaseMovieVCHelper::playVideoOncePerMovieAroundAnAdvert()
{
    screen_->appear();
    QCOMPARE(screen_->plays, 1);
    // A full-screen advert covers the player, then goes.
    screen_->disappear();
    // Reappearing with the same movie, as after a covering full-screen advert, does not start play
    // again; a new movie does.
    screen_->appear();
    QCOMPARE(screen_->plays, 1);
    screen_->disappear();
    screen_->setMovieToPlay(std::make_shared<RecordingPlayableMovie>());
    screen_->appear();
    QCOMPARE(screen_->plays, 2);
}

void TestBaseMovieVCHelper::titlePublishedWhileShown()
{
    SettingsStore *group = QSGroupUserDefaults::standardUserDefaults();
    screen_->appear();
    QCOMPARE(group->objectForKey(BaseMovieVCHelper::CurrentMovieTitleKey).toString(), QStringLiteral("Film"));
    // While shown, the title is published and swiping turned off; leaving removes the title and
    // turns swiping back on.
    QCOMPARE(host_->swipeChanges, QList<bool>{false});
    screen_->disappear();
    QVERIFY(!group->objectForKey(BaseMovieVCHelper::CurrentMovieTitleKey).isValid());
    QCOMPARE(host_->swipeChanges, (QList<bool>{false, true}));
}

void TestBaseMovieVCHelper::overlayRefreshesEveryHalfSecondWhileShown()
{
    SettingsStore *group = QSGroupUserDefaults::standardUserDefaults();
    screen_->appear();
    const int atStart = screen_->made->timeQueries;
    screen_->made->playing = true;
    // Two seconds of scheduler time at a half-second refresh give exactly four position queries.
    scheduler_->advance(2000);
    QCOMPARE(screen_->made->timeQueries - atStart, 4);
    QVERIFY(group->boolForKey(BaseMovieVCHelper::CurrentMovieIsPlayingKey));
    QCOMPARE(screen_->helper()->controlView()->elapsedText(), QStringLiteral("01:40"));
    QCOMPARE(screen_->helper()->controlView()->lengthText(), QStringLiteral("-08:20"));
    screen_->disappear();
    const int atEnd = screen_->made->timeQueries;
    scheduler_->advance(5000);
    // Once hidden, the refresh no longer fires.
    QCOMPARE(screen_->made->timeQueries, atEnd);
}

void TestBaseMovieVCHelper::endOfPlayAdvertPolicy_data()
{
    QTest::addColumn<double>("playing");
    QTest::addColumn<bool>("advertsEnabled");
    QTest::addColumn<QStringList>("adTags");
    // Up to 20 s of playing leaves video adverts off, and more turns them on. Only past 600 s is
    // an end-of-movie advert asked of the host. Every row ends and saves the movie once.
    QTest::newRow("20 s") << 20.0 << false << QStringList{};
    QTest::newRow("21 s") << 21.0 << true << QStringList{};
    QTest::newRow("600 s") << 600.0 << true << QStringList{};
    QTest::newRow("601 s") << 601.0 << true << QStringList{"movieEnded"};
}

void TestBaseMovieVCHelper::endOfPlayAdvertPolicy()
{
    QFETCH(double, playing);
    QFETCH(bool, advertsEnabled);
    QFETCH(QStringList, adTags);
    movie_->playingSeconds = playing;
    screen_->helper()->playbackEnded();
    QCOMPARE(SettingsStore::standard().boolForKey(BaseMovieVCHelper::EnableVideoAdvertKey), advertsEnabled);
    QCOMPARE(host_->videoAdTags, adTags);
    QCOMPARE(movie_->ends, 1);
    QCOMPARE(movie_->saves.size(), 1);
}

void TestBaseMovieVCHelper::unknownPositionIsNeverSaved_data()
{
    QTest::addColumn<double>("position");
    // Positions of -1, NaN and infinity are never saved, yet the screen is still popped and the
    // movie ended.
    QTest::newRow("after stop") << -1.0;
    QTest::newRow("not a number") << std::nan("");
    QTest::newRow("infinite") << double(INFINITY);
}

void TestBaseMovieVCHelper::unknownPositionIsNeverSaved()
{
    QFETCH(double, position);
    screen_->made->position = position;
    screen_->helper()->playbackEnded();
    QVERIFY(movie_->saves.isEmpty());
    // The rest of the end still happens.
    QCOMPARE(host_->pops.size(), 1);
    QCOMPARE(movie_->ends, 1);
}

void TestBaseMovieVCHelper::bannerAreaComesAndGoesOverASecond()
{
    RecordingPlayerAds ads;
    ads.strip->setFixedHeight(50);
    ScriptedScreen screen;
    QWidget *view = screen.view();
    view->resize(400, 600);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    BaseMovieVCHelper *helper = screen.helper();
    QWidget *area = helper->adContainer();
    QWidget *movie = helper->movieContainer();
    // The layout as it stands after the frame's changes.
    auto laidOut = [view] {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            view->layout()->activate();
        }
    };
    laidOut();
    // A 50-pixel strip in a 600-pixel view leaves 550 for the movie.
    QCOMPARE(area->height(), 50);
    QCOMPARE(movie->height(), 550);
    // The banner animation's length in milliseconds, derived from AdAnimationSeconds.
    const qint64 second = qint64(BaseMovieVCHelper::AdAnimationSeconds * 1000);

    // Going: the movie area takes the banner's room over a second, then the area is hidden.
    helper->showAds(false, true);
    QVERIFY(!helper->adsVisible());
    // Half-way through, the area is part-shrunk while the two areas still fill the view between
    // them.
    scheduler_->advance(second / 2);
    laidOut();
    QVERIFY(area->isVisible());
    QVERIFY2(area->height() > 5 && area->height() < 45, qPrintable(QString::number(area->height())));
    QCOMPARE(movie->height() + area->height(), 600);
    // Two frames before the end the area is still shown; three frames later it is hidden and the
    // movie has all 600 pixels.
    scheduler_->advance(second / 2 - 2 * Animations::frameMs);
    laidOut();
    QVERIFY(area->isVisible());
    scheduler_->advance(3 * Animations::frameMs);
    laidOut();
    QVERIFY(area->isHidden());
    QCOMPARE(movie->height(), 600);

    // Coming back: from nothing to the strip's height, over a second.
    helper->showAds(true, true);
    // Shown again, the area starts at zero height and grows to the strip's 50 over the same
    // second.
    laidOut();
    QVERIFY(area->isVisible());
    QCOMPARE(area->height(), 0);
    scheduler_->advance(second / 2);
    laidOut();
    QVERIFY(area->height() > 5 && area->height() < 45);
    scheduler_->advance(second / 2 + Animations::frameMs);
    laidOut();
    QCOMPARE(area->height(), 50);
    QCOMPARE(movie->height(), 550);
    // Settled, it follows its strip again.
    ads.strip->setFixedHeight(90);
    laidOut();
    QCOMPARE(area->height(), 90);
    ads.strip->setFixedHeight(50);

    // Turned back half-way, it goes back from where it is.
    helper->showAds(false, true);
    scheduler_->advance(second / 2);
    laidOut();
    const int halfWay = area->height();
    // Reversing half-way grows from the current height rather than jumping, and reaches 50 within
    // a second and a frame.
    helper->showAds(true, true);
    scheduler_->advance(Animations::frameMs);
    laidOut();
    QVERIFY(area->height() >= halfWay && area->height() < 50);
    scheduler_->advance(second + Animations::frameMs);
    laidOut();
    QCOMPARE(area->height(), 50);

    // Not animated: at once.
    helper->showAds(false, false);
    laidOut();
    QVERIFY(area->isHidden());
    QCOMPARE(movie->height(), 600);
}

QTEST_MAIN(TestBaseMovieVCHelper)
#include "tst_BaseMovieVCHelper.moc"
