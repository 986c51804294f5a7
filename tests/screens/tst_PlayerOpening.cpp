#include "fixtures/MediaMaker.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "foundation/WidgetAlertPresenter.h"
#include "library/movies/StreamMovie.h"
#include "platform/SettingsStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "player/BaseMovieVCHelper.h"
#include "player/BaseMovieViewController.h"
#include "player/VideoPictureWidget.h"
#include "player/gstreamer/APLPlayerView.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/overlay/DimmingLayer.h"
#include "player/overlay/MovieControlView.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/player/GesturesViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/FolderHttpServer.h"
#include "support/HubWindow.h"
#include "support/PictureCheck.h"
#include "support/PlaybackHttpServer.h"
#include "support/ScreenshotWriter.h"
#include "support/SilentSound.h"
#include "support/TempDataRoot.h"
#include "support/UserDriver.h"

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int PlaybackTimeoutMs = 30000;
// Long enough to look at the movie opening; the machine may be busy.
constexpr qint64 SlowStartMs = 8000;
} // namespace

// Each engine's player in the application's shell, opening movies as a person meets them: the
// next movie after another, from a server slow to give its first segment; and a movie that cannot
// be played. Read from the real widgets, with the keys and clicks a person uses.
class TestPlayerOpening : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void nextMovieOpensOnBlackAtItsStart_data();
    void nextMovieOpensOnBlackAtItsStart();
    void internetStreamThatEndsAtOnceFails();

private:
    void addEngines();
    // Plays an address in the chosen engine's player, as the drawer root plays a stream.
    BaseMovieViewController *play(const QUrl &url, const QString &title, bool vlc);
    void leave(BaseMovieViewController *player);
    static VideoPictureWidget *pictureOf(BaseMovieViewController *player, bool vlc);

    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<HubMovieScreens> screens_;
    std::unique_ptr<WidgetAlertPresenter> alerts_;
    std::unique_ptr<PlaybackHttpServer> server_;
    std::unique_ptr<FolderHttpServer> plainServer_;
};

void TestPlayerOpening::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    QString error;
    MediaMaker::ClipOptions clip;
    clip.seconds = 60;
    QVERIFY2(MediaMaker::makeClip(dir_.filePath(QStringLiteral("harbour.mkv")), clip, &error), qPrintable(error));
    QVERIFY2(MediaMaker::makeHls(dir_.path(), QStringLiteral("lighthouse"), 12, 160, 90, &error), qPrintable(error));
    QVERIFY2(MediaMaker::makeIndexAtEndMp4(dir_.filePath(QStringLiteral("indexAtEnd.mp4")), &error), qPrintable(error));
    server_ = std::make_unique<PlaybackHttpServer>(dir_.path());
    plainServer_ = std::make_unique<FolderHttpServer>(dir_.path());
    QVERIFY(plainServer_->isListening());

    root_ = std::make_unique<TempDataRoot>();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    Animations::setEnabled(false);
    screens_ = std::make_unique<HubMovieScreens>();
    screens_->install();
    alerts_ = std::make_unique<WidgetAlertPresenter>();
    QVERIFY(HubWindow::show(ScreenshotWriter::Phone));
}

