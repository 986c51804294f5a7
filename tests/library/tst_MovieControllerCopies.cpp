#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "foundation/NSNotificationCenterQS.h"
#include "library/downloads/MovieDownloads.h"
#include "library/movies/RemoteMovie.h"
#include "platform/Paths.h"
#include "support/RecordingBackgroundServices.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThreadPool>

namespace {

std::shared_ptr<DownloadMovie2> copyNamed(MovieController &controller, const QString &name)
{
    for (const auto &copy : controller.download2MovieList())
        if (copy->folderName() == name)
            return copy;
    return nullptr;
}

} // namespace

// The movie controller's part in offline copies: starting them, routing the download manager's
// files to the copy they belong to, and background time and fetch while copies run.
class TestMovieControllerCopies : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsCopiesAndListsThemOnce();
    void segmentRouting_data();
    void segmentRouting();
    void backgroundFetchWithNothingToDo();
    void backgroundFetchEndsAfterTwentySeconds();
    void backgroundTaskWhileCopying();
    void backToBackRescansKeepOneObjectPerCopy();

private:
    // Starts copies of the titles through the controller and waits until the scan lists them.
    void startCopies(const QStringList &titles);

    std::unique_ptr<SyncedStoresFixture> stores_;
    std::shared_ptr<Remote> remote_;
};

void TestMovieControllerCopies::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    CentralAccessFactory::resetForTesting();
    LibraryFactories::install();
    QVERIFY(Paths::ensureDir(MovieController::localMovieFolder()));
    MovieController::resetForTesting();
    remote_ = std::make_shared<Remote>();
    // Nothing answers there: every file the copies ask for fails at once.
    remote_->setHost(QStringLiteral("http://127.0.0.1:9"));
}

void TestMovieControllerCopies::cleanup()
{
    DownloadManager2::resetForTesting();
    MovieController::resetForTesting();
    QThreadPool::globalInstance()->waitForDone();
    // Copies last held off the main thread are deleted there, by calls posted to it; a finished
    // copy's posted call asks for the controller again, which then has to go before the data root.
    QCoreApplication::sendPostedEvents();
    MovieController::resetForTesting();
    remote_.reset();
    LibraryFactories::uninstall();
    CentralAccessFactory::resetForTesting();
    stores_.reset();
}

void TestMovieControllerCopies::startCopies(const QStringList &titles)
{
    MovieController &controller = MovieController::sharedInstance();
    QCOMPARE(MovieDownloads::current(), static_cast<MovieDownloads *>(&controller));
    for (const QString &title : titles) {
        auto movie = std::make_shared<RemoteMovie>(
            QVariantMap{{QStringLiteral("name"), title + QStringLiteral(" job")},
                        {QStringLiteral("params"), QVariantMap{{QStringLiteral("name"), title}}}},
            remote_.get());
        MovieDownloads::current()->downloadMovie(movie);
        QVERIFY(QFile::exists(MovieController::localMovieFolder() + QLatin1Char('/') + title + QStringLiteral("/downloader2")));
    }
    controller.updateLocalMoviesForceUpdate(true);
    QTRY_COMPARE(controller.download2MovieList().size(), titles.size());
}

