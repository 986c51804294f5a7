/*
 * Drives the video advert's waterfall through its house pre-roll with real clips. initTestCase
 * makes a 3 s and a 60 s clip once; init then gives each test a fresh data root, registered
 * defaults, the phone idiom, a new FakeVideoNetwork as the network source, and observers that
 * record every starting and ending attempt notification. Each test stores a clip path under
 * PrerollClipKey, shows a QMainWindow whose central widget is a Screen's view, and asks QSVideoAd
 * to play from that screen. It then checks the advert widget, found by object name, along with the
 * recorded notifications and how many times the network was asked.
 */
#include "ads/AdsConfiguration.h"
#include "ads/QSVideoAd.h"
#include "ads/StandaloneVideoAd.h"
#include "fixtures/MediaMaker.h"
#include "foundation/NSNotificationCenterQS.h"
#include "platform/DeviceProfile.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Screen.h"
#include "player/VideoPictureWidget.h"
#include "support/FakeVideoAdSources.h"
#include "support/RecordingAnalytics.h"
#include "support/ScreenshotFolder.h"
#include "support/TempDataRoot.h"

#include <QMainWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The shipped pre-roll: the house clip of the settings played for real by GStreamer over the
// whole window of the screen that asked for a video advert, as the first source of the waterfall.
class TestHousePrerollPlayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void configuredClipPlaysOverTheWindow_data();
    void configuredClipPlaysOverTheWindow();
    void escapeClosesTheAdvert();
    void windowClosedDuringTheAdvert();
    void withoutAUsableClipThePrerollIsSkipped_data();
    void withoutAUsableClipThePrerollIsSkipped();
    void missingClipFailsOverToTheNetwork();

private:
    // Kept behind a unique_ptr so that a test can destroy the window in the middle of an advert,
    // as windowClosedDuringTheAdvert does.
    struct Window
    {
        QMainWindow main;
        Screen screen;
    };
    // Returns nullptr when the window is not exposed within qWaitForWindowExposed's default
    // timeout; each test catches this with QVERIFY(window).
    std::unique_ptr<Window> showWindow(QSize size);
    // Calls prepareVideos on every request because cleanup resets QSVideoAd after each test; the
    // tracking tag passed here is the one each ending is expected to carry.
    void request(Window &window);
    // The advert's view over the window, when there is one on it.
    static QWidget *advertView(QMainWindow &main);
    // Counts the recorded notifications with that name, so repeats of an ending can be told apart
    // from a single one.
    int count(const QString &name) const { return int(posted_.count(name)); }

    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingAnalytics> analytics_;
    std::shared_ptr<FakeVideoNetwork> network_;
    // Names of the attempt notifications in the order they were posted; endings_ holds the
    // userInfo of each ending, in the same order.
    QStringList posted_;
    QList<QVariantMap> endings_;
};

// Runs once for all tests. The 3 s clip ends on its own well within the waits, while the 60 s clip
// outlasts the escape test.
void TestHousePrerollPlayer::initTestCase()
{
    QVERIFY(dir_.isValid());
    QString error;
    MediaMaker::ClipOptions shortClip;
    shortClip.seconds = 3;
    shortClip.width = 320;
    shortClip.height = 180;
    // QVERIFY2 puts MediaMaker's error text into the failure message.
    QVERIFY2(MediaMaker::makeClip(dir_.filePath(QStringLiteral("advert.mp4")), shortClip, &error), qPrintable(error));
    MediaMaker::ClipOptions longClip = shortClip;
    longClip.seconds = 60;
    QVERIFY2(MediaMaker::makeClip(dir_.filePath(QStringLiteral("long-advert.mp4")), longClip, &error), qPrintable(error));
    // The blank video the application ships.
    const QString blank = QStringLiteral(REELCAST_BLANK_VIDEO);
    QVERIFY(QFile::exists(blank));
    // This path stays set for the whole run, because neither init nor cleanup touches it.
    StandaloneVideoAd::setBlankVideoPathForTesting(blank);
}

void TestHousePrerollPlayer::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    // Registered after the settings reset, so PrerollClipKey starts at its default; the "none (the
    // default)" row relies on this.
    AdsConfiguration::registerDefaults();
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Phone);
    analytics_ = std::make_unique<RecordingAnalytics>();
    // A new network for each test, so its requests count starts from zero.
    network_ = std::make_shared<FakeVideoNetwork>();
    // The shipped pre-roll and interstitial; the network is the test's.
    QSVideoAd::setSources(nullptr, network_, nullptr);
    posted_.clear();
    endings_.clear();
    for (const QString &name : {QSVideoAd::StartingVideoAttemptNotification, QSVideoAd::EndingVideoAttemptNotification}) {
        // The observers are owned by this, so cleanup can drop all of them with one call before
        // QSVideoAd is reset.
        NSNotificationCenterQS::addObserverOwnedBy(this, name, [this](const Notification &note) {
            posted_ << note.name;
            // Only endings keep their userInfo, which is where VideoDidDisplayKey and the tracking
            // tag are read.
            if (note.name == QSVideoAd::EndingVideoAttemptNotification)
                endings_ << note.userInfo;
        });
    }
}

