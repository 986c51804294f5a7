// Time from play to the first picture of a local HLS copy: through our libvlc player screen
// (movie handed to the screen, screen shown, adaptor and overlay in place) beside a bare libvlc
// player on the same playlist, in one run; BM_ScreenBesideBare alternates the two play by play and
// reports both medians and their ratio. Run: ./bench_VlcPlayerFirstFrame (offscreen unless
// QT_QPA_PLATFORM is set; needs ffmpeg to make the clip).
#include "BenchRun.h"
#include "foundation/QSGroupUserDefaults.h"
#include "library/movies/PlayableMovie.h"
#include "player/vlc/VLCMovieAdaptor.h"
#include "player/vlc/VLCMovieViewController.h"
#include "player/VideoPictureWidget.h"
#include "player/vlc/VlcEngine.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <vlc/vlc.h>

namespace {

QUrl playlist;

class BenchMovie final : public PlayableMovie
{
public:
    QUrl movieURL() const override { return playlist; }
    QUrl movieURLWithWorkaroundForNoWifiLocalPlayback() const override { return playlist; }
    QString title() override { return QStringLiteral("Clip"); }
    void savePosition(double, double) override {}
    double savedPosition() override { return 1.0; }
    bool isFileBased() const override { return true; }
    bool alwaysPlayInVLC() const override { return true; }
    void playbackStarted() override {}
    void playbackEnded() override {}
    double timePlaying() const override { return 0; }
};

// libvlc on its own, drawing into a plain buffer.
struct BarePlayer
{
    static unsigned format(void **, char *chroma, unsigned *width, unsigned *height, unsigned *pitches,
                           unsigned *lines)
    {
        std::memcpy(chroma, "RV32", 4);
        pitches[0] = *width * 4;
        lines[0] = *height;
        return 1;
    }
    static void *lock(void *opaque, void **planes)
    {
        planes[0] = static_cast<BarePlayer *>(opaque)->buffer.data();
        return nullptr;
    }
    static void display(void *opaque, void *) { static_cast<BarePlayer *>(opaque)->shown = true; }

