/*
 * Exercises the banner strip QSAdViewMediation against FakeBannerProvider banners, with a fake
 * clock and scheduler, recorded analytics and animations off. Each effect is checked
 * synchronously, right after the provider call that causes it. The tests cover where the network
 * banner and the house ad sit for each width and device class, which of several network banners
 * wins, the fallback on failure, the notifications and analytics of clicks, pausing and
 * restarting, and the unit id each device class asks for. The screenshots test writes images of
 * the strip to the screenshot folder.
 */
#include "ads/AdsConfiguration.h"
#include "ads/QSAdViewMediation.h"
#include "ads/QSNetworkBannerView.h"
#include "ads/QSStaticAdView.h"
#include "foundation/NSNotificationCenterQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "platform/DeviceProfile.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Animations.h"
#include "support/FakeBannerProvider.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/RecordingAnalytics.h"
#include "support/ScreenshotFolder.h"
#include "support/TempDataRoot.h"

#include <QTest>

class TestQSAdViewMediation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void layoutTable_data();
    void layoutTable();
    void higherRankTakesOverLowerDoesNot();
    void failingBannerFallsBackToHouseAd();
    void clicksAndScreensAreAnnounced();
    void pauseEmptiesTheStripAndStartRefills();
    void networkBannerUsesTheUnitIdOfTheDeviceClass_data();
    void networkBannerUsesTheUnitIdOfTheDeviceClass();
    void screenshots();

private:
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
    std::unique_ptr<RecordingAnalytics> analytics_;
};

void TestQSAdViewMediation::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    AdsConfiguration::registerDefaults();
    // Network banners read their unit id through this provider; cleanup clears it again with an
    // empty function.
    CentralAccessFactory::setBannerAdUnitIdProvider(&AdsConfiguration::bannerAdUnitId);
    clock_ = std::make_unique<FakeClock>();
    // The scheduler runs on the fake clock, so timed work only happens when the clock is moved.
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
    analytics_ = std::make_unique<RecordingAnalytics>();
    FakeBannerProvider::install();
    // With animations off, frames reach their final values at once, so geometry can be compared
    // without waiting.
    Animations::setEnabled(false);
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Phone);
}

