/*
 * Tests the QSVideoAd singleton and its waterfall: a pre-roll played through StandaloneVideoAd and
 * a fake player, then the video network, then the interstitial. As these tests expect it, attempt
 * type 1 means pre-roll, 2 network, 3 interstitial, and 4 means nothing was left to try. Starting
 * and ending notifications are caught by observers registered in init and kept in posted_ and
 * endings_. makeVideoAd installs the fake sources and calls prepareVideos; it must run before
 * playVideoFromViewController, and cleanup resets the singleton for the next test.
 */
#include "ads/AdsConfiguration.h"
#include "ads/QSVideoAd.h"
#include "ads/StandaloneVideoAd.h"
#include "foundation/NSNotificationCenterQS.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Screen.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/FakeVideoAdSources.h"
#include "support/RecordingAnalytics.h"
#include "support/TempDataRoot.h"

#include <QTemporaryDir>
#include <QTest>

class TestQSVideoAd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void waterfall_data();
    void waterfall();
    void prerollOverWithinPointTwoSecondsShowsNothing();
    void prerollStillPlayingIsPresentedThenDismissed();
    void prerollFinishingWhilePresentingCallsBackOnce();
    void productSheetEndsTheAttemptWhenItCloses();
    void secondRequestWhileLiveIsIgnored();
    void lateNetworkAnnouncementIsIgnored();
    void missingBlankVideoCannotPresent();
    void spacingBetweenAdverts();
    void interstitialIsLoadedAgainAfterItCloses();

private:
    void makeVideoAd(bool prerollOffered);
    // Counts how often a notification with this name was posted during the current test.
    int count(const QString &name) const { return int(posted_.count(name)); }

    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
    std::unique_ptr<RecordingAnalytics> analytics_;
    // Shared because the same fakes are also handed to QSVideoAd::setSources and to
    // StandaloneVideoAd, and the test keeps reading their counters.
    std::shared_ptr<FakePrerollPlayer> player_;
    std::shared_ptr<FakeVideoNetwork> network_;
    std::shared_ptr<FakeInterstitialAd> interstitial_;
    std::unique_ptr<Screen> screen_;
    QTemporaryDir dir_;
    // posted_ keeps the name of each notification in order; endings_ keeps the userInfo of each
    // ending.
    QStringList posted_;
    QList<QVariantMap> endings_;
};

void TestQSVideoAd::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    AdsConfiguration::registerDefaults();
    clock_ = std::make_unique<FakeClock>();
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
    analytics_ = std::make_unique<RecordingAnalytics>();
    // A real file is written for the blank video, because a missing one makes the pre-roll
    // unavailable, as missingBlankVideoCannotPresent shows.
    const QString blank = dir_.filePath("blank-video.m4v");
    QFile file(blank);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("blank");
    file.close();
    StandaloneVideoAd::setBlankVideoPathForTesting(blank);
    player_ = std::make_shared<FakePrerollPlayer>();
    network_ = std::make_shared<FakeVideoNetwork>();
    interstitial_ = std::make_shared<FakeInterstitialAd>();
    screen_ = std::make_unique<Screen>();
    posted_.clear();
    endings_.clear();
    for (const QString &name : {QSVideoAd::StartingVideoAttemptNotification, QSVideoAd::EndingVideoAttemptNotification}) {
        // The observers are owned by this test object, so cleanup can remove them all with a
        // single call.
        NSNotificationCenterQS::addObserverOwnedBy(this, name, [this](const Notification &note) {
            posted_ << note.name;
            if (note.name == QSVideoAd::EndingVideoAttemptNotification)
                endings_ << note.userInfo;
        });
    }
}