void TestHousePrerollPlayer::cleanup()
{
    // Runs first so that no observer from this test records notifications posted while shared
    // state is reset.
    NSNotificationCenterQS::removeBlockObserversForObserver(this);
    QSVideoAd::resetForTesting();
    DeviceProfile::resetForTesting();
    analytics_.reset();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

std::unique_ptr<TestHousePrerollPlayer::Window> TestHousePrerollPlayer::showWindow(QSize size)
{
    auto window = std::make_unique<Window>();
    window->main.resize(size);
    window->main.setCentralWidget(window->screen.view());
    window->main.show();
    if (!QTest::qWaitForWindowExposed(&window->main))
        return nullptr;
    return window;
}

void TestHousePrerollPlayer::request(Window &window)
{
    QSVideoAd::prepareVideos();
    QSVideoAd::sharedInstance().playVideoFromViewController(&window.screen, QStringLiteral("movieViewWillAppear"));
}

QWidget *TestHousePrerollPlayer::advertView(QMainWindow &main)
{
    // findChild searches recursively by object name, so it returns null once the advert widget has
    // left the window or been deleted.
    return main.findChild<QWidget *>(QStringLiteral("videoAdPlayer"));
}

void TestHousePrerollPlayer::configuredClipPlaysOverTheWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << "HousePreroll-phone" << QSize(375, 667);
    QTest::newRow("tablet") << "HousePreroll-tablet" << QSize(1024, 768);
}

void TestHousePrerollPlayer::configuredClipPlaysOverTheWindow()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    SettingsStore::standard().setObject(dir_.filePath(QStringLiteral("advert.mp4")), AdsConfiguration::PrerollClipKey);
    auto window = showWindow(size);
    QVERIFY(window);
    request(*window);
    // The starting notification is already posted when request returns, before any frame has been
    // shown.
    QCOMPARE(posted_, QStringList{QSVideoAd::StartingVideoAttemptNotification});

    // Still playing 0.2 s on: the advert covers the whole window and shows the clip's pictures.
    QTRY_VERIFY_WITH_TIMEOUT(advertView(window->main) && advertView(window->main)->isVisible(), 30000);
    QWidget *advert = advertView(window->main);
    // The geometry is compared with main.rect(), so the advert starts at the window's corner and
    // has the window's full size.
    QCOMPARE(advert->geometry(), window->main.rect());
    auto *picture = advert->findChild<VideoPictureWidget *>();
    QVERIFY(picture);
    QTRY_VERIFY_WITH_TIMEOUT(picture->framesPresented() > 0, 60000);
    // Keyboard focus on the advert is what lets escapeClosesTheAdvert send its key there.
    QVERIFY(advert->hasFocus());
    // Every 8th pixel is sampled in both directions; a 375x667 window gives 47 x 84 = 3948
    // samples, and more than 8 distinct colours means real picture content rather than a flat
    // fill.
    const QImage shot = window->main.grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 8) {
        for (int x = 0; x < shot.width(); x += 8)
            colours.insert(shot.pixel(x, y));
    }
    QVERIFY2(colours.size() > 8, "the advert shows no picture");
    QVERIFY(!writeScreenshot(&window->main, name).isEmpty());
    // The 3 s clip is still running at this point, so the attempt has not ended.
    QCOMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 0);

    // The clip's end ends the attempt, once, with a video shown; the advert leaves the window.
    QTRY_COMPARE_WITH_TIMEOUT(count(QSVideoAd::EndingVideoAttemptNotification), 1, 60000);
    const QVariantMap expected{{QSVideoAd::TrackingTagKey, QStringLiteral("movieViewWillAppear")},
                               {QSVideoAd::VideoDidDisplayKey, true}};
    // Exactly one ending, carrying the request's tag and a displayed video.
    QCOMPARE(endings_, QList<QVariantMap>{expected});
    QTRY_VERIFY(!advertView(window->main));
    // A pre-roll that played means the waterfall never reached the video network.
    QCOMPARE(network_->requests, 0);
    QVERIFY(QSVideoAd::sharedInstance().videoHasShownInSeconds(10));
    QVERIFY(!QSVideoAd::sharedInstance().isAttemptLive());
    QTest::qWait(300); // proves that no second attempt follows
    QCOMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 1);
    QCOMPARE(count(QSVideoAd::StartingVideoAttemptNotification), 1);
}

