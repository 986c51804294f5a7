// The row of a copy on the list of this computer's movies while its disk is full: the copy runs
// from the real sample helper on loopback into the local movie folder on a small tmpfs (in the
// test's own mount namespace), through the movie controller and the background download manager.
// The row says the disk is full for as long as it is, and shows the copy's progress again once
// there is room. Time runs on the fake clock; the transfers are real.
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "foundation/ClassyTable.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DownloadManager2.h"
#include "library/movies/RemoteMovie.h"
#include "platform/Paths.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "screens/MovieCellContents.h"
#include "screens/MovieCellProgressView.h"
#include "screens/MovieListViewController.h"
#include "screens/MovieTableViewCell.h"
#include "screens/style/ReelcastIcons.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "support/FakeScheduler.h"
#include "support/PrivateTmpfs.h"
#include "support/SettledCopies.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace
{

const QString NoSpace = QStringLiteral("Not enough space on this computer");
constexpr int MovieSeconds = 12;

} // namespace

class TestMovieListUnwritableCopy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void rowSaysTheDiskIsFullUntilThereIsRoom();

private:
    // The row of the copy in the list shown now.
    MovieTableViewCell *copyRow() const;
    QString rowDetails() const;
    // One second on the fake clock; the copy's transfers and the row's updates run to their end.
    bool tick();

    QTemporaryDir jobs_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
    std::unique_ptr<SampleHelper> helper_;
    std::shared_ptr<Remote> remote_;
    MovieListViewController *list_ = nullptr;
};

void TestMovieListUnwritableCopy::initTestCase()
{
    // The looks the application sets up at launch.
    UIViewReelcastStyling::styleReelcast();
    ReelcastIcons::install();
    Animations::setEnabled(false);
    LibraryFactories::install();
    QVERIFY(jobs_.isValid());
    QString error;
    QVERIFY2(MediaMaker::makeConstantRateHls(jobs_.filePath(QStringLiteral("Film")), MovieSeconds, 1, 1, &error),
             qPrintable(error));
}

void TestMovieListUnwritableCopy::cleanup()
{
    MovieListViewController::resetForTesting();
    list_ = nullptr;
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    DownloadManager2::resetForTesting();
    MovieController::resetForTesting();
    QCoreApplication::sendPostedEvents();
    remote_.reset();
    helper_.reset();
    CentralAccessFactory::resetForTesting();
    scheduler_.reset();
    clock_.reset();
    root_.reset();
}

MovieTableViewCell *TestMovieListUnwritableCopy::copyRow() const
{
    for (TableViewCell *cell : list_->table()->currentTable()->visibleCells()) {
        auto *row = qobject_cast<MovieTableViewCell *>(cell);
        if (row && row->movie() && row->movie()->title() == QLatin1String("Film") && row->isVisible())
            return row;
    }
    return nullptr;
}

QString TestMovieListUnwritableCopy::rowDetails() const
{
    MovieTableViewCell *row = copyRow();
    return row ? row->infoView()->detail2Label()->text() : QStringLiteral("(no row)");
}

bool TestMovieListUnwritableCopy::tick()
{
    scheduler_->advance(1000);
    return SettledCopies::wait();
}