void TestQSVideoAd::cleanup()
{
    NSNotificationCenterQS::removeBlockObserversForObserver(this);
    // Resetting the singleton and clearing the blank-video path means the next test starts with no
    // sources and no live attempt.
    QSVideoAd::resetForTesting();
    StandaloneVideoAd::setBlankVideoPathForTesting(QString());
    screen_.reset();
    analytics_.reset();
    scheduler_.reset();
    clock_.reset();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestQSVideoAd::makeVideoAd(bool prerollOffered)
{
    // offers decides whether the fake player has a pre-roll. prepareVideos must start the network
    // with the store identifier.
    player_->offers = prerollOffered;
    QSVideoAd::setSources(std::make_shared<StandaloneVideoAd>(player_), network_, interstitial_);
    QSVideoAd::prepareVideos();
    QCOMPARE(network_->startedWith, AdsConfiguration::storeIdentifier());
}

void TestQSVideoAd::waterfall_data()
{
    // Per row: which source shows, how often the network and interstitial are asked, how many
    // starting notifications appear, and whether an advert counted as displayed.
    QTest::addColumn<QString>("shows"); // which source shows a video: "", "preroll", "network", "interstitial"
    QTest::addColumn<int>("networkRequests");
    QTest::addColumn<int>("interstitialQuestions");
    QTest::addColumn<int>("startings");
    QTest::addColumn<bool>("displayed");
    QTest::newRow("nothing has a video") << "" << 1 << 1 << 0 << false;
    QTest::newRow("pre-roll plays") << "preroll" << 0 << 0 << 1 << true;
    QTest::newRow("video network shows") << "network" << 1 << 0 << 1 << true;
    QTest::newRow("interstitial shows") << "interstitial" << 1 << 1 << 1 << true;
}

void TestQSVideoAd::waterfall()
{
    QFETCH(QString, shows);
    QFETCH(int, networkRequests);
    QFETCH(int, interstitialQuestions);
    QFETCH(int, startings);
    QFETCH(bool, displayed);
    makeVideoAd(shows == "preroll");
    interstitial_->ready = shows == "interstitial";
    QSVideoAd &ads = QSVideoAd::sharedInstance();
    ads.playVideoFromViewController(screen_.get(), "movieViewWillAppear");
    QVERIFY(ads.isAttemptLive());
    QCOMPARE(ads.viewController(), screen_.get());

    if (shows == "preroll") {
        QCOMPARE(ads.currentAttemptType(), 1);
        // The pre-roll is presented 200 ms in; its completion then dismisses it exactly once.
        scheduler_->advance(200);
        player_->presented();
        player_->completion(QString());
        QCOMPARE(player_->dismissals, 1);
    } else {
        // Without a pre-roll the network is asked at once.
        QCOMPARE(ads.currentAttemptType(), 2);
        QCOMPARE(network_->requests, 1);
        QCOMPARE(network_->screen.data(), screen_.get());
        if (shows == "network") {
            // willShowAd arrives at 900 ms, inside the 1.0 s window, so the attempt stays with the
            // network even 5 s later.
            scheduler_->advance(900);
            network_->callbacks.willShowAd();
            QVERIFY(ads.videoNetworkAdShowing());
            scheduler_->advance(5000);
            QCOMPARE(ads.currentAttemptType(), 2);
            network_->callbacks.willCloseAd(false);
        } else {
            // The network has 1.0 s to announce its advert.
            scheduler_->advance(999);
            QCOMPARE(interstitial_->readyQuestions, 0);
            scheduler_->advance(1);
            // The interstitial was tried; without one the attempt is over.
            QCOMPARE(ads.currentAttemptType(), shows == "interstitial" ? 3 : 4);
            if (shows == "interstitial") {
                QCOMPARE(interstitial_->presents, 1);
                QVERIFY(ads.isAttemptLive());
                interstitial_->callbacks.willAppear();
                interstitial_->callbacks.didDisappear();
            }
        }
    }
    // The checks below hold for every row. There is exactly one ending, carrying the tag and the
    // displayed flag, and the attempt state is cleared afterwards. One analytics event carries the
    // same parameters. The screen name and the showtime setting are recorded only when an advert
    // was displayed.
    QCOMPARE(network_->requests, networkRequests);
    QCOMPARE(interstitial_->readyQuestions, interstitialQuestions);
    QCOMPARE(count(QSVideoAd::StartingVideoAttemptNotification), startings);
    QCOMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 1);
    const QVariantMap expected{{"trackingTag", "movieViewWillAppear"}, {"QSVideoDidDisplayKey", displayed}};
    QCOMPARE(endings_.first(), expected);
    QVERIFY(!ads.isAttemptLive());
    QCOMPARE(ads.viewController(), nullptr);
    QCOMPARE(ads.trackingTag(), QString());
    QCOMPARE(analytics_->eventNames().count("QSNotificationEndingVideoAttempt"), 1);
    for (const RecordingAnalytics::Event &event : analytics_->events()) {
        if (event.name == "QSNotificationEndingVideoAttempt")
            QCOMPARE(event.parameters, expected);
    }
    QCOMPARE(analytics_->screens().contains("VideoInterstitialDidShow"), displayed);
    QCOMPARE(SettingsStore::standard().objectForKey(QSVideoAd::VideoAdvertShowtimeKey).isValid(), displayed);

    // Whatever the sources do afterwards, the attempt has ended once.
    scheduler_->advance(5000);
    QCOMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 1);
}

