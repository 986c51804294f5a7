#include "ads/AdsConfiguration.h"
#include "ads/QSAdViewMediation.h"
#include "ads/QSPlayerAds.h"
#include "ads/QSStaticAdView.h"
#include "ads/QSVideoAd.h"
#include "foundation/QSGroupUserDefaults.h"
#include "library/movies/StreamMovie.h"
#include "platform/DeviceProfile.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Button.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/VideoPictureWidget.h"
#include "player/vlc/VLCMovieViewController.h"
#include "player/vlc/VlcEngine.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSWindow.h"
#include "support/FakeVideoAdSources.h"
#include "support/ScreenshotFolder.h"
#include "support/TempDataRoot.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The application's window with the advertising installed as at start-up: a movie plays in the
// libvlc player, whose banner area under the picture holds the strip with a house ad (no network
// advert is ever ready); a video advert pauses the real playback and resumes it when it ends.
class TestAdsDuringPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void stripShowsHouseAdUnderThePicture_data();
    void stripShowsHouseAdUnderThePicture();
    void stripFollowsTheWindowAcrossSizeClasses();
    void playbackPausesAndResumesAroundAnAdvert();

private:
    // The key window with the drawer root, sized as given, and the hub's movie screens installed.
    QSWindow &showWindow(const QSize &size);
    VLCMovieViewController *play();
    void leave(VLCMovieViewController *player);

    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<HubMovieScreens> screens_;
    std::shared_ptr<FakeVideoNetwork> network_ = std::make_shared<FakeVideoNetwork>();
};

void TestAdsDuringPlayback::initTestCase()
{
    QVERIFY(dir_.isValid());
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=10", "-t", "120",
                                            "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", "clip.mp4"});
    QVERIFY(ffmpeg.waitForFinished(120000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    QSVideoAd::setSources(nullptr, network_, nullptr);
    QSPlayerAds::install();
    QSVideoAd::prepareVideos();
}

void TestAdsDuringPlayback::cleanupTestCase()
{
    QSPlayerAds::uninstallForTesting();
    // The player goes first: its engine renders into a picture inside the hub's stack.
    VLCMovieViewController::resetSharedForTesting();
    screens_.reset();
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    QSVideoAd::resetForTesting();
    DeviceProfile::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

QSWindow &TestAdsDuringPlayback::showWindow(const QSize &size)
{
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(size);
    window.setRootScreen(HubController::sharedInstance().drawerController());
    window.makeKeyAndVisible();
    if (!screens_) {
        screens_ = std::make_unique<HubMovieScreens>();
        screens_->install();
    }
    return window;
}

VLCMovieViewController *TestAdsDuringPlayback::play()
{
    auto movie = std::make_shared<StreamMovie>(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("clip.mp4"))),
                                               QStringLiteral("Clip"));
    movie->setPlayWithVLC(true);
    movie->configureAndPushMovieViewController();
    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    if (!QTest::qWaitFor([&] { return screens_->isPlayerShown(MovieScreens::Player::Vlc); }, 15000))
        return nullptr;
    if (!QTest::qWaitFor([&] { return player->pictureView()->framesPresented() > 0; }, 20000))
        return nullptr;
    return player;
}

void TestAdsDuringPlayback::leave(VLCMovieViewController *player)
{
    screens_->popPlayer(player);
    QTRY_VERIFY_WITH_TIMEOUT(!screens_->isPlayerShown(MovieScreens::Player::Vlc), 60000);
}

void TestAdsDuringPlayback::stripShowsHouseAdUnderThePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("tablet");
    // The same player is shown again after the window changed its size class, both ways.
    QTest::newRow("phone") << "AdsDuringPlayback-phone" << QSize(667, 375) << false;
    // The next one changes the class only: the strip keeps its width.
    QTest::newRow("phone, tablet width") << "AdsDuringPlayback-phone-wide" << QSize(1024, 700) << false;
    QTest::newRow("tablet") << "AdsDuringPlayback-tablet" << QSize(1024, 768) << true;
    QTest::newRow("phone again") << "AdsDuringPlayback-phone-after-tablet" << QSize(667, 375) << false;
}