void TestPlayerOpening::cleanupTestCase()
{
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    VLCMovieViewController::resetSharedForTesting();
    AVMovieViewController::resetSharedForTesting();
    GesturesViewController::resetForTesting();
    screens_.reset();
    alerts_.reset();
    server_.reset();
    plainServer_.reset();
    DimmingLayer::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    QSCloudDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestPlayerOpening::addEngines()
{
    QTest::addColumn<bool>("vlc");
    QTest::newRow("libvlc") << true;
    QTest::newRow("GStreamer") << false;
}

BaseMovieViewController *TestPlayerOpening::play(const QUrl &url, const QString &title, bool vlc)
{
    auto movie = std::make_shared<StreamMovie>(url, title);
    movie->setPlayWithVLC(vlc);
    movie->configureAndPushMovieViewController();
    BaseMovieViewController *player = vlc ? static_cast<BaseMovieViewController *>(VLCMovieViewController::sharedInstance())
                                          : AVMovieViewController::sharedInstance();
    QSNavigationController *stack = HubController::sharedInstance().mainNavController();
    if (!QTest::qWaitFor([&] { return stack->topViewController() == player && player->isAppeared(); }, PlaybackTimeoutMs))
        return nullptr;
    return player;
}

// Escape, as a person leaves the player.
void TestPlayerOpening::leave(BaseMovieViewController *player)
{
    QTest::keyClick(player->helper()->controlView(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(HubController::sharedInstance().mainNavController()->topViewController() != player,
                             PlaybackTimeoutMs);
}

VideoPictureWidget *TestPlayerOpening::pictureOf(BaseMovieViewController *player, bool vlc)
{
    if (vlc)
        return static_cast<VLCMovieViewController *>(player)->pictureView();
    return static_cast<APLPlayerView *>(player->movieView())->picture();
}

void TestPlayerOpening::nextMovieOpensOnBlackAtItsStart_data()
{
    addEngines();
}

// A movie played and left, then another whose first segment is slow to come: from the moment its
// player shows until that segment comes, the picture area is black (nothing of the last movie),
// the time reads 00:00 and the slider's knob rests at the start; then its own pictures show.
void TestPlayerOpening::nextMovieOpensOnBlackAtItsStart()
{
    QFETCH(bool, vlc);
    const QString engine = QString::fromLatin1(QTest::currentDataTag());
    BaseMovieViewController *player = play(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("harbour.mkv"))),
                                           QStringLiteral("Harbour"), vlc);
    QVERIFY(player);
    VideoPictureWidget *picture = pictureOf(player, vlc);
    MovieControlView *overlay = player->helper()->controlView();
    QTRY_VERIFY_WITH_TIMEOUT(picture->framesPresented() > 0, PlaybackTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(PictureCheck::litShare(picture->grab().toImage()) > 0.1, PlaybackTimeoutMs);
    // A few seconds in, so that its time and knob are off the start.
    QTRY_VERIFY_WITH_TIMEOUT(overlay->elapsedText() >= QStringLiteral("00:03"), PlaybackTimeoutMs);
    leave(player);
    QVERIFY(PictureCheck::litShare(picture->grab().toImage()) > 0.1); // what it would show again

    server_->holdBack(QStringLiteral("lighthouse0.ts"), SlowStartMs);
    QCOMPARE(play(server_->url(QStringLiteral("lighthouse.m3u8")), QStringLiteral("Lighthouse"), vlc), player);
    auto *slider = overlay->findChild<QSlider *>(QStringLiteral("positionSlider"));
    QVERIFY(slider);
    bool looked = false;
    int checks = 0;
    while (server_->isHoldingBack()) {
        const double lit = PictureCheck::litShare(picture->grab().toImage());
        QVERIFY2(lit == 0, qPrintable(QStringLiteral("%1 of the picture area lit").arg(lit)));
        QCOMPARE(overlay->elapsedText(), QStringLiteral("00:00"));
        QCOMPARE(slider->value(), slider->minimum());
        ++checks;
        // Once the first segment has been asked for, the player waits as a person sees it.
        if (!looked && server_->requested.contains(QStringLiteral("lighthouse0.ts"))) {
            looked = true;
            QSWindow &window = QSWindow::sharedInstance();
            QVERIFY(ScreenshotWriter::writePhoneAndTablet(&window, QStringLiteral("PlayerOpening-") + engine));
            window.resize(ScreenshotWriter::Phone);
        }
        QTest::qWait(100);
    }
    QVERIFY2(looked && checks > 10, "the player did not wait for the slow segment");
    QTRY_VERIFY_WITH_TIMEOUT(PictureCheck::litShare(picture->grab().toImage()) > 0.1, PlaybackTimeoutMs);
    leave(player);
}

// An internet stream libvlc opens and ends at once, without an error and without a picture (an MP4
// with its index after its data, from a server that cannot seek), has failed: "Playback failed" is
// said over the player, and its Ok leaves the player.
void TestPlayerOpening::internetStreamThatEndsAtOnceFails()
{
    BaseMovieViewController *player = play(plainServer_->url(QStringLiteral("indexAtEnd.mp4")), QStringLiteral("Broken"), true);
    QVERIFY(player);
    const QString title = QStringLiteral("Playback failed");
    QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::alert(title), qPrintable(UserDriver::shownTexts()), PlaybackTimeoutMs);
    QCOMPARE(UserDriver::alert(title)->message(), QStringLiteral("The movie could not be played."));
    QCOMPARE(HubController::sharedInstance().mainNavController()->topViewController(), player);
    QCOMPARE(PictureCheck::litShare(pictureOf(player, true)->grab().toImage()), 0.0);
    QSWindow &window = QSWindow::sharedInstance();
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&window, QStringLiteral("PlayerPlaybackFailed")));
    window.resize(ScreenshotWriter::Phone);
    QTRY_VERIFY(UserDriver::alert(title));
    AlertView *alert = UserDriver::alert(title);
    const int ok = int(alert->buttonTitles().indexOf(QStringLiteral("Ok")));
    QVERIFY(ok >= 0);
    QVERIFY(UserDriver::click(alert->button(ok)));
    QTRY_VERIFY_WITH_TIMEOUT(HubController::sharedInstance().mainNavController()->topViewController() != player,
                             PlaybackTimeoutMs);
    QTRY_VERIFY(!UserDriver::alert(title));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestPlayerOpening test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PlayerOpening.moc"
