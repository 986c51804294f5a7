// Resident memory over repeated plays of one short local copy: the real application (window,
// movie list, on-device server) plays a 4 s copy (1280x720, and 1920x1080) to its end, leaves the
// player by itself and plays it again, 30 times, in each engine (libvlc, and the platform player
// on GStreamer), with the allocator policy the program's main() sets (AllocatorPolicy).
// Each engine and size runs in a process of its own (this program started again with
// --plays-in=ENGINE --height=H), so that none inherits another's memory. Reported: the resident
// size (VmRSS) after plays 1, 5 and 30, the growth per play from play 5 to 30 (goal: under 0.3 MB;
// also as the slope of the line fitted through plays 5 to 30) and from play 1 to 30 (goal: under
// 60 MB); beside them, what malloc says after play 30: the bytes in use, the free bytes it holds,
// and its arenas (the main one and one per group of threads) with their size; and the processor
// time each play took (user and system, all threads) and the page faults it took (pages touched
// anew, as after memory was handed back) from play 5 to 30.
// Run: ./bench_RepeatedPlays [--no-policy] (offscreen unless QT_QPA_PLATFORM is set; needs
// ffmpeg); --no-policy leaves glibc's allocator as it comes, for the policy's cost beside it. One
// engine's plays alone, a line per play: ./bench_RepeatedPlays --plays-in=vlc|platform
// [--height=720|1080] [--no-policy] [--plays=N] [--stay]; with --stay it goes on idling after the
// last play until it is killed, so that a heap profiler (heaptrack) sees what the plays left held
// rather than what the end of the program frees.
#include "BenchRun.h"
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/movies/Movie.h"
#include "platform/AllocatorPolicy.h"
#include "platform/BackgroundStops.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "player/BaseMovieViewController.h"
#include "player/VideoPictureWidget.h"
#include "player/gstreamer/APLPlayerView.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <string>
#include <vector>

namespace {

constexpr int Plays = 30;
constexpr int ClipSeconds = 4;
const QString EngineOption = QStringLiteral("--plays-in=");
const QString PlaysOption = QStringLiteral("--plays=");
const QString StayOption = QStringLiteral("--stay");
const QString HeightOption = QStringLiteral("--height=");
const QString NoPolicyOption = QStringLiteral("--no-policy");

// How one process plays.
struct PlayOptions
{
    QString engine;
    int height = 720; // of a 16:9 copy
    int plays = Plays;
    bool policy = true;
    bool stay = false;
};

// What the process holds after one play.
struct Figures
{
    double rssMB = 0;
    double usedMB = 0;     // handed out by malloc and not freed (mmapped blocks included)
    double freeHeldMB = 0; // freed, but kept by malloc in its arenas
    int arenas = 0;
    double threadArenasMB = 0; // the size of the arenas other than the main one
    double cpuSeconds = 0;     // the process's processor time so far, user and system
    double pageFaults = 0;     // the process's minor page faults so far: pages it touched anew
};

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression rss(QStringLiteral("^VmRSS:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : -1;
}

Figures measure()
{
    Figures figures;
    figures.rssMB = residentMB();
    const struct mallinfo2 info = mallinfo2();
    figures.usedMB = double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    figures.freeHeldMB = double(info.fordblks) / (1024.0 * 1024.0);
    // malloc_info lists each arena as <heap nr="N"> with its <system type="current" size=…/>.
    char *text = nullptr;
    size_t length = 0;
    if (FILE *stream = open_memstream(&text, &length)) {
        malloc_info(0, stream);
        std::fclose(stream);
        const QString xml = QString::fromLatin1(text, qsizetype(length));
        static const QRegularExpression heap(
            QStringLiteral("<heap nr=\"(\\d+)\">.*?<system type=\"current\" size=\"(\\d+)\"/>"),
            QRegularExpression::DotMatchesEverythingOption);
        for (auto it = heap.globalMatch(xml); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            ++figures.arenas;
            if (match.captured(1).toInt() > 0)
                figures.threadArenasMB += match.captured(2).toDouble() / (1024.0 * 1024.0);
        }
    }
    std::free(text);
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
        figures.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        figures.pageFaults = double(usage.ru_minflt);
    }
    return figures;
}

// Runs a main loop, as the program's exec() does, until done() holds or ms have passed; false then.
// A running loop, not bare processEvents() calls: what is deleted later (a banner's old tagline,
// the list's old headers) goes only from a running loop, and would pile up as it never does in
// the program.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(5);
    if (!done())
        loop.exec();
    return done();
}

void spin(int ms)
{
    spinUntil([] { return false; }, ms);
}