// The pre-roll fails at 100 ms, before the 200 ms presentation point, so nothing is presented. The
// attempt moves to the network, which gets one request.
void TestQSVideoAd::prerollOverWithinPointTwoSecondsShowsNothing()
{
    makeVideoAd(true);
    QSVideoAd::sharedInstance().playVideoFromViewController(screen_.get(), "tag");
    QCOMPARE(count(QSVideoAd::StartingVideoAttemptNotification), 1);
    scheduler_->advance(100);
    player_->completion(QStringLiteral("no advert"));
    scheduler_->advance(200);
    QCOMPARE(player_->presents, 0);
    QCOMPARE(QSVideoAd::sharedInstance().currentAttemptType(), 2);
    QCOMPARE(network_->requests, 1);
}

// Presentation happens at exactly 200 ms. While the pre-roll plays there is no ending; after
// completion it is dismissed once and ends with displayed true, and the network is never asked.
void TestQSVideoAd::prerollStillPlayingIsPresentedThenDismissed()
{
    makeVideoAd(true);
    QSVideoAd::sharedInstance().playVideoFromViewController(screen_.get(), "tag");
    scheduler_->advance(199);
    QCOMPARE(player_->presents, 0);
    scheduler_->advance(1);
    QCOMPARE(player_->presents, 1);
    player_->presented();
    QCOMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 0);
    scheduler_->advance(15000);
    player_->completion(QString());
    QCOMPARE(player_->dismissals, 1);
    QCOMPARE(endings_, (QList<QVariantMap>{{{"trackingTag", "tag"}, {"QSVideoDidDisplayKey", true}}}));
    QCOMPARE(network_->requests, 0);
}

// A completion that arrives before presented() holds back the ending until presented(), which then
// dismisses once and posts a single ending.
void TestQSVideoAd::prerollFinishingWhilePresentingCallsBackOnce()
{
    makeVideoAd(true);
    QSVideoAd::sharedInstance().playVideoFromViewController(screen_.get(), "tag");
    scheduler_->advance(200);
    player_->completion(QString()); // finished while the screen is still coming up
    QCOMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 0);
    player_->presented();
    QCOMPARE(player_->dismissals, 1);
    QCOMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 1);
    QCOMPARE(endings_.first().value("QSVideoDidDisplayKey").toBool(), true);
}

// willCloseAd(true) keeps the attempt live and the network advert showing. The ending comes only
// when productSheetClosed arrives, here 30 s later.
void TestQSVideoAd::productSheetEndsTheAttemptWhenItCloses()
{
    makeVideoAd(false);
    QSVideoAd &ads = QSVideoAd::sharedInstance();
    ads.playVideoFromViewController(screen_.get(), "tag");
    network_->callbacks.willShowAd();
    network_->callbacks.willCloseAd(true);
    QVERIFY(ads.isAttemptLive());
    QVERIFY(ads.videoNetworkAdShowing());
    QCOMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 0);
    scheduler_->advance(30000);
    network_->callbacks.productSheetClosed();
    QVERIFY(!ads.videoNetworkAdShowing());
    QCOMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 1);
    QCOMPARE(endings_.first().value("QSVideoDidDisplayKey").toBool(), true);
}

// A second call while an attempt is live changes neither the tag, nor the screen, nor the request
// count. After the 1000 ms window, the one ending carries "first".
void TestQSVideoAd::secondRequestWhileLiveIsIgnored()
{
    makeVideoAd(false);
    QSVideoAd &ads = QSVideoAd::sharedInstance();
    ads.playVideoFromViewController(screen_.get(), "first");
    Screen other;
    ads.playVideoFromViewController(&other, "second");
    QCOMPARE(ads.trackingTag(), QStringLiteral("first"));
    QCOMPARE(ads.viewController(), screen_.get());
    QCOMPARE(network_->requests, 1);
    scheduler_->advance(1000);
    QCOMPARE(endings_.size(), 1);
    QCOMPARE(endings_.first().value("trackingTag").toString(), QStringLiteral("first"));
}

