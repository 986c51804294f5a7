/*
 * Builds a 50-second HLS clip once with ffmpeg and serves it over HTTP for the whole run, then,
 * for each engine row, creates a fresh player screen, shows it and waits until it plays. It then
 * sends keys, button clicks and modifier drags to the screen's control overlay. Most checks read
 * back through the overlay's movie adaptor, so they test what the engine reports rather than what
 * the overlay draws. init resets the shared settings stores and overlay singletons before each
 * row, and cleanup takes the screen off first, so that each row starts from the same state.
 */
#include "foundation/QSGroupUserDefaults.h"
#include "platform/SettingsStore.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/BaseMovieViewController.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/overlay/DimmingLayer.h"
#include "player/overlay/GesturesViewController.h"
#include "player/overlay/MovieControlView.h"
#include "player/vlc/VLCMovieViewController.h"
#include "support/PlaybackHttpServer.h"
#include "support/RecordingPlayableMovie.h"
#include "support/RecordingPlayerHost.h"
#include "support/TempDataRoot.h"

#include <QAbstractButton>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

// The control overlay on real playback with both engines, driven by synthetic keys, clicks and drags.
class TestPlayerControlsPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void controlsDriveTheEngine_data();
    void controlsDriveTheEngine();

private:
    QTemporaryDir dir_;
    std::unique_ptr<PlaybackHttpServer> server_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingPlayerHost> host_;
    std::unique_ptr<BaseMovieViewController> screen_;
};

void TestPlayerControlsPlayback::initTestCase()
{
    // A null default PCM device, named through ALSA_CONFIG_PATH before either engine opens audio,
    // lets playback run on a machine without a sound card.
    QVERIFY(dir_.isValid());
    QFile alsa(dir_.filePath(QStringLiteral("asound.conf")));
    QVERIFY(alsa.open(QIODevice::WriteOnly));
    alsa.write("pcm.!default { type null }\n");
    alsa.close();
    qputenv("ALSA_CONFIG_PATH", alsa.fileName().toLocal8Bit());
    // HLS, as the helper serves it: 50 s of picture in 2 s segments.
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-t", "50", "-pix_fmt", "yuv420p",
                  "-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-f", "hls", "-hls_time", "2", "-hls_list_size",
                  "0", "-hls_playlist_type", "vod", "-hls_segment_filename", "clip%d.ts", "clip.m3u8"});
    // A missing ffmpeg or a nonzero exit fails the whole test case before any row runs; the 120 s
    // limit covers encoding all 25 segments.
    QVERIFY(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0);
    // Built only after the segments exist, and kept for every row.
    server_ = std::make_unique<PlaybackHttpServer>(dir_.path());
}

void TestPlayerControlsPlayback::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    DimmingLayer::resetForTesting();
    GesturesViewController::resetGestures();
    host_ = std::make_unique<RecordingPlayerHost>();
}

void TestPlayerControlsPlayback::cleanup()
{
    // An appeared screen is first taken through a disappearance, so that its teardown runs while
    // the host and settings it may use still exist.
    if (screen_ && screen_->isAppeared()) {
        screen_->beginAppearanceTransition(false, false);
        screen_->endAppearanceTransition();
    }
    // Screen before host, and both before the stores are reset and the data root goes.
    screen_.reset();
    host_.reset();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestPlayerControlsPlayback::controlsDriveTheEngine_data()
{
    QTest::addColumn<bool>("vlc");
    QTest::newRow("libvlc") << true;
    QTest::newRow("GStreamer") << false;
}

void TestPlayerControlsPlayback::controlsDriveTheEngine()
{
    QFETCH(bool, vlc);
    if (vlc)
        screen_ = std::make_unique<VLCMovieViewController>();
    else
        screen_ = std::make_unique<AVMovieViewController>();
    // A fixed size keeps the 80-point drags inside the overlay: the middle is (333, 187), so the
    // upward drag ends at y 107.
    screen_->view()->resize(667, 375);
    screen_->setMovieToPlay(std::make_shared<RecordingPlayableMovie>(server_->url(QStringLiteral("clip.m3u8")), "Clip"));
    screen_->view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen_->view()));
    screen_->beginAppearanceTransition(true, false);
    screen_->endAppearanceTransition();
    MovieControlView *overlay = screen_->helper()->controlView();
    BaseMovieAdaptor *adaptor = overlay->movieAdaptor();
    // Up to 20 s for engine start-up and the first playlist and segment fetches; then at least 1 s
    // played, so the seeks below start from a moving position.
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 1, 10000);
    const QPoint middle = overlay->rect().center();

    // Space pauses and plays.
    QTest::keyClick(overlay, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!adaptor->isPlaying(), 5000);
    QTest::keyClick(overlay, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 5000);

    // The next button skips 30 s, the previous one back.
    const double before = adaptor->currentPlaybackTime();
    QTest::mouseClick(overlay->findChild<QAbstractButton *>(QStringLiteral("Next.png")), Qt::LeftButton);
    // With before at 2 s, this accepts anything from 27 s on, well inside the 50 s clip.
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= before + 25, 10000);
    QTest::keyClick(overlay, Qt::Key_Left);
    // Left acts as the back control; the check asks only that the position fell back past before +
    // 15.
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() < before + 15, 10000);

    // Repeat.
    QTest::mouseClick(overlay->findChild<QAbstractButton *>(QStringLiteral("Loop.png")), Qt::LeftButton);
    // Checked at once, without waiting: the toggle is expected to reach the adaptor during the
    // click.
    QVERIFY(adaptor->looping());
    QTest::mouseClick(overlay->findChild<QAbstractButton *>(QStringLiteral("Loop.png")), Qt::LeftButton);
    QVERIFY(!adaptor->looping());

    // A two-finger swipe up (Shift-drag) is faster.
    QTest::mousePress(overlay, Qt::LeftButton, Qt::ShiftModifier, middle);
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::ShiftModifier, middle - QPoint(0, 80));
    // One upward Shift-drag is one speed step, compared exactly as a float.
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->playbackRate(), 1.25f, 5000);
    QCOMPARE(overlay->message(), QStringLiteral("Speed set to 125%"));

    // Volume and mute reach the engine's output.
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->volume() > 0.99f, 5000);
    QTest::keyClick(overlay, Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(adaptor->volume() - 0.95f) < 0.011f, 5000);
    QTest::keyClick(overlay, Qt::Key_M);
    QTRY_COMPARE_WITH_TIMEOUT(adaptor->volume(), 0.0f, 5000);
    // Unmuting restores the volume from before the mute, 0.95, not full.
    QTest::keyClick(overlay, Qt::Key_M);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(adaptor->volume() - 0.95f) < 0.011f, 5000);

    // A three-finger swipe down (Ctrl-drag) dims the picture.
    QTest::mousePress(overlay, Qt::LeftButton, Qt::ControlModifier, middle);
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::ControlModifier, middle + QPoint(0, 80));
    QCOMPARE(overlay->message(), QStringLiteral("Brightness set to 90%"));
    // Brightness is the overlay's own state, so it is compared without waiting for the engine.
    QCOMPARE(overlay->screenBrightness().brightness(), 0.9);

    // Escape leaves the player.
    QTest::keyClick(overlay, Qt::Key_Escape);
    // Escape asks the host to leave exactly once; pops records each request.
    QTRY_COMPARE_WITH_TIMEOUT(host_->pops.size(), 1, 5000);
}

QTEST_MAIN(TestPlayerControlsPlayback)
#include "tst_PlayerControlsPlayback.moc"
