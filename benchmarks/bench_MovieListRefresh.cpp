// One 2 s refresh of the movie list with a 2,000-job helper list on screen: the request to the
// sample helper, the reply's parse, the comparison with the last list and the table's update, on
// the real application's movie list. Reported: the longest stretch the main thread spent in one
// event (what a person would feel as a stall), when nothing changed (the helper answers the same
// list), when one job was added and when one listed job's entry changed; beside it, the bare parse
// of the same reply.
// Run: ./bench_MovieListRefresh (offscreen unless QT_QPA_PLATFORM is set).
#include "BenchRun.h"
#include "app/ReelcastApplication.h"
#include "fixtures/BusyMovieList.h"
#include "fixtures/SampleHelper.h"
#include "foundation/ClassyTable.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animations.h"
#include "screens/MovieListViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int Jobs = 2000;
const QString Password = QStringLiteral("bench");

// Times every event the main thread handles from the event loop (nested ones count in the outer).
class StretchApplication final : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        QElapsedTimer timer;
        timer.start();
        const QString what = QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char('/')
            + QString::number(int(event->type()));
        const bool handled = QApplication::notify(receiver, event);
        if (const qint64 spent = timer.nsecsElapsed(); spent > longestNs_) {
            longestNs_ = spent;
            longestWhat_ = what;
        }
        --depth_;
        return handled;
    }
    qint64 takeLongestNs()
    {
        const qint64 longest = longestNs_;
        longestNs_ = 0;
        return longest;
    }
    // The receiver's class and the event type of the longest stretch taken last.
    QString longestWhat() const { return longestWhat_; }

private:
    int depth_ = 0;
    qint64 longestNs_ = 0;
    QString longestWhat_;
};

StretchApplication *app()
{
    return static_cast<StretchApplication *>(QCoreApplication::instance());
}

void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool spinUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The helper, the application and the movie list showing the helper's 2,000 jobs.
struct Stage
{
    QTemporaryDir folders;
    std::unique_ptr<SampleHelper> helper;
    std::unique_ptr<ReelcastApplication> application;
    std::shared_ptr<Remote> remote;
    int posts = 0;
    QObject observer;
    int added = 0;
    int changed = 0;

    bool build()
    {
        SampleHelper::Options options;
        options.password = Password;
        options.rootFolder = folders.path();
        options.jobsFolder = folders.filePath(QStringLiteral("jobs"));
        helper = std::make_unique<SampleHelper>(options);
        if (!helper->start())
            return false;
        const QJsonArray movies =
            QJsonDocument::fromJson(BusyMovieList::reply(Jobs, 0)).object().value(QLatin1String("movies")).toArray();
        for (const QJsonValue &movie : movies)
            helper->addMovieEntry(movie.toObject());

        Animations::setEnabled(false);
        application = std::make_unique<ReelcastApplication>();
        application->launch();
        application->window()->resize(1024, 768);
        remote = std::make_shared<Remote>();
        remote->setIsSavedRemote(true);
        remote->setHost(helper->baseUrl());
        remote->setName(QStringLiteral("Bench"));
        remote->setPassword(Password);
        CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
        NotificationCenter::defaultCenter().addObserver(&observer, Remote::MoviesChangedNotification,
                                                        [this](const Notification &) { ++posts; });
        HubController::sharedInstance().showMoviesList();
        MovieListViewController &list = MovieListViewController::sharedInstance();
        // The benchmark runs each refresh itself.
        const bool listed = spinUntil([this] { return remote->remoteMovies().size() == Jobs; }, 60000);
        spin(500);
        list.stopRefreshTimer();
        spin(200);
        return listed && remote->authed();
    }

    // What the helper saw of the movie lists, and the remote's state: why a list did not come.
    QString listRequests() const
    {
        int asked = 0;
        int answered = 0;
        qint64 longestMs = 0;
        for (const SampleHelper::LoggedRequest &request : helper->requestLog()) {
            if (request.command != QLatin1String("movies") || !request.authAccepted)
                continue;
            ++asked;
            if (request.status > 0) {
                ++answered;
                longestMs = std::max(longestMs, request.answeredMs - request.receivedMs);
            }
        }
        return QStringLiteral("%1 lists asked, %2 answered (the slowest in %3 ms); the remote %4, %5 failed requests")
            .arg(asked)
            .arg(answered)
            .arg(longestMs)
            .arg(remote->isConnected() ? QStringLiteral("connected") : QStringLiteral("not connected"))
            .arg(remote->failedConnections());
    }