// The child: the application plays the copy `plays` times in one engine, a line per play on
// standard output ("play N rss used free arenas threadArenas cpu faults", megabytes, seconds and
// minor page faults); 1 when a play did not start or end.
int playsIn(const PlayOptions &options, int argc, char **argv)
{
    // As the program's main() does.
    const bool allocatorPolicy = options.policy && AllocatorPolicy::apply();
    const BenchRun run;
    run.silenceSound();
    QApplication application(argc, argv);
    if (allocatorPolicy)
        BackgroundStops::sharedInstance().setAfterStops(&AllocatorPolicy::releaseFreePages);
    const bool vlc = options.engine == QLatin1String("vlc");
    const int plays = options.plays;
    const QString folder = QDir(Paths::documentsDir()).filePath(QStringLiteral("Clip"));
    QString error;
    if (!MediaMaker::makeHls(folder, QStringLiteral("stream"), ClipSeconds, options.height * 16 / 9, options.height,
                             &error)) {
        std::fprintf(stderr, "the clip was not made: %s\n", qPrintable(error));
        return 1;
    }
    int status = 0;
    {
        ReelcastApplication reelcast;
        reelcast.launch();
        reelcast.window()->resize(1024, 768);
        // A local copy plays in the platform player unless libvlc is asked for.
        SettingsStore::standard().setBool(vlc, LocalFolderMovie::ForceVlcKey);
        spin(1000);
        const std::shared_ptr<Movie> movie = Movie::movieForPath(folder);
        BaseMovieViewController *player = vlc ? static_cast<BaseMovieViewController *>(VLCMovieViewController::sharedInstance())
                                              : AVMovieViewController::sharedInstance();
        QSNavigationController *stack = HubController::sharedInstance().mainNavController();
        const auto shown = [&] { return stack->viewControllers().contains(player); };
        const auto framesShown = [&]() -> qint64 {
            // Neither screen has its view before its first play.
            VideoPictureWidget *picture = nullptr;
            if (vlc)
                picture = static_cast<VLCMovieViewController *>(player)->pictureView();
            else if (auto *view = static_cast<APLPlayerView *>(player->movieView()))
                picture = view->picture();
            return picture ? picture->framesPresented() : 0;
        };
        for (int play = 1; movie && play <= plays; ++play) {
            const qint64 framesBefore = framesShown();
            movie->play();
            if (!spinUntil([&] { return shown() && player->isAppeared(); }, 30000)) {
                std::fprintf(stderr, "play %d: the player did not show\n", play);
                status = 1;
                break;
            }
            // Played to its end, the player leaves by itself; its engine stops in the background.
            if (!spinUntil([&] { return !shown(); }, 60000)) {
                std::fprintf(stderr, "play %d: the player did not leave after the movie's end\n", play);
                status = 1;
                break;
            }
            if (!spinUntil([] { return BackgroundStops::sharedInstance().pendingCount() == 0; }, 30000)) {
                std::fprintf(stderr, "play %d: the engine did not stop\n", play);
                status = 1;
                break;
            }
            // A play that showed no picture played nothing.
            if (framesShown() <= framesBefore) {
                std::fprintf(stderr, "play %d: no picture was shown\n", play);
                status = 1;
                break;
            }
            spin(300); // the deferred deletions and the repaint of the list
            const Figures f = measure();
            std::printf("play %d %.2f %.2f %.2f %d %.2f %.3f %.0f\n", play, f.rssMB, f.usedMB, f.freeHeldMB,
                        f.arenas, f.threadArenasMB, f.cpuSeconds, f.pageFaults);
            std::fflush(stdout);
        }
        if (!movie) {
            std::fprintf(stderr, "no movie for %s\n", qPrintable(folder));
            status = 1;
        }
        if (options.stay && status == 0)
            QEventLoop().exec();
        reelcast.window()->hide();
        BackgroundStops::sharedInstance().finishAll(BackgroundStops::ExitLimitMs);
    }
    return status;
}

// Whether the children run with the allocator policy (the parent's --no-policy says no).
bool withPolicy = true;

// The parent: one engine's plays of one size in a child; its figures after each play, or an
// empty list.
std::vector<Figures> playsInChild(const QString &engine, int height, QString *error)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{EngineOption + engine, HeightOption + QString::number(height)};
    if (!withPolicy)
        arguments << NoPolicyOption;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    std::vector<Figures> figures;
    if (!child.waitForFinished(15 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *error = QStringLiteral("the plays in %1 did not end well (exit %2)").arg(engine).arg(child.exitCode());
        return {};
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() != 9 || words[0] != "play")
            continue;
        figures.push_back({words[2].toDouble(), words[3].toDouble(), words[4].toDouble(), words[5].toInt(),
                           words[6].toDouble(), words[7].toDouble(), words[8].toDouble()});
    }
    if (int(figures.size()) != Plays) {
        *error = QStringLiteral("%1 plays reported in %2").arg(figures.size()).arg(engine);
        return {};
    }
    // The whole course, for a person to look at beside the counters.
    QStringList course;
    for (const Figures &f : figures)
        course << QString::number(f.rssMB, 'f', 1);
    std::fprintf(stderr, "resident MB after each play in %s at %dp: %s\n", qPrintable(engine), height,
                 qPrintable(course.join(' ')));
    return figures;
}