void TestQSAdViewMediation::cleanup()
{
    // Teardown runs in roughly the reverse order of init; the settings and the data root go last,
    // since the objects above may still use them.
    Animations::setEnabled(true);
    FakeBannerProvider::uninstall();
    CentralAccessFactory::setBannerAdUnitIdProvider({});
    DeviceProfile::resetForTesting();
    analytics_.reset();
    scheduler_.reset();
    clock_.reset();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

// The rows expect a phone banner of 320x50 and a tablet banner of 768x90, with the house ad beside
// it only when the spare width is at least 160. At 480 the spare is exactly 160, but at 479 it is
// 159, so the banner is centred at (479 - 320) / 2 = 79 with no house ad. A tablet at 1024 leaves
// 256. When nothing is ready, the house ad fills the whole width.
void TestQSAdViewMediation::layoutTable_data()
{
    QTest::addColumn<bool>("tablet");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("networkReady");
    QTest::addColumn<QRect>("mainFrame");  // null: no banner shown
    QTest::addColumn<QRect>("houseFrame"); // null: no house ad
    QTest::newRow("phone portrait 320") << false << 320 << true << QRect(0, 0, 320, 50) << QRect();
    QTest::newRow("phone landscape 568") << false << 568 << true << QRect(0, 0, 320, 50) << QRect(320, 0, 248, 50);
    QTest::newRow("phone 480: spare exactly 160") << false << 480 << true << QRect(0, 0, 320, 50) << QRect(320, 0, 160, 50);
    QTest::newRow("phone 479: centred, no spare") << false << 479 << true << QRect(79, 0, 320, 50) << QRect();
    QTest::newRow("tablet portrait 768") << true << 768 << true << QRect(0, 0, 768, 90) << QRect();
    QTest::newRow("tablet landscape 1024") << true << 1024 << true << QRect(0, 0, 768, 90) << QRect(768, 0, 256, 90);
    QTest::newRow("phone 320, nothing ready") << false << 320 << false << QRect() << QRect(0, 0, 320, 50);
    QTest::newRow("phone 568, nothing ready") << false << 568 << false << QRect() << QRect(0, 0, 568, 50);
    QTest::newRow("tablet 768, nothing ready") << true << 768 << false << QRect() << QRect(0, 0, 768, 90);
    QTest::newRow("tablet 1024, nothing ready") << true << 1024 << false << QRect() << QRect(0, 0, 1024, 90);
}

void TestQSAdViewMediation::layoutTable()
{
    QFETCH(bool, tablet);
    QFETCH(int, width);
    QFETCH(bool, networkReady);
    QFETCH(QRect, mainFrame);
    QFETCH(QRect, houseFrame);
    DeviceProfile::sharedInstance().setIdiom(tablet ? DeviceProfile::Idiom::Tablet : DeviceProfile::Idiom::Phone);
    QWidget window;
    window.resize(width, 200);
    QSAdViewMediation *strip = QSAdViewMediation::adManagerForView(&window, false);
    // The strip sits at the window's bottom across its full width; for a phone at 320 that is
    // QRect(0, 150, 320, 50).
    QCOMPARE(strip->geometry(), QRect(0, 200 - (tablet ? 90 : 50), width, tablet ? 90 : 50));
    QCOMPARE(QSAdViewMediation::adHeight(), tablet ? 90.0 : 50.0);
    strip->startAds();
    // startAds makes one network banner, asked for at the size of the device class.
    QCOMPARE(FakeBannerProvider::made.size(), 1);
    QCOMPARE(FakeBannerProvider::made.first()->size, tablet ? QSize(768, 90) : QSize(320, 50));
    if (networkReady)
        FakeBannerProvider::made.first()->becomeReady(tablet ? QSize(768, 90) : QSize(320, 50));
    window.show();

    // The strip's default banner list starts with the network banner.
    QSAdView *network = strip->possibleBanners().first();
    QCOMPARE(strip->currentBanner(), networkReady ? network : nullptr);
    QCOMPARE(network->superview() == strip, networkReady);
    if (networkReady)
        QCOMPARE(network->geometry(), mainFrame);
    QSStaticAdView *house = strip->quellmoorStaticBanner();
    // The house ad is both in the strip and rotating exactly when the row expects a house frame.
    QCOMPARE(house->superview() == strip, !houseFrame.isNull());
    QCOMPARE(house->isRefreshing(), !houseFrame.isNull());
    if (!houseFrame.isNull()) {
        QCOMPARE(house->geometry(), houseFrame);
        QVERIFY(house->isVisible());
        QVERIFY(!house->button()->currentTitle().isEmpty());
    }
    // One switchedAd entry is recorded when the network banner becomes current, and none when
    // nothing is ready.
    QCOMPARE(analytics_->descriptions("switchedAd"),
             networkReady ? QStringList{"QSNetworkBannerView"} : QStringList());
}

void TestQSAdViewMediation::higherRankTakesOverLowerDoesNot()
{
    // Both entries make network banners; the strip is expected to rank them by list order, so
    // index 0 beats index 1.
    auto network = [](const QRect &frame) -> QSAdView * { return new QSNetworkBannerView(frame); };
    QWidget window;
    window.resize(1024, 100);
    QSAdViewMediation strip({network, network});
    strip.positionInView(&window, true);
    strip.startAds();
    QCOMPARE(FakeBannerProvider::made.size(), 2);
    FakeBannerProvider *better = FakeBannerProvider::made.at(0);
    FakeBannerProvider *lower = FakeBannerProvider::made.at(1);
    QSAdView *first = strip.possibleBanners().at(0);
    QSAdView *second = strip.possibleBanners().at(1);

    // The lower banner is ready first and becomes current; the better one then takes over, and the
    // lower one leaves the strip.
    lower->becomeReady(QSize(320, 50));
    QCOMPARE(strip.currentBanner(), second);
    better->becomeReady(QSize(300, 50));
    QCOMPARE(strip.currentBanner(), first);
    QCOMPARE(second->superview(), nullptr);
    QCOMPARE(first->geometry(), QRect(0, 0, 300, 50));
    // A 300-wide banner leaves 1024 - 300 = 724 for the house ad, starting at x 300.
    QCOMPARE(strip.quellmoorStaticBanner()->geometry(), QRect(300, 0, 724, 50));
    // The lower one loading again changes nothing.
    lower->becomeReady(QSize(320, 50));
    QCOMPARE(strip.currentBanner(), first);
    // Two switches are recorded; the lower banner's later load adds none.
    QCOMPARE(analytics_->descriptions("switchedAd"), (QStringList{"QSNetworkBannerView", "QSNetworkBannerView"}));
}

void TestQSAdViewMediation::failingBannerFallsBackToHouseAd()
{
    QWidget window;
    window.resize(320, 100);
    QSAdViewMediation *strip = QSAdViewMediation::adManagerForView(&window, true);
    strip->startAds();
    FakeBannerProvider::made.first()->becomeReady(QSize(320, 50));
    QVERIFY(strip->currentBanner());
    QVERIFY(!strip->quellmoorStaticBanner()->superview());

    // With its only banner failed, the strip has no current banner, and the house ad takes the
    // full 320 width.
    FakeBannerProvider::made.first()->fail();
    QCOMPARE(strip->currentBanner(), nullptr);
    QCOMPARE(strip->quellmoorStaticBanner()->superview(), strip);
    QCOMPARE(strip->quellmoorStaticBanner()->geometry(), QRect(0, 0, 320, 50));
    // A switch to no banner is recorded with the description "(null)".
    QCOMPARE(analytics_->descriptions("switchedAd"), (QStringList{"QSNetworkBannerView", "(null)"}));
}

void TestQSAdViewMediation::clicksAndScreensAreAnnounced()
{
    QStringList posted;
    QWidget window;
    window.resize(568, 100);
    window.show();
    QSAdViewMediation *strip = QSAdViewMediation::adManagerForView(&window, true);
    for (const QString &name : {QSAdViewMediation::WillPresentScreenNotification,
                                QSAdViewMediation::DidDismissScreenNotification,
                                QSAdViewMediation::WillLeaveApplicationNotification}) {
        // Each observer also checks that the strip itself posted the notification.
        NSNotificationCenterQS::addObserverOwnedBy(this, name, [&posted, strip](const Notification &note) {
            QCOMPARE(note.object.data(), strip);
            posted << note.name;
        });
    }
    strip->startAds();
    FakeBannerProvider *network = FakeBannerProvider::made.first();
    network->becomeReady(QSize(320, 50));
    // The cast holds because the strip's default list makes a QSNetworkBannerView, which became
    // current when it turned ready.
    auto *banner = static_cast<QSNetworkBannerView *>(strip->currentBanner());

    network->presentScreen();
    QVERIFY(banner->modalViewPresented());
    network->dismissScreen();
    QVERIFY(!banner->modalViewPresented());
    network->leaveApplication();
    // Presenting a screen is logged as an internal click, and leaving the application as an
    // external one.
    QCOMPARE(posted, (QStringList{"QS_adViewWillPresentScreen", "QS_adViewDidDismissScreen", "QS_adViewWillLeaveApplication"}));
    QCOMPARE(analytics_->descriptions("clickInternal"), QStringList{"QSNetworkBannerView"});
    QCOMPARE(analytics_->descriptions("clickExternal"), QStringList{"QSNetworkBannerView"});

    // A click on the house ad beside it leaves the application too.
    QTest::mouseClick(strip->quellmoorStaticBanner()->button(), Qt::LeftButton);
    QCOMPARE(posted.last(), QStringLiteral("QS_adViewWillLeaveApplication"));
    QCOMPARE(analytics_->descriptions("clickExternal"), (QStringList{"QSNetworkBannerView", "QSStaticAdView"}));
    // The observers capture the local list by reference, so they are removed before that list goes
    // out of scope.
    NSNotificationCenterQS::removeBlockObserversForObserver(this);
}

void TestQSAdViewMediation::pauseEmptiesTheStripAndStartRefills()
{
    QWidget window;
    window.resize(568, 100);
    QSAdViewMediation *strip = QSAdViewMediation::adManagerForView(&window, true);
    strip->startAds();
    FakeBannerProvider *network = FakeBannerProvider::made.first();
    network->becomeReady(QSize(320, 50));
    QSStaticAdView *house = strip->quellmoorStaticBanner();
    QVERIFY(house->isRefreshing());
    const QVariantMap firstAd = house->currentAd();
    QVERIFY(!firstAd.isEmpty());

    strip->pauseAds();
    // Pausing removes every QSAdView that is a direct child of the strip, network banner and house
    // ad alike.
    QVERIFY(strip->findChildren<QSAdView *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    // The paused banner stops refreshing but is kept rather than loaded again.
    QVERIFY(!network->autoRefresh);
    QVERIFY(!house->isRefreshing());
    QCOMPARE(network->loads, 1);

    strip->startAds();
    QVERIFY(network->autoRefresh);
    QCOMPARE(network->loads, 1); // the same banner refreshes again
    QCOMPARE(strip->currentBanner()->superview(), strip);
    QCOMPARE(house->superview(), strip);
    QVERIFY(house->isRefreshing());
}

void TestQSAdViewMediation::networkBannerUsesTheUnitIdOfTheDeviceClass_data()
{
    QTest::addColumn<bool>("tablet");
    QTest::addColumn<QString>("key");
    QTest::newRow("phone") << false << AdsConfiguration::BannerUnitIdPhoneKey;
    QTest::newRow("tablet") << true << AdsConfiguration::BannerUnitIdTabletKey;
}

void TestQSAdViewMediation::networkBannerUsesTheUnitIdOfTheDeviceClass()
{
    QFETCH(bool, tablet);
    QFETCH(QString, key);
    DeviceProfile::sharedInstance().setIdiom(tablet ? DeviceProfile::Idiom::Tablet : DeviceProfile::Idiom::Phone);
    // A strip with no view still starts its banners and requests a unit id.
    QSAdViewMediation strip;
    strip.startAds();
    const QString id = FakeBannerProvider::made.first()->adUnitId;
    QCOMPARE(id, SettingsStore::standard().objectForKey(key).toString());
    // The registered default ids are expected to be 35 characters of letters, digits, underscores
    // and hyphens.
    QCOMPARE(id.size(), 35);
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+$")).match(id).hasMatch());
}

void TestQSAdViewMediation::screenshots()
{
    struct Shot
    {
        QString name;
        bool tablet;
        int width;
        bool networkReady;
    };
    const QList<Shot> shots{{"BannerStrip-phone", false, 375, false},
                            {"BannerStrip-phone-landscape-network", false, 667, true},
                            {"BannerStrip-tablet", true, 1024, false},
                            {"BannerStrip-tablet-network", true, 1024, true}};
    for (const Shot &shot : shots) {
        DeviceProfile::sharedInstance().setIdiom(shot.tablet ? DeviceProfile::Idiom::Tablet : DeviceProfile::Idiom::Phone);
        QWidget window;
        // The window is exactly as tall as the strip, so the strip fills each screenshot.
        window.resize(shot.width, shot.tablet ? 90 : 50);
        QSAdViewMediation *strip = QSAdViewMediation::adManagerForView(&window, true);
        strip->startAds();
        if (shot.networkReady)
            FakeBannerProvider::made.last()->becomeReady(shot.tablet ? QSize(768, 90) : QSize(320, 50));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!writeScreenshot(&window, shot.name).isEmpty());
    }
}

QTEST_MAIN(TestQSAdViewMediation)
#include "tst_QSAdViewMediation.moc"