    std::vector<unsigned char> buffer = std::vector<unsigned char>(4096 * 4096 * 4);
    std::atomic<bool> shown{false};
};

// Waits with the main loop running, as the application does; false after 10 s.
template<class Done>
bool waitFor(Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// One bare play: nanoseconds from play to the first picture, or -1.
qint64 barePlay(libvlc_instance_t *instance)
{
    libvlc_media_player_t *player = libvlc_media_player_new(instance);
    auto bare = std::make_unique<BarePlayer>();
    libvlc_video_set_callbacks(player, &BarePlayer::lock, nullptr, &BarePlayer::display, bare.get());
    libvlc_video_set_format_callbacks(player, &BarePlayer::format, nullptr);
    QElapsedTimer timer;
    timer.start();
    libvlc_media_t *media = libvlc_media_new_location(instance, playlist.toEncoded().constData());
    libvlc_media_player_set_media(player, media);
    libvlc_media_player_play(player);
    const bool shown = waitFor([&] { return bare->shown.load(); });
    const qint64 elapsed = timer.nsecsElapsed();
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_media_release(media);
    return shown ? elapsed : -1;
}

void BM_BareLibvlc(benchmark::State &state)
{
    libvlc_instance_t *instance = libvlc_new(0, nullptr);
    barePlay(instance); // warm-up: caches filled, as for the player below
    for (auto _ : state) {
        const qint64 ns = barePlay(instance);
        if (ns < 0) {
            state.SkipWithError("no picture");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
    libvlc_release(instance);
}
BENCHMARK(BM_BareLibvlc)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);

// The engine alone (list player, parse, picture view), without the screen around it: tells the
// engine's share of any difference from the screen's.
void BM_EngineOnly(benchmark::State &state)
{
    VideoPictureWidget picture;
    VlcEngine engine(&picture);
    auto play = [&]() -> qint64 {
        const qint64 before = picture.framesPresented();
        QElapsedTimer timer;
        timer.start();
        engine.setRootMedia(playlist);
        engine.play();
        const bool shown = waitFor([&] { return picture.framesPresented() > before; });
        const qint64 elapsed = timer.nsecsElapsed();
        engine.stop();
        waitFor([&] { return engine.state() == VlcStateTranslator::Stopped; });
        return shown ? elapsed : -1;
    };
    play(); // warm-up
    for (auto _ : state) {
        const qint64 ns = play();
        if (ns < 0) {
            state.SkipWithError("no picture");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
}
BENCHMARK(BM_EngineOnly)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);

// One play through the screen: nanoseconds from handing it the movie to the first picture, or -1.
// appearNs: how long the main thread spent handing over the movie and showing the screen.
qint64 screenPlay(VLCMovieViewController *screen, qint64 *appearNs = nullptr)
{
    const qint64 before = screen->pictureView()->framesPresented();
    QElapsedTimer timer;
    timer.start();
    screen->setMovieToPlay(std::make_shared<BenchMovie>());
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    if (appearNs)
        *appearNs = timer.nsecsElapsed();
    const bool shown = waitFor([&] { return screen->pictureView()->framesPresented() > before; });
    const qint64 elapsed = timer.nsecsElapsed();
    screen->adaptor()->stop();
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    waitFor([&] { return screen->engine()->state() == VlcStateTranslator::Stopped; });
    return shown ? elapsed : -1;
}

void BM_PlayerScreen(benchmark::State &state)
{
    VLCMovieViewController *screen = VLCMovieViewController::sharedInstance();
    screen->view()->resize(640, 360);
    screen->view()->show();
    screenPlay(screen); // warm-up
    qint64 appearTotal = 0;
    for (auto _ : state) {
        qint64 appear = 0;
        const qint64 ns = screenPlay(screen, &appear);
        appearTotal += appear;
        if (ns < 0) {
            state.SkipWithError("no picture");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
    state.counters["appear ms"] = double(appearTotal) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_PlayerScreen)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);

double medianMs(std::vector<qint64> ns)
{
    if (ns.empty())
        return 0;
    std::sort(ns.begin(), ns.end());
    return double(ns[ns.size() / 2]) / 1e6;
}

// Both, play by play in turn, so that a change of load on the machine weighs on both alike:
// the headline figure. The iteration time is the screen's.
void BM_ScreenBesideBare(benchmark::State &state)
{
    libvlc_instance_t *instance = libvlc_new(0, nullptr);
    VLCMovieViewController *screen = VLCMovieViewController::sharedInstance();
    screen->view()->resize(640, 360);
    screen->view()->show();
    barePlay(instance);
    screenPlay(screen);
    std::vector<qint64> bare;
    std::vector<qint64> ours;
    for (auto _ : state) {
        const qint64 b = barePlay(instance);
        const qint64 o = screenPlay(screen);
        if (b < 0 || o < 0) {
            state.SkipWithError("no picture");
            break;
        }
        bare.push_back(b);
        ours.push_back(o);
        state.SetIterationTime(double(o) / 1e9);
    }
    const double bareMedian = medianMs(bare);
    const double oursMedian = medianMs(ours);
    state.counters["bare median ms"] = bareMedian;
    state.counters["screen median ms"] = oursMedian;
    state.counters["screen/bare"] = bareMedian > 0 ? oursMedian / bareMedian : 0;
    libvlc_release(instance);
}
BENCHMARK(BM_ScreenBesideBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

bool makeClip(const QString &folder)
{
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25", "-t", "20", "-pix_fmt", "yuv420p",
                  "-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-f", "hls", "-hls_time", "4",
                  "-hls_list_size", "0", "index.m3u8"});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    const BenchRun run;
    run.silenceSound();
    QApplication app(argc, argv);
    QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.bench"));
    QTemporaryDir media;
    if (!makeClip(media.path())) {
        fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    playlist = QUrl::fromLocalFile(media.filePath(QStringLiteral("index.m3u8")));
    const int status = BenchRun::measure(argc, argv);
    VLCMovieViewController::resetSharedForTesting();
    return status;
}