void TestHousePrerollPlayer::escapeClosesTheAdvert()
{
    SettingsStore::standard().setObject(dir_.filePath(QStringLiteral("long-advert.mp4")), AdsConfiguration::PrerollClipKey);
    auto window = showWindow(QSize(375, 667));
    QVERIFY(window);
    request(*window);
    QTRY_VERIFY_WITH_TIMEOUT(advertView(window->main) && advertView(window->main)->isVisible(), 30000);
    auto *picture = advertView(window->main)->findChild<VideoPictureWidget *>();
    QTRY_VERIFY_WITH_TIMEOUT(picture->framesPresented() > 0, 60000);

    // The key goes to the advert widget, which holds focus, as checked in
    // configuredClipPlaysOverTheWindow.
    QTest::keyClick(advertView(window->main), Qt::Key_Escape);
    QTRY_COMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 1);
    // The attempt still counts as displayed even though the 60 s clip was cut short.
    QCOMPARE(endings_.first().value(QSVideoAd::VideoDidDisplayKey), QVariant(true));
    QTRY_VERIFY(!advertView(window->main));
    QCOMPARE(network_->requests, 0);
}

void TestHousePrerollPlayer::windowClosedDuringTheAdvert()
{
    SettingsStore::standard().setObject(dir_.filePath(QStringLiteral("advert.mp4")), AdsConfiguration::PrerollClipKey);
    auto window = showWindow(QSize(375, 667));
    QVERIFY(window);
    request(*window);
    QTRY_VERIFY_WITH_TIMEOUT(advertView(window->main) && advertView(window->main)->isVisible(), 30000);
    auto *picture = advertView(window->main)->findChild<VideoPictureWidget *>();
    QTRY_VERIFY_WITH_TIMEOUT(picture->framesPresented() > 0, 60000);
    // The QPointer turns null when the picture widget is deleted, which the test uses to watch its
    // lifetime after the window is gone.
    const QPointer<VideoPictureWidget> watched(picture);

    // The advert plays on out of sight and still ends the attempt once.
    window.reset();
    QVERIFY(watched);
    QTRY_COMPARE_WITH_TIMEOUT(count(QSVideoAd::EndingVideoAttemptNotification), 1, 60000);
    QCOMPARE(endings_.first().value(QSVideoAd::VideoDidDisplayKey), QVariant(true));
    QTRY_VERIFY(!watched);
}

// Each row is a clip setting that the test expects to be rejected, so the waterfall goes straight
// to the network.
void TestHousePrerollPlayer::withoutAUsableClipThePrerollIsSkipped_data()
{
    QTest::addColumn<QString>("clip");
    QTest::newRow("none (the default)") << QString();
    QTest::newRow("blank") << "   ";
    QTest::newRow("relative path") << "advert.mp4";
    QTest::newRow("other scheme") << "ftp://127.0.0.1/advert.mp4";
    QTest::newRow("http without host") << "http:///advert.mp4";
}

void TestHousePrerollPlayer::withoutAUsableClipThePrerollIsSkipped()
{
    QFETCH(QString, clip);
    // The null QString of the first row leaves the key at its registered default; "   " is not
    // null, so it is stored like the other rows.
    if (!clip.isNull())
        SettingsStore::standard().setObject(clip, AdsConfiguration::PrerollClipKey);
    auto window = showWindow(QSize(375, 667));
    QVERIFY(window);
    request(*window);
    // Straight on to the video network, without a starting notification or a screen.
    QCOMPARE(network_->requests, 1);
    QVERIFY(posted_.isEmpty());
    QVERIFY(!advertView(window->main));
    // Nothing announces itself within 1 s and no interstitial is ready: the attempt ends unseen.
    QTRY_COMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 1);
    QCOMPARE(endings_.first().value(QSVideoAd::VideoDidDisplayKey), QVariant(false));
}

void TestHousePrerollPlayer::missingClipFailsOverToTheNetwork()
{
    // The file is never created in the temporary folder, so opening it fails.
    SettingsStore::standard().setObject(dir_.filePath(QStringLiteral("no-such-advert.mp4")), AdsConfiguration::PrerollClipKey);
    auto window = showWindow(QSize(375, 667));
    QVERIFY(window);
    request(*window);
    // The pre-roll began and failed at once (the file cannot be opened): nothing was shown, and
    // the network was asked.
    QCOMPARE(network_->requests, 1);
    QCOMPARE(posted_, QStringList{QSVideoAd::StartingVideoAttemptNotification});
    // The advert widget may exist while hidden, or may not exist at all; either passes.
    QVERIFY(!advertView(window->main) || !advertView(window->main)->isVisible());
    QTRY_COMPARE(count(QSVideoAd::EndingVideoAttemptNotification), 1);
    QCOMPARE(endings_.first().value(QSVideoAd::VideoDidDisplayKey), QVariant(false));
}

QTEST_MAIN(TestHousePrerollPlayer)
#include "tst_HousePrerollPlayer.moc"
