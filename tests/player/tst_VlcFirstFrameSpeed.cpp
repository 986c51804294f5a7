/*
 * Measures the milliseconds from play to the first picture of a 4 s HLS clip that ffmpeg makes at
 * start. It runs plain libvlc with video callbacks into one buffer, and VlcEngine drawing into a
 * VideoPictureWidget. Each is run once to warm caches, then three times in turn. The engine's
 * median must stay within 1.2 times the bare median plus 100 ms.
 */
#include "platform/Clock.h"
#include "player/VideoPictureWidget.h"
#include "player/VlcEngine.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>
#include <vlc/vlc.h>

namespace {
// libvlc on its own, drawing into a plain buffer: the reference for the time to the first picture.
struct BarePlayer
{
    // Asks for RV32 at 4 bytes per pixel, in one plane of width × 4 bytes per row. Returning 1
    // accepts the format, while 0 would refuse it.
    static unsigned format(void **, char *chroma, unsigned *width, unsigned *height, unsigned *pitches,
                           unsigned *lines)
    {
        std::memcpy(chroma, "RV32", 4);
        pitches[0] = *width * 4;
        lines[0] = *height;
        return 1;
    }
    // Every picture is decoded into the same buffer. The null picture id is what display later
    // receives.
    static void *lock(void *opaque, void **planes)
    {
        auto *self = static_cast<BarePlayer *>(opaque);
        planes[0] = self->buffer.data();
        return nullptr;
    }
    // Display only raises a flag. The main thread polls it while waiting, which is why the flag is
    // atomic.
    static void display(void *opaque, void *)
    {
        static_cast<BarePlayer *>(opaque)->shown = true;
    }

    // 4096 × 4096 × 4 bytes, about 64 MiB, is enough for any RV32 picture up to 4096 pixels on
    // each side.
    std::vector<unsigned char> buffer = std::vector<unsigned char>(4096 * 4096 * 4);
    std::atomic<bool> shown{false};
};
} // namespace

// Time from play to the first picture of a local HLS copy: our engine beside bare libvlc.
class TestVlcFirstFrameSpeed : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void firstFrameAsFastAsBareLibvlc();

private:
    qint64 bareMs();
    qint64 engineMs();
    QTemporaryDir dir_;
    QUrl playlist_;
};

void TestVlcFirstFrameSpeed::initTestCase()
{
    QVERIFY(dir_.isValid());
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=25", "-t", "4", "-pix_fmt", "yuv420p",
                  "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-f", "hls", "-hls_time", "2",
                  "-hls_list_size", "0", "index.m3u8"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    playlist_ = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("index.m3u8")));
}

qint64 TestVlcFirstFrameSpeed::bareMs()
{
    libvlc_instance_t *instance = libvlc_new(0, nullptr);
    libvlc_media_player_t *player = libvlc_media_player_new(instance);
    BarePlayer bare;
    libvlc_video_set_callbacks(player, &BarePlayer::lock, nullptr, &BarePlayer::display, &bare);
    libvlc_video_set_format_callbacks(player, &BarePlayer::format, nullptr);
    libvlc_media_t *media = libvlc_media_new_location(instance, playlist_.toEncoded().constData());
    libvlc_media_player_set_media(player, media);
    // Timing starts just before play, so setting up the player and media is not counted. engineMs
    // starts its clock at the same point.
    const qint64 start = Clock::current().monotonicMs();
    libvlc_media_player_play(player);
    // The result goes unused because bare.shown is read again after stopping.
    [[maybe_unused]] const bool shown = QTest::qWaitFor([&] { return bare.shown.load(); }, 10000);
    const qint64 elapsed = Clock::current().monotonicMs() - start;
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_media_release(media);
    libvlc_release(instance);
    // −1 means no picture arrived within 10 s, which the caller's "> 0" checks turn into a
    // failure.
    return bare.shown ? elapsed : -1;
}

qint64 TestVlcFirstFrameSpeed::engineMs()
{
    VideoPictureWidget picture;
    VlcEngine engine(&picture);
    engine.setRootMedia(playlist_);
    const qint64 start = Clock::current().monotonicMs();
    engine.play();
    const bool shown = QTest::qWaitFor([&] { return picture.framesPresented() > 0; }, 10000);
    const qint64 elapsed = Clock::current().monotonicMs() - start;
    engine.stop();
    return shown ? elapsed : -1;
}

void TestVlcFirstFrameSpeed::firstFrameAsFastAsBareLibvlc()
{
    // Once each first, so that the plugin cache and the file cache are warm for both.
    QVERIFY(bareMs() > 0);
    QVERIFY(engineMs() > 0);
    std::vector<qint64> bare;
    std::vector<qint64> ours;
    // Alternating the two players spreads any drift in machine load over both sets of samples.
    for (int i = 0; i < 3; ++i) {
        bare.push_back(bareMs());
        ours.push_back(engineMs());
        QVERIFY(bare.back() > 0);
        QVERIFY(ours.back() > 0);
    }
    std::sort(bare.begin(), bare.end());
    std::sort(ours.begin(), ours.end());
    // With three sorted samples, index 1 is the median.
    const qint64 bareMedian = bare[1];
    const qint64 oursMedian = ours[1];
    // For example, a bare median of 400 ms allows 400 × 12 / 10 + 100 = 580 ms. The multiplication
    // comes before the integer division.
    qInfo("first picture: bare libvlc %lld ms, our engine %lld ms (medians of 3)", bareMedian, oursMedian);
    // The aim is 1.2 times; a fixed allowance keeps scheduler noise on short times from failing it.
    QVERIFY2(oursMedian <= bareMedian * 12 / 10 + 100,
             qPrintable(QStringLiteral("%1 ms against %2 ms").arg(oursMedian).arg(bareMedian)));
}

QTEST_MAIN(TestVlcFirstFrameSpeed)
#include "tst_VlcFirstFrameSpeed.moc"
