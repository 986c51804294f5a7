#include "helperlink/CentralAccessFactory.h"
#include "library/controller/DirectoryWatcher.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/controller/WormholeManager.h"
#include "library/downloads/DBDownloadManager.h"
#include "library/downloads/DownloadManager.h"
#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadMovie.h"
#include "library/movies/Movie.h"
#include "platform/Paths.h"
#include "platform/PlistCodec.h"
#include "support/SelfAsChild.h"
#include "support/TempDataRoot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTest>
#include <QThreadPool>

#include <atomic>

using namespace std::chrono_literals;

// The library's process-wide objects at the end of a program. Each case runs a child (this
// program with an argument) that makes them and returns from main as a program does: they are
// taken down while the scheduler, the logger and Qt still run, never by static destruction, where
// the movie controller's folder watcher used to cancel its pending report in the scheduler's
// table after that table had gone. Under the sanitizers such a call ends the child with a report.
namespace {
const char *ChildArgument = "--exit-after-making";

// Returns once the folder watcher has heard of a new file and its report (due 500 ms later,
// through the scheduler) is pending.
bool folderReportPending()
{
    MovieController &controller = MovieController::sharedInstance();
    // The first scan (of an empty folder) has ended, so the change below starts no other: only
    // the report is pending at the end.
    controller.waitForRescans();
    auto *watcher = controller.docWatcher() ? controller.docWatcher()->findChild<QFileSystemWatcher *>() : nullptr;
    if (!watcher)
        return false;
    bool heard = false;
    // Connected after the watcher's own connection, so it runs once the report is scheduled.
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, [&heard] { heard = true; });
    QFile file(MovieController::localMovieFolder() + QStringLiteral("/arrived.mp4"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    const QDeadlineTimer deadline(30s);
    while (!heard && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return heard;
}

int exitAfterMaking(const QString &what)
{
    Paths::ensureDir(MovieController::localMovieFolder());
    LibraryFactories::install();
    if (what == u"every service") {
        CentralAccessFactory::sharedFactory();
        DownloadManager2::sharedInstance();
        DownloadManager::sharedDM();
        DBDownloadManager::sharedInstance();
        WormholeManager::sharedInstance();
    } else if (what == u"made again after a reset") {
        MovieController::sharedInstance();
        MovieController::resetForTesting();
    }
    return folderReportPending() ? 0 : 2;
}
} // namespace

class TestLibraryTeardown : public QObject
{
    Q_OBJECT
private slots:
    void programEndsCleanly_data();
    void programEndsCleanly();
    void theScanMeetsWholeManagers();
};

void TestLibraryTeardown::programEndsCleanly_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("movie controller with a folder report pending") << QStringLiteral("movie controller");
    QTest::newRow("every library service") << QStringLiteral("every service");
    QTest::newRow("movie controller made again after a reset") << QStringLiteral("made again after a reset");
}

void TestLibraryTeardown::programEndsCleanly()
{
    QFETCH(QString, what);
    TempDataRoot root;
    const SelfAsChild::Run child = SelfAsChild::run({QString::fromLatin1(ChildArgument), what});
    QVERIFY2(child.failure.isEmpty(), qPrintable(child.failure));
}

void TestLibraryTeardown::theScanMeetsWholeManagers()
{
    // The scan's queue revives an old-style copy through the copy manager while the main thread
    // takes the manager down and the next use makes it again: each call meets a whole manager.
    TempDataRoot root;
    const QString folder = MovieController::localMovieFolder() + QStringLiteral("/Old copy");
    QVERIFY(QDir().mkpath(folder));
    QFile state(folder + u'/' + DownloadMovie::SettingsFileName);
    QVERIFY(state.open(QIODevice::WriteOnly));
    state.write(PlistCodec::archive(QVariantMap{{QStringLiteral("$class"), QStringLiteral("DownloadMovie")},
                                                {QStringLiteral("baseAddress"), QStringLiteral("http://127.0.0.1:9/none")},
                                                {QStringLiteral("remoteId"), QStringLiteral("saved-none")}}));
    state.close();
    std::atomic<bool> scanning{true};
    std::atomic<int> scanned{0};
    QThreadPool scans;
    for (int thread = 0; thread < 3; ++thread) {
        scans.start([&] {
            while (scanning.load()) {
                Movie::movieForPath(folder);
                ++scanned;
            }
        });
    }
    for (int round = 0; round < 50 || scanned.load() < 300; ++round) {
        DownloadManager::resetForTesting();
        QCoreApplication::sendPostedEvents();
    }
    scanning = false;
    scans.waitForDone();
    QVERIFY(Movie::movieForPath(folder) != nullptr);
    DownloadManager::resetForTesting();
    QCoreApplication::sendPostedEvents();
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], ChildArgument) == 0)
        return exitAfterMaking(QString::fromUtf8(argv[2]));
    TestLibraryTeardown test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LibraryTeardown.moc"