    // What a 2 s tick does, then the main thread's events until the list and table are settled.
    bool refreshOnce(bool expectChange)
    {
        const int before = posts;
        MovieListViewController::sharedInstance().refresh();
        const bool answered = spinUntil(
            [this, before, expectChange] {
                return remote->operations().isEmpty() && (!expectChange || posts > before);
            },
            30000);
        spin(50); // the repaint that follows
        return answered;
    }

    // A job more on the helper (ready-made entries keep their listing, so a new one is the change).
    void addOneJob()
    {
        QJsonObject entry = QJsonDocument::fromJson(BusyMovieList::reply(1, 0)).object().value(QLatin1String("movies"))
                                .toArray().first().toObject();
        QJsonObject params = entry.value(QLatin1String("params")).toObject();
        params.insert(QStringLiteral("name"), QStringLiteral("Added %1").arg(added));
        params.insert(QStringLiteral("serverid"), QStringLiteral("added-%1").arg(added));
        params.insert(QStringLiteral("clientid"), QStringLiteral("a%1").arg(added, 7, 10, QLatin1Char('0')));
        entry.insert(QStringLiteral("params"), params);
        entry.insert(QStringLiteral("name"), QStringLiteral("added-job-%1").arg(added));
        ++added;
        helper->addMovieEntry(entry);
    }

    // One listed job's entry changed on the helper (its tags), the list's length unchanged.
    bool changeOneJob()
    {
        const QJsonObject change{
            {QStringLiteral("tags"), QJsonArray{QStringLiteral("drama"), QStringLiteral("changed%1").arg(changed)}}};
        QString error;
        const bool done = helper->modifyMovieEntry(QStringLiteral("srv-%1").arg(changed * 97 % Jobs), change, &error);
        ++changed;
        return done;
    }
};

Stage *stage = nullptr;

enum class Change { None, JobAdded, JobChanged };

void refreshBenchmark(benchmark::State &state, Change change)
{
    const bool oneChanged = change != Change::None;
    qint64 longestNs = 0;
    qint64 totalNs = 0;
    for (auto _ : state) {
        if (change == Change::JobAdded)
            stage->addOneJob();
        if (change == Change::JobChanged && !stage->changeOneJob()) {
            state.SkipWithError("the helper refused to change a job");
            break;
        }
        spin(20);
        app()->takeLongestNs();
        QElapsedTimer whole;
        whole.start();
        if (!stage->refreshOnce(oneChanged)) {
            const std::string why = std::string(oneChanged ? "the changed list did not reach the screen: "
                                                           : "a refresh did not end: ")
                + stage->listRequests().toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        totalNs += whole.nsecsElapsed();
        const qint64 stretchNs = app()->takeLongestNs();
        if (stretchNs > longestNs) {
            longestNs = stretchNs;
            state.SetLabel(("longest in " + app()->longestWhat()).toStdString());
        }
        state.SetIterationTime(double(stretchNs) / 1e9);
    }
    state.counters["longest stretch ms"] = double(longestNs) / 1e6;
    state.counters["refresh wall ms"] = double(totalNs) / 1e6 / double(state.iterations());
}

void BM_RefreshNothingChanged(benchmark::State &state)
{
    refreshBenchmark(state, Change::None);
}
BENCHMARK(BM_RefreshNothingChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// A job more on the helper.
void BM_RefreshOneJobChanged(benchmark::State &state)
{
    refreshBenchmark(state, Change::JobAdded);
}
BENCHMARK(BM_RefreshOneJobChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// One listed job's entry changed (its tags), as a rename or tagging on the helper does.
void BM_RefreshOneExistingJobChanged(benchmark::State &state)
{
    refreshBenchmark(state, Change::JobChanged);
}
BENCHMARK(BM_RefreshOneExistingJobChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// The comparison: the same reply's bytes parsed, nothing more.
void BM_BareParse(benchmark::State &state)
{
    const QByteArray reply = BusyMovieList::reply(Jobs, 0);
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(reply);
        benchmark::DoNotOptimize(document.isObject());
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const BenchRun run;
    StretchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int status = 0;
    {
        Stage built;
        if (!built.build()) {
            std::fprintf(stderr, "the movie list did not come up with %d jobs: %s\n", Jobs,
                         qPrintable(built.listRequests()));
            status = 1;
        } else {
            stage = &built;
            status = BenchRun::runMeasurements();
            stage = nullptr;
        }
    }
    benchmark::Shutdown();
    return status;
}