void TestMovieControllerCopies::startsCopiesAndListsThemOnce()
{
    startCopies({QStringLiteral("Alien")});
    MovieController &controller = MovieController::sharedInstance();
    const auto copy = copyNamed(controller, QStringLiteral("Alien"));
    QVERIFY(copy);
    QCOMPARE(controller.existingDownloadMovieForPath(copy->downloaderSettingsPath()), copy);
    QVERIFY(!controller.existingDownloadMovieForPath(copy->path() + QStringLiteral("/params.txt")));
    // A rescan keeps the running copy object instead of reviving a second one.
    controller.updateLocalMoviesForceUpdate(true);
    controller.waitForRescans();
    QTRY_COMPARE(controller.download2MovieList().size(), 1);
    QCOMPARE(controller.download2MovieList().first(), copy);
    QVERIFY(controller.download2MoviesNeedTimeToRequestDownloads());

    // A finished copy is over: a new copy of the same title writing its state file before the
    // list is rescanned gets an object of its own.
    copy->handleMovieComplete();
    {
        QFile state(copy->downloaderSettingsPath());
        QVERIFY(state.open(QIODevice::WriteOnly));
        QVERIFY(state.write("a new copy's state") > 0);
    }
    QCOMPARE(controller.download2MovieList().first(), copy);
    // The folder watcher may already have rescanned and made the new copy's object: never the old.
    QVERIFY(controller.existingDownloadMovieForPath(copy->downloaderSettingsPath()) != copy);
    QFile::remove(copy->downloaderSettingsPath());

    // Only helper movies are copied.
    MovieController::sharedInstance().downloadMovie(copy);
    QCOMPARE(QDir(MovieController::localMovieFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

void TestMovieControllerCopies::segmentRouting_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("alien");
    QTest::addColumn<int>("alien2");
    QTest::newRow("first") << "Alien/stream-003.ts" << 3 << 0;
    QTest::newRow("second") << "Alien 2/stream-004.ts" << 0 << 4;
    QTest::newRow("longer name") << "Alien 23/stream-005.ts" << 0 << 0;
    QTest::newRow("shorter name") << "Alie/stream-005.ts" << 0 << 0;
    QTest::newRow("no separator") << "Alienstream-005.ts" << 0 << 0;
}

void TestMovieControllerCopies::segmentRouting()
{
    QFETCH(QString, description);
    QFETCH(int, alien);
    QFETCH(int, alien2);
    startCopies({QStringLiteral("Alien"), QStringLiteral("Alien 2")});
    MovieController &controller = MovieController::sharedInstance();
    for (const auto &copy : controller.download2MovieList())
        copy->pauseDownload(); // nothing of their own meanwhile
    QThreadPool::globalInstance()->waitForDone();
    controller.segment(description, URLError());
    QCOMPARE(copyNamed(controller, QStringLiteral("Alien"))->downloadedPartsEstimate(), alien);
    QCOMPARE(copyNamed(controller, QStringLiteral("Alien 2"))->downloadedPartsEstimate(), alien2);
}

void TestMovieControllerCopies::backgroundFetchWithNothingToDo()
{
    RecordingBackgroundServices services;
    MovieController &controller = MovieController::sharedInstance();
    QList<BackgroundServices::FetchResult> results;
    const int pending = stores_->scheduler.pendingCount();
    controller.startBackgroundFetchWithCompletionHandler([&](BackgroundServices::FetchResult result) { results.append(result); });
    QCOMPARE(results, QList<BackgroundServices::FetchResult>{BackgroundServices::FetchResult::NoData});
    QCOMPARE(stores_->scheduler.pendingCount(), pending);
    QCOMPARE(services.intervals, QList<double>{BackgroundServices::FetchIntervalNever});
}

void TestMovieControllerCopies::backgroundFetchEndsAfterTwentySeconds()
{
    RecordingBackgroundServices services;
    startCopies({QStringLiteral("Alien")});
    MovieController &controller = MovieController::sharedInstance();
    QList<BackgroundServices::FetchResult> results;
    controller.startBackgroundFetchWithCompletionHandler([&](BackgroundServices::FetchResult result) { results.append(result); });
    QVERIFY(results.isEmpty());
    for (int tick = 0; tick < 10; ++tick) {
        stores_->scheduler.advance(2000);
        QVERIFY(results.isEmpty());
    }
    stores_->scheduler.advance(2000); // the first tick after 20 s
    QCOMPARE(results, QList<BackgroundServices::FetchResult>{BackgroundServices::FetchResult::NewData});
    QCOMPARE(services.intervals.last(), RecordingBackgroundServices::MinimumInterval);
    stores_->scheduler.advance(10000);
    QCOMPARE(results.size(), 1);
}

void TestMovieControllerCopies::backgroundTaskWhileCopying()
{
    RecordingBackgroundServices services;
    MovieController &controller = MovieController::sharedInstance();
    controller.goingToBackground();
    QVERIFY(services.begunNames.isEmpty());
    QCOMPARE(services.intervals.last(), BackgroundServices::FetchIntervalNever);

    startCopies({QStringLiteral("Alien")});
    controller.goingToBackground();
    QCOMPARE(services.begunNames, QList<QString>{QStringLiteral("reelcastDownload2")});
    QCOMPARE(services.intervals.last(), RecordingBackgroundServices::MinimumInterval);
    const BackgroundServices::TaskId first = services.runningTasks().first();
    // Going again ends the earlier task before beginning a new one.
    controller.goingToBackground();
    QCOMPARE(services.ended, QList<BackgroundServices::TaskId>{first});
    QCOMPARE(services.runningTasks().size(), 1);
    const BackgroundServices::TaskId second = services.runningTasks().first();
    QVERIFY(services.expire(second));
    QTRY_VERIFY(services.runningTasks().isEmpty());
    QCOMPARE(services.ended.last(), second);
}

// A copy left by an earlier session, found by rescans that all finish before the first one's list
// reaches the main thread: each must find the object the one before made, or the copy would run
// twice.
void TestMovieControllerCopies::backToBackRescansKeepOneObjectPerCopy()
{
    startCopies({QStringLiteral("Alien")});
    MovieController::resetForTesting();
    DownloadManager2::resetForTesting();
    QObject observer;
    QList<QList<std::shared_ptr<DownloadMovie2>>> listed;
    MovieController &controller = MovieController::sharedInstance();
    NSNotificationCenterQS::addObserver(&observer, MovieController::MoviesChangedNotification,
                                        [&](const Notification &) { listed << controller.download2MovieList(); });
    controller.updateLocalMoviesForceUpdate(true);
    controller.updateLocalMoviesForceUpdate(true);
    controller.waitForRescans();
    QTRY_VERIFY(listed.size() >= 2);
    for (const auto &copies : listed) {
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.first(), listed.first().first());
    }
}

QTEST_GUILESS_MAIN(TestMovieControllerCopies)
#include "tst_MovieControllerCopies.moc"