void TestAdsDuringPlayback::stripShowsHouseAdUnderThePicture()
{
    QFETCH(QString, name);
    QFETCH(QSize, window);
    QFETCH(bool, tablet);
    SettingsStore::standard().setBool(false, BaseMovieVCHelper::EnableVideoAdvertKey);
    DeviceProfile::sharedInstance().setIdiom(tablet ? DeviceProfile::Idiom::Tablet : DeviceProfile::Idiom::Phone);
    QSWindow &main = showWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    VLCMovieViewController *player = play();
    QVERIFY(player);
    QSAdViewMediation *strip = QSPlayerAds::strip();
    QVERIFY(strip);
    BaseMovieVCHelper *helper = player->helper();
    // The strip fills the banner area, which sits under the movie area across the whole width.
    QCOMPARE(strip->parentWidget(), helper->adContainer());
    QTRY_VERIFY(helper->adContainer()->isVisible());
    const int height = tablet ? 90 : 50;
    QTRY_COMPARE(strip->size(), QSize(player->view()->width(), height));
    // The banner area settles on the turn after the strip (layouts are asked for by posted events).
    QTRY_COMPARE(strip->mapTo(player->view(), QPoint(0, 0)), QPoint(0, player->view()->height() - height));
    const QPoint stripTop = strip->mapTo(player->view(), QPoint(0, 0));
    QCOMPARE(helper->movieContainer()->geometry().bottom() + 1, stripTop.y());
    // Nothing from the network is ready: the house ad alone fills the strip.
    QCOMPARE(strip->currentBanner(), nullptr);
    QSStaticAdView *house = strip->quellmoorStaticBanner();
    QCOMPARE(house->superview(), strip);
    QVERIFY(house->isVisible());
    QCOMPARE(house->geometry(), QRect(0, 0, player->view()->width(), height));
    QVERIFY(!house->button()->currentTitle().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(player->adaptor()->isPlaying(), 30000);

    // A few frames more and the end of any flip (its old tagline gone), for the picture.
    const int frames = player->pictureView()->framesPresented();
    QTRY_VERIFY_WITH_TIMEOUT(player->pictureView()->framesPresented() >= frames + 3, 30000);
    QTRY_COMPARE(house->findChildren<Button *>(Qt::FindDirectChildrenOnly).size(), 1);
    QVERIFY(!writeScreenshot(&main, name).isEmpty());

    leave(player);
    // Leaving the player pauses the strip: it is empty and the house ad stops rotating.
    QVERIFY(!house->isRefreshing());
    QVERIFY(!house->superview());
}

void TestAdsDuringPlayback::stripFollowsTheWindowAcrossSizeClasses()
{
    SettingsStore::standard().setBool(false, BaseMovieVCHelper::EnableVideoAdvertKey);
    // No class is set: it follows the window, as in the application.
    DeviceProfile::resetForTesting();
    QSWindow &main = showWindow(QSize(667, 375));
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    VLCMovieViewController *player = play();
    QVERIFY(player);
    QSAdViewMediation *strip = QSPlayerAds::strip();
    QTRY_COMPARE(strip->size(), QSize(667, 50));

    main.resize(1024, 768);
    QTRY_COMPARE(player->view()->size(), QSize(1024, 768));
    QTRY_COMPARE(strip->size(), QSize(1024, 90));
    QTRY_COMPARE(strip->mapTo(player->view(), QPoint(0, 0)), QPoint(0, 768 - 90));
    QCOMPARE(strip->quellmoorStaticBanner()->geometry(), QRect(0, 0, 1024, 90));

    main.resize(667, 375);
    QTRY_COMPARE(player->view()->size(), QSize(667, 375));
    QTRY_COMPARE(strip->size(), QSize(667, 50));
    QTRY_COMPARE(strip->mapTo(player->view(), QPoint(0, 0)), QPoint(0, 375 - 50));
    QCOMPARE(player->helper()->adContainer()->height(), 50);
    leave(player);
}

// The video network announces its advert as soon as it is asked, which is while the movie still
// opens: the movie waits behind the advert and plays on once it closes.
void TestAdsDuringPlayback::playbackPausesAndResumesAroundAnAdvert()
{
    SettingsStore::standard().setBool(true, BaseMovieVCHelper::EnableVideoAdvertKey);
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Phone);
    QSWindow &main = showWindow(QSize(667, 375));
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    const int requestsBefore = network_->requests;
    network_->announcesWhenAsked = true;
    auto movie = std::make_shared<StreamMovie>(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("clip.mp4"))),
                                               QStringLiteral("Clip"));
    movie->setPlayWithVLC(true);
    movie->configureAndPushMovieViewController();
    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(screens_->isPlayerShown(MovieScreens::Player::Vlc), 60000);
    // Appearing asked for the pre-roll: no pre-roll here, so the video network was asked.
    QTRY_COMPARE(network_->requests, requestsBefore + 1);
    network_->announcesWhenAsked = false;
    QCOMPARE(QSVideoAd::sharedInstance().trackingTag(), QStringLiteral("movieViewWillAppear"));
    BaseMovieAdaptor *adaptor = player->adaptor();
    // The engine starts again for this movie and pauses once it runs: on a busy machine that can
    // take a while.
    QTRY_COMPARE_WITH_TIMEOUT(player->engine()->state(), VlcStateTranslator::Paused, 60000);
    QVERIFY(!adaptor->isPlaying());
    const qint64 pausedAt = player->engine()->timeMs();
    QTest::qWait(1500); // proves that the movie does not move while the advert shows
    QCOMPARE(player->engine()->timeMs(), pausedAt);
    QVERIFY(QSVideoAd::sharedInstance().videoHasShownInSeconds(10));

    network_->callbacks.willCloseAd(false);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(player->engine()->timeMs() > pausedAt, 60000);
    // An advert was shown: the banner area goes.
    QVERIFY(!player->helper()->adsVisible());
    QVERIFY(QSVideoAd::sharedInstance().videoHasShownInSeconds(10));
    leave(player);
}

QTEST_MAIN(TestAdsDuringPlayback)
#include "tst_AdsDuringPlayback.moc"