// The least-squares slope of the resident size over plays first..last (numbered from 1): one play's
// figure moves by a few megabytes either way with what the engines' threads happen to hold, so the
// line through all of them says more than its two ends.
double fittedSlope(const std::vector<Figures> &figures, int first, int last)
{
    const int n = last - first + 1;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int play = first; play <= last; ++play) {
        const double y = figures[size_t(play - 1)].rssMB;
        sx += play;
        sy += y;
        sxx += double(play) * play;
        sxy += play * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

void repeatedPlays(benchmark::State &state, const QString &engine)
{
    const int height = int(state.range(0));
    for (auto _ : state) {
        QString error;
        const std::vector<Figures> figures = playsInChild(engine, height, &error);
        if (figures.empty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const Figures &first = figures[0];
        const Figures &fifth = figures[4];
        const Figures &last = figures[Plays - 1];
        const double perPlay = (last.rssMB - fifth.rssMB) / double(Plays - 5);
        const double growth = last.rssMB - first.rssMB;
        state.counters["RSS 1 MB"] = first.rssMB;
        state.counters["RSS 5 MB"] = fifth.rssMB;
        state.counters["RSS 30 MB"] = last.rssMB;
        state.counters["MB/play 5-30"] = perPlay;
        state.counters["fit MB/play 5-30"] = fittedSlope(figures, 5, Plays);
        state.counters["MB 1-30"] = growth;
        state.counters["used 1 MB"] = first.usedMB;
        state.counters["used 30 MB"] = last.usedMB;
        state.counters["free held 30 MB"] = last.freeHeldMB;
        state.counters["arenas 30"] = last.arenas;
        state.counters["thread arenas 30 MB"] = last.threadArenasMB;
        state.counters["CPU s/play 5-30"] = (last.cpuSeconds - fifth.cpuSeconds) / double(Plays - 5);
        state.counters["faults/play 5-30"] = (last.pageFaults - fifth.pageFaults) / double(Plays - 5);
        const bool met = perPlay < 0.3 && growth < 60;
        const std::string policy = withPolicy ? "with the allocator policy: " : "without the allocator policy: ";
        state.SetLabel(policy + (met ? "goals met" : "over the goals (0.3 MB per play, 60 MB in all)"));
    }
}

void BM_RepeatedPlaysLibvlc(benchmark::State &state)
{
    repeatedPlays(state, QStringLiteral("vlc"));
}
BENCHMARK(BM_RepeatedPlaysLibvlc)->ArgName("height")->Arg(720)->Arg(1080)->Iterations(1)->Unit(benchmark::kSecond);

void BM_RepeatedPlaysPlatform(benchmark::State &state)
{
    repeatedPlays(state, QStringLiteral("platform"));
}
BENCHMARK(BM_RepeatedPlaysPlatform)->ArgName("height")->Arg(720)->Arg(1080)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    PlayOptions options;
    // Google Benchmark is given the arguments that are not ours.
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(EngineOption))
            options.engine = argument.mid(EngineOption.size());
        else if (argument.startsWith(HeightOption))
            options.height = argument.mid(HeightOption.size()).toInt();
        else if (argument.startsWith(PlaysOption))
            options.plays = argument.mid(PlaysOption.size()).toInt();
        else if (argument == StayOption)
            options.stay = true;
        else if (argument == NoPolicyOption)
            options.policy = false;
        else
            rest.push_back(argv[i]);
    }
    if (options.engine == QLatin1String("vlc") || options.engine == QLatin1String("platform")) {
        if (options.height < 90 || options.height > 2160) {
            std::fprintf(stderr, "heights: 90 to 2160\n");
            return 1;
        }
        return playsIn(options, argc, argv);
    }
    if (!options.engine.isEmpty()) {
        std::fprintf(stderr, "engines: vlc, platform\n");
        return 1;
    }
    withPolicy = options.policy;
    argc = int(rest.size());
    argv = rest.data();
    const BenchRun run;
    QCoreApplication application(argc, argv);
    return BenchRun::measure(argc, argv);
}
