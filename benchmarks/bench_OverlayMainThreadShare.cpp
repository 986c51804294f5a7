// The main thread's share of one core during 1080p libvlc playback through our player screen,
// with the control overlay shown (refreshing every 0.5 s, drawn over every picture) beside the
// same playback with the overlay hidden. Both are measured in one run, in alternating phases of
// 2 s, so that a change of load on the machine weighs on both alike; the counters give the
// medians and their ratio. Run: ./bench_OverlayMainThreadShare (offscreen unless QT_QPA_PLATFORM
// is set; needs ffmpeg to make the clip).
#include "BenchRun.h"
#include "foundation/QSGroupUserDefaults.h"
#include "library/movies/PlayableMovie.h"
#include "player/BaseMovieVCHelper.h"
#include "player/VideoPictureWidget.h"
#include "player/overlay/MovieControlView.h"
#include "player/vlc/VLCMovieAdaptor.h"
#include "player/vlc/VLCMovieViewController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

QUrl clip;

class BenchMovie final : public PlayableMovie
{
public:
    QUrl movieURL() const override { return clip; }
    QUrl movieURLWithWorkaroundForNoWifiLocalPlayback() const override { return clip; }
    QString title() override { return QStringLiteral("1080p"); }
    void savePosition(double, double) override {}
    double savedPosition() override { return 0; }
    bool isFileBased() const override { return true; }
    bool alwaysPlayInVLC() const override { return true; }
    void playbackStarted() override {}
    void playbackEnded() override {}
    double timePlaying() const override { return 0; }
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the main loop for ms of wall time: the main thread's CPU time over it, as a share of the
// wall time (1 = one whole core).
double mainThreadShare(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    const double cpuBefore = threadCpuSeconds();
    wall.start();
    loop.exec();
    return (threadCpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template<class Done>
bool waitFor(Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_OverlayShownBesideHidden(benchmark::State &state)
{
    constexpr qint64 phaseMs = 2000;
    VLCMovieViewController *screen = VLCMovieViewController::sharedInstance();
    screen->view()->resize(1280, 720);
    screen->view()->show();
    screen->setMovieToPlay(std::make_shared<BenchMovie>());
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    MovieControlView *overlay = screen->helper()->controlView();
    BaseMovieAdaptor *adaptor = screen->adaptor();
    if (!waitFor([&] { return screen->pictureView()->framesPresented() > 10; })) {
        state.SkipWithError("no picture");
        return;
    }
    adaptor->toggleLoop(); // the clip plays on for as long as the measurement takes
    if (!overlay->isRefreshing()) {
        state.SkipWithError("the overlay does not refresh");
        return;
    }
    std::vector<double> shown;
    std::vector<double> hidden;
    qint64 framesBefore = screen->pictureView()->framesPresented();
    for (auto _ : state) {
        overlay->hide();
        hidden.push_back(mainThreadShare(phaseMs));
        overlay->show(); // hides again only after 5 s, longer than a phase
        shown.push_back(mainThreadShare(phaseMs));
        if (!overlay->controlsShown()) {
            state.SkipWithError("the overlay hid during its phase");
            break;
        }
        state.SetIterationTime(2.0 * phaseMs / 1000);
    }
    const qint64 frames = screen->pictureView()->framesPresented() - framesBefore;
    adaptor->stop();
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    const double shownMedian = median(shown);
    const double hiddenMedian = median(hidden);
    state.counters["hidden % core"] = hiddenMedian * 100;
    state.counters["shown % core"] = shownMedian * 100;
    state.counters["shown/hidden"] = hiddenMedian > 0 ? shownMedian / hiddenMedian : 0;
    state.counters["pictures/s"] = double(frames) / (double(state.iterations()) * 2.0 * phaseMs / 1000);
}
BENCHMARK(BM_OverlayShownBesideHidden)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(8);

bool makeClip(const QString &folder)
{
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-t", "12", "-pix_fmt",
                  "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", "-g", "50", "clip.mp4"});
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    const BenchRun run;
    QApplication app(argc, argv);
    QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.bench"));
    QTemporaryDir media;
    if (!makeClip(media.path())) {
        fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    clip = QUrl::fromLocalFile(media.filePath(QStringLiteral("clip.mp4")));
    const int status = BenchRun::measure(argc, argv);
    VLCMovieViewController::resetSharedForTesting();
    return status;
}