// Once the 1000 ms window has ended the attempt, late callbacks from the network change nothing.
// They post no starting and no second ending, and they record no showtime.
void TestQSVideoAd::lateNetworkAnnouncementIsIgnored()
{
    makeVideoAd(false);
    QSVideoAd &ads = QSVideoAd::sharedInstance();
    ads.playVideoFromViewController(screen_.get(), "tag");
    scheduler_->advance(1000);
    QCOMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 1);
    network_->callbacks.willShowAd();
    network_->callbacks.willCloseAd(false);
    QVERIFY(!ads.videoNetworkAdShowing());
    QCOMPARE(count(QSVideoAd::StartingVideoAttemptNotification), 0);
    QCOMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 1);
    QVERIFY(!ads.videoHasShownInSeconds(10));
}

void TestQSVideoAd::missingBlankVideoCannotPresent()
{
    // With the blank video missing, the player never plays and no starting is posted; the attempt
    // goes straight to the network.
    StandaloneVideoAd::setBlankVideoPathForTesting(dir_.filePath("no-such-video.m4v"));
    makeVideoAd(true);
    QSVideoAd::sharedInstance().playVideoFromViewController(screen_.get(), "tag");
    QCOMPARE(player_->plays, 0);
    QCOMPARE(count(QSVideoAd::StartingVideoAttemptNotification), 0);
    QCOMPARE(QSVideoAd::sharedInstance().currentAttemptType(), 2);

    // Asked directly, it answers at once that it cannot.
    StandaloneVideoAd direct(player_);
    bool called = false;
    // The callback runs before presentVideoAdWithCallback returns, with played false and the fixed
    // error text.
    direct.presentVideoAdWithCallback(screen_.get(), [&called](bool played, const QString &error) {
        called = true;
        QVERIFY(!played);
        QCOMPARE(error, QStringLiteral("Video ads are not available on this version of iOS"));
    });
    QVERIFY(called);
}

// Before any advert has shown, the check is false even for 1e9 seconds. While a network advert is
// on screen it is true even for 0. After closing, it stays true for a 10 s spacing at 9.999 s, is
// false by 11.0 s, and is still true for a 60 s spacing.
void TestQSVideoAd::spacingBetweenAdverts()
{
    makeVideoAd(false);
    QSVideoAd &ads = QSVideoAd::sharedInstance();
    QVERIFY(!ads.videoHasShownInSeconds(1e9));
    ads.playVideoFromViewController(screen_.get(), "tag");
    network_->callbacks.willShowAd();
    scheduler_->advance(60000);
    // While a network advert is on screen: always.
    QVERIFY(ads.videoHasShownInSeconds(0));
    network_->callbacks.willCloseAd(false);
    QVERIFY(ads.videoHasShownInSeconds(10));
    scheduler_->advance(9999);
    QVERIFY(ads.videoHasShownInSeconds(10));
    scheduler_->advance(1001);
    QVERIFY(!ads.videoHasShownInSeconds(10));
    QVERIFY(ads.videoHasShownInSeconds(60));
}

// prepareVideos loads the interstitial once, with the configured unit id of 32 lowercase hex
// digits. Each didDisappear loads it again, so a second attempt can present it; the two attempts
// end with two endings, the last tagged "two".
void TestQSVideoAd::interstitialIsLoadedAgainAfterItCloses()
{
    makeVideoAd(false);
    QCOMPARE(interstitial_->loads, 1);
    QCOMPARE(interstitial_->unitId, AdsConfiguration::interstitialAdUnitId());
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(interstitial_->unitId).hasMatch());
    interstitial_->ready = true;
    QSVideoAd &ads = QSVideoAd::sharedInstance();
    ads.playVideoFromViewController(screen_.get(), "one");
    scheduler_->advance(1000);
    interstitial_->callbacks.willAppear();
    interstitial_->callbacks.didDisappear();
    QCOMPARE(interstitial_->loads, 2);
    interstitial_->ready = true;
    ads.playVideoFromViewController(screen_.get(), "two");
    scheduler_->advance(1000);
    QCOMPARE(interstitial_->presents, 2);
    interstitial_->callbacks.didDisappear();
    QCOMPARE(endings_.size(), 2);
    QCOMPARE(endings_.last().value("trackingTag").toString(), QStringLiteral("two"));
}

QTEST_MAIN(TestQSVideoAd)
#include "tst_QSVideoAd.moc"
