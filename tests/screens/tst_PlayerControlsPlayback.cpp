#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "library/movies/StreamMovie.h"
#include "platform/SettingsStore.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/BaseMovieViewController.h"
#include "player/ScreenBrightness.h"
#include "player/overlay/DimmingLayer.h"
#include "player/overlay/MovieControlView.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/player/GestureActionsVC.h"
#include "screens/player/GesturesViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/HubWindow.h"
#include "support/ScreenshotWriter.h"
#include "support/SilentSound.h"
#include "support/TempDataRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointingDevice>
#include <QProcess>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

// Real playback on each engine with the control overlay, driven as a person would: keys, clicks,
// modifier drags, the wheel and touches; the configured gestures run their actions on the engine.
class TestPlayerControlsPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void controls_data();
    void controls();

private:
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers);
    void touchDrag(int fingers, QPoint from, QPoint to);
    void doubleClick(QPoint at);

    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<HubMovieScreens> screens_;
    QPointingDevice *touch_ = nullptr;
    MovieControlView *overlay_ = nullptr;
};

void TestPlayerControlsPlayback::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    // 90 s with a silent sound track, so that the volume has an output to act on.
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-f", "lavfi", "-i",
                  "anullsrc=r=48000:cl=mono", "-t", "90", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset",
                  "ultrafast", "-g", "10", "-c:a", "aac", "clip.mp4"});
    QVERIFY(ffmpeg.waitForFinished(120000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    root_ = std::make_unique<TempDataRoot>();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    screens_ = std::make_unique<HubMovieScreens>();
    screens_->install();
    touch_ = QTest::createTouchDevice();
    QVERIFY(HubWindow::show(QSize(667, 375)));
}

void TestPlayerControlsPlayback::cleanupTestCase()
{
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    VLCMovieViewController::resetSharedForTesting();
    AVMovieViewController::resetSharedForTesting();
    GesturesViewController::resetForTesting();
    screens_.reset();
    delete touch_;
    DimmingLayer::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    QSCloudDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestPlayerControlsPlayback::drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    QTest::mousePress(overlay_, Qt::LeftButton, modifiers, from);
    QTest::mouseMove(overlay_, (from + to) / 2);
    QTest::mouseRelease(overlay_, Qt::LeftButton, modifiers, to);
}

void TestPlayerControlsPlayback::touchDrag(int fingers, QPoint from, QPoint to)
{
    auto press = QTest::touchEvent(overlay_, touch_);
    for (int i = 0; i < fingers; ++i)
        press.press(i, from + QPoint(0, 20 * i));
    press.commit();
    auto move = QTest::touchEvent(overlay_, touch_);
    for (int i = 0; i < fingers; ++i)
        move.move(i, (from + to) / 2 + QPoint(0, 20 * i));
    move.commit();
    auto release = QTest::touchEvent(overlay_, touch_);
    for (int i = 0; i < fingers; ++i)
        release.release(i, to + QPoint(0, 20 * i));
    release.commit();
}

void TestPlayerControlsPlayback::doubleClick(QPoint at)
{
    // Apart from any click before it, then what a window hands a widget for a double click:
    // press, release, double click, release.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); // a user's pause, so that no earlier click joins this double click
    QTest::mouseClick(overlay_, Qt::LeftButton, {}, at);
    QTest::mouseDClick(overlay_, Qt::LeftButton, {}, at);
    QTest::mouseRelease(overlay_, Qt::LeftButton, {}, at);
}

void TestPlayerControlsPlayback::controls_data()
{
    QTest::addColumn<bool>("vlc");
    QTest::newRow("libvlc") << true;
    QTest::newRow("GStreamer") << false;
}

void TestPlayerControlsPlayback::controls()
{
    QFETCH(bool, vlc);
    // The gestures are read as the player appears: the defaults, and a middle click (two-finger
    // tap) that mutes, a right click (three-finger tap) that goes to the start.
    GesturesViewController::resetGestures();
    GesturesViewController::setAction(GestureActionsVC::MuteUnmute, GesturesViewController::TwoFingerTap);
    GesturesViewController::setAction(GestureActionsVC::GoToStart, GesturesViewController::ThreeFingerTap);

    HubController &hub = HubController::sharedInstance();
    auto movie = std::make_shared<StreamMovie>(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("clip.mp4"))),
                                               QStringLiteral("Ninety"));
    movie->setPlayWithVLC(vlc);
    movie->configureAndPushMovieViewController();
    BaseMovieViewController *player = vlc ? static_cast<BaseMovieViewController *>(VLCMovieViewController::sharedInstance())
                                          : AVMovieViewController::sharedInstance();
    QTRY_COMPARE(hub.mainNavController()->topViewController(), player);
    BaseMovieAdaptor *adaptor = player->helper()->adaptor();
    overlay_ = player->helper()->controlView();
    QVERIFY(adaptor && overlay_);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->duration() > 80, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 1, 20000);
    QCOMPARE(overlay_->gestureActionCount(), 13 + 2);
    const QPoint middle = overlay_->rect().center();
    if (vlc) {
        // The overlay shown over the playing movie, for a person to look at.
        overlay_->show();
        QSWindow &window = QSWindow::sharedInstance();
        QVERIFY(ScreenshotWriter::writePhoneAndTablet(&window, QStringLiteral("PlayerOverlay")));
        window.resize(667, 375);
        QTRY_COMPARE(overlay_->size(), window.size());
    }

    // Space pauses and plays.
    QTest::keyClick(overlay_, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!adaptor->isPlaying(), 10000);
    QTest::keyClick(overlay_, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 10000);

    // Right and Left skip 30 s.
    const double before = adaptor->currentPlaybackTime();
    QTest::keyClick(overlay_, Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= before + 25, 10000);
    const double ahead = adaptor->currentPlaybackTime();
    QTest::keyClick(overlay_, Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() <= ahead - 20, 10000);

    // The repeat button.
    overlay_->show();
    auto *repeat = overlay_->findChild<QAbstractButton *>(QStringLiteral("Loop.png"));
    QVERIFY(repeat);
    const bool looping = adaptor->looping();
    QTest::mouseClick(repeat, Qt::LeftButton);
    QCOMPARE(adaptor->looping(), !looping);
    QTest::mouseClick(repeat, Qt::LeftButton);
    QCOMPARE(adaptor->looping(), looping);

    // Speed: a Shift-drag up is the two-finger swipe up, "Faster"; down, "Slower".
    drag(middle, middle + QPoint(0, -80), Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(adaptor->playbackRate() - 1.25f) < 0.01f, 5000);
    QCOMPARE(overlay_->message(), QStringLiteral("Speed set to 125%"));
    drag(middle, middle + QPoint(0, 80), Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(adaptor->playbackRate() - 1.0f) < 0.01f, 5000);

    // Volume: the keys, the wheel and mute, on the engine's own volume.
    adaptor->setVolume(0.5f);
    QTest::keyClick(overlay_, Qt::Key_Up);
    QTRY_VERIFY(qAbs(adaptor->volume() - 0.55f) < 0.011f);
    QTest::keyClick(overlay_, Qt::Key_Down);
    QTRY_VERIFY(qAbs(adaptor->volume() - 0.5f) < 0.011f);
    QWheelEvent wheel(middle, overlay_->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(overlay_, &wheel);
    QTRY_VERIFY(qAbs(adaptor->volume() - 0.55f) < 0.011f);
    QTest::keyClick(overlay_, Qt::Key_M);
    QTRY_VERIFY(adaptor->volume() < 0.01f);
    QTest::keyClick(overlay_, Qt::Key_M);
    QTRY_VERIFY(qAbs(adaptor->volume() - 0.55f) < 0.011f);
    // A one-finger touch swipe down: "Volume -10%".
    touchDrag(1, middle + QPoint(0, -60), middle + QPoint(0, 60));
    QTRY_VERIFY(qAbs(adaptor->volume() - 0.45f) < 0.011f);
    // The configured middle click mutes.
    QTest::mouseClick(overlay_, Qt::MiddleButton, {}, middle);
    QTRY_VERIFY(adaptor->volume() < 0.01f);
    QTest::mouseClick(overlay_, Qt::MiddleButton, {}, middle);
    QTRY_VERIFY(qAbs(adaptor->volume() - 0.45f) < 0.011f);

    // Brightness: a Ctrl-drag down is the three-finger swipe down, "Decrease screen brightness".
    const double bright = overlay_->screenBrightness().brightness();
    drag(middle, middle + QPoint(0, 80), Qt::ControlModifier);
    QVERIFY(overlay_->screenBrightness().brightness() < bright - 0.05);
    drag(middle, middle + QPoint(0, -80), Qt::ControlModifier);
    QCOMPARE(qRound(overlay_->screenBrightness().brightness() * 100), qRound(bright * 100));

    // A one-finger touch swipe right: smart seek forwards.
    const double beforeSwipe = adaptor->currentPlaybackTime();
    touchDrag(1, middle + QPoint(-100, 0), middle + QPoint(100, 0));
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() > beforeSwipe + 5, 10000);
    // The configured right click goes to the start.
    QTest::mouseClick(overlay_, Qt::RightButton, {}, middle);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() < 5, 10000);
    QCOMPARE(overlay_->message(), QStringLiteral("Go to start"));
    // A double click is the double tap: play / pause.
    doubleClick(middle);
    QTRY_VERIFY_WITH_TIMEOUT(!adaptor->isPlaying(), 10000);
    doubleClick(middle);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 10000);

    // Escape leaves the player.
    QTest::keyClick(overlay_, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(hub.mainNavController()->topViewController() != player, 10000);
    overlay_ = nullptr;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestPlayerControlsPlayback test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PlayerControlsPlayback.moc"