void TestMovieListUnwritableCopy::rowSaysTheDiskIsFullUntilThereIsRoom()
{
    root_ = std::make_unique<TempDataRoot>();
    clock_ = std::make_unique<FakeClock>();
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
    const QString folder = MovieController::localMovieFolder();
    QVERIFY(Paths::ensureDir(folder));
    const qint64 movieBytes = PrivateTmpfs::folderBytes(jobs_.filePath(QStringLiteral("Film")));
    PrivateTmpfs disk(folder, movieBytes + 512 * 1024);
    if (!disk.active())
        QSKIP(qPrintable(disk.why()));
    // Room for about two thirds of the movie.
    const QString filler = folder + QStringLiteral("/.filler");
    PrivateTmpfs::fill(filler, disk.freeBytes() - movieBytes * 2 / 3);
    QVERIFY(disk.freeBytes() < movieBytes);

    SampleHelper::Options options;
    options.rootFolder = jobs_.path();
    options.jobsFolder = jobs_.path();
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());
    remote_ = std::make_shared<Remote>();
    remote_->setHost(helper_->baseUrl());
    const QVariantMap params{{QStringLiteral("name"), QStringLiteral("Film")},
                             {QStringLiteral("serverid"), QStringLiteral("job12")},
                             {QStringLiteral("seglen"), QStringLiteral("1")},
                             {QStringLiteral("movieinfo"), QVariantMap{{QStringLiteral("duration"), MovieSeconds}}}};
    const auto movie = std::make_shared<RemoteMovie>(QVariantMap{{QStringLiteral("name"), QStringLiteral("Film")},
                                                                 {QStringLiteral("status"), QStringLiteral("complete")},
                                                                 {QStringLiteral("params"), params}},
                                                     remote_.get());

    // This computer's movies, with the copy started from the helper's movie.
    CentralAccessFactory::sharedFactory().setCurrentRemote(CentralAccessFactory::sharedFactory().localRemote());
    MovieController::sharedInstance().downloadMovie(movie);
    MovieController::sharedInstance().waitForRescans();
    list_ = &MovieListViewController::sharedInstance();
    QWidget *view = list_->view();
    view->resize(ScreenshotWriter::Phone);
    list_->beginAppearanceTransition(true, false);
    view->show();
    list_->endAppearanceTransition();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    list_->redrawTable();
    QTRY_VERIFY(copyRow());

    // The disk fills up: the row says so.
    for (int i = 0; i < 40 && rowDetails() != NoSpace; ++i)
        QVERIFY(tick());
    QCOMPARE(rowDetails(), NoSpace);
    // What room the copy left is taken too; the row keeps saying so over the retries.
    PrivateTmpfs::fill(filler + QStringLiteral("-rest"), disk.freeBytes());
    for (int i = 0; i < 25; ++i) {
        QVERIFY(tick());
        QCOMPARE(rowDetails(), NoSpace);
    }
    // Its progress strip still tells what has arrived.
    MovieCellProgressView *progress = copyRow()->infoView()->progressView();
    QVERIFY(progress->isVisible());
    QVERIFY2(progress->label()->text().startsWith(QLatin1String("Downloaded - ")),
             qPrintable(progress->label()->text()));
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(view, QStringLiteral("MovieListUnwritableCopy-full")));

    // Room again: within the next retry the row shows the copy's progress while the rest arrives
    // (slowly, so that it is seen on its way), and the copy ends.
    helper_->setDelay(QStringLiteral("hls"), 1000ms);
    QVERIFY(QFile::remove(filler) && QFile::remove(filler + QStringLiteral("-rest")));
    // After each second, until the retry's request reaches the helper or nothing is on its way.
    const int asked = helper_->requestCount(QStringLiteral("hls"));
    for (int i = 0; i < 11 && helper_->requestCount(QStringLiteral("hls")) == asked; ++i) {
        scheduler_->advance(1000);
        QVERIFY(QTest::qWaitFor(
            [&] { return helper_->requestCount(QStringLiteral("hls")) > asked || SettledCopies::quiet(); }, 60000));
    }
    QTRY_VERIFY_WITH_TIMEOUT(rowDetails() != NoSpace, 30000);
    const QString details = rowDetails();
    QVERIFY2(details == QLatin1String("Downloading") || details == QLatin1String("Ready to play. Tap to begin."),
             qPrintable(details));
    QVERIFY(QFile::exists(folder + QStringLiteral("/Film/downloader2")));
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(list_->view(), QStringLiteral("MovieListUnwritableCopy-room-again")));
    helper_->setDelay(QStringLiteral("hls"), 0ms);
    for (int i = 0; i < 30 && QFile::exists(folder + QStringLiteral("/Film/downloader2")); ++i)
        QVERIFY(tick());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/Film/downloader2")));
    QCOMPARE(QDir(folder + QStringLiteral("/Film")).entryList({QStringLiteral("stream-*.ts")}, QDir::Files).size(),
             MovieSeconds);
}

int main(int argc, char **argv)
{
    // Before any thread starts: every thread of the test must see the tmpfs.
    PrivateTmpfs::enterOwnMountNamespace();
    QApplication app(argc, argv);
    TestMovieListUnwritableCopy test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MovieListUnwritableCopy.moc"
