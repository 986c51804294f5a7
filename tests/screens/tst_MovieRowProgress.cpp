// The progress strips of movie rows as the movie list draws them: a helper's movie being converted
// ("Processed : ...") and a copy of one coming to this computer ("Downloaded - ..."), each a fifth,
// half and nine tenths of the way, in phone- and tablet-sized windows. The blue of the bar is
// counted in the pixels the window shows. The copy is real: the library's segment copy in the local
// movie folder, asking a loopback server that holds its answers; time runs on the fake clock.
#include "foundation/ClassyTable.h"
#include "foundation/QSImageProgress.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DownloadManager2.h"
#include "library/movies/Movie.h"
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
#include "support/LocalHttpServer.h"
#include "support/PictureCheck.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThreadPool>
#include <cmath>
#include <memory>

namespace {
constexpr int SegmentSeconds = 10;
constexpr int Segments = 10;
const QString Title = QStringLiteral("Harbour");

// A job of the helper, as its movie list gives it.
QVariantMap job(const QString &status, int percent)
{
    QVariantMap entry{{QStringLiteral("name"), Title},
                      {QStringLiteral("status"), status},
                      {QStringLiteral("params"),
                       QVariantMap{{QStringLiteral("name"), Title},
                                   {QStringLiteral("serverid"), QStringLiteral("harbour-1")},
                                   {QStringLiteral("seglen"), QString::number(SegmentSeconds)},
                                   {QStringLiteral("movieinfo"),
                                    QVariantMap{{QStringLiteral("duration"), SegmentSeconds * Segments}}}}}};
    if (percent >= 0)
        entry.insert(QStringLiteral("convertedpercent"), percent);
    return entry;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The columns of the picture that show some of the bar's blue.
int blueColumns(const QImage &picture)
{
    int columns = 0;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.blue() > 150 && pixel.blue() - pixel.red() > 60) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}
} // namespace

class TestMovieRowProgress : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Converting, Copy };
    Q_ENUM(Kind)

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void barFillsWithTheShare_data();
    void barFillsWithTheShare();

private:
    // The helper's list with its movie converted so far.
    void showConverting(int tenths);
    // This computer's list with the copy holding that many of the movie's segments.
    void showCopy(int tenths);
    void showList(const QSize &size);
    MovieTableViewCell *row() const;

    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeScheduler> scheduler_;
    std::unique_ptr<LocalHttpServer> helper_;
    std::shared_ptr<Remote> remote_;
    MovieListViewController *list_ = nullptr;
};

void TestMovieRowProgress::initTestCase()
{
    // The looks the application sets up at launch.
    UIViewReelcastStyling::styleReelcast();
    ReelcastIcons::install();
    Animations::setEnabled(false);
    LibraryFactories::install();
}

void TestMovieRowProgress::init()
{
    root_ = std::make_unique<TempDataRoot>();
    clock_ = std::make_unique<FakeClock>();
    scheduler_ = std::make_unique<FakeScheduler>(*clock_);
}

void TestMovieRowProgress::cleanup()
{
    MovieListViewController::resetForTesting();
    list_ = nullptr;
    QThreadPool::globalInstance()->waitForDone();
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

void TestMovieRowProgress::showList(const QSize &size)
{
    list_ = &MovieListViewController::sharedInstance();
    QWidget *view = list_->view();
    view->resize(size);
    list_->beginAppearanceTransition(true, false);
    view->show();
    list_->endAppearanceTransition();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    MovieController::sharedInstance().waitForRescans();
    list_->redrawTable();
}

MovieTableViewCell *TestMovieRowProgress::row() const
{
    for (TableViewCell *cell : list_->table()->currentTable()->visibleCells()) {
        auto *movieCell = qobject_cast<MovieTableViewCell *>(cell);
        if (movieCell && movieCell->movie() && movieCell->movie()->title() == Title && movieCell->isVisible())
            return movieCell;
    }
    return nullptr;
}

void TestMovieRowProgress::showConverting(int tenths)
{
    remote_ = std::make_shared<Remote>();
    remote_->processMovieListJson(
        QVariantMap{{QStringLiteral("movies"), QVariantList{job(QStringLiteral("segments-%1").arg(tenths), tenths * 10)}}});
    remote_->waitForRecents();
    remote_->connected(true, true);
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote_);
}

void TestMovieRowProgress::showCopy(int tenths)
{
    // The helper the copy asks for the rest never answers while the test looks.
    helper_ = std::make_unique<LocalHttpServer>();
    helper_->setReply(LocalHttpServer::Reply(200, {}, {}, LocalHttpServer::Reply::Hold));
    QVERIFY(helper_->isListening());
    remote_ = std::make_shared<Remote>();
    remote_->setHost(QStringLiteral("127.0.0.1:%1").arg(helper_->port()));
    const auto movie = std::make_shared<RemoteMovie>(job(QStringLiteral("complete"), -1), remote_.get());
    CentralAccessFactory::sharedFactory().setCurrentRemote(CentralAccessFactory::sharedFactory().localRemote());
    MovieController::sharedInstance().downloadMovie(movie);
    MovieController::sharedInstance().waitForRescans();
    // What has arrived so far: the whole playlist and the first segments.
    const QDir folder(MovieController::localMovieFolder() + QLatin1Char('/') + Title);
    QVERIFY(folder.exists(QStringLiteral("downloader2")));
    QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n";
    for (int i = 1; i <= Segments; ++i)
        playlist += QStringLiteral("#EXTINF:%1.0,\nstream-%2.ts\n").arg(SegmentSeconds).arg(i).toUtf8();
    playlist += "#EXT-X-ENDLIST\n";
    QVERIFY(writeFile(folder.filePath(QStringLiteral("stream.m3u8")), playlist));
    for (int i = 1; i <= tenths; ++i)
        QVERIFY(writeFile(folder.filePath(QStringLiteral("stream-%1.ts").arg(i)), QByteArray(188, 'G')));
    // The copy looks at its folder at its next tick.
    scheduler_->advance(1000);
}

void TestMovieRowProgress::barFillsWithTheShare_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("tenths");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("message");
    for (const Kind kind : {Kind::Converting, Kind::Copy}) {
        for (const int tenths : {2, 5, 9}) {
            for (const bool phone : {true, false}) {
                const QString time = QStringLiteral("%1:%2")
                                         .arg(tenths * SegmentSeconds / 60, 2, 10, QLatin1Char('0'))
                                         .arg(tenths * SegmentSeconds % 60, 2, 10, QLatin1Char('0'));
                const QString message = kind == Kind::Converting
                                            ? QStringLiteral("Processed : %1, %2%").arg(time).arg(tenths * 10)
                                            : QStringLiteral("Downloaded - %1").arg(time);
                const QString name = QStringLiteral("%1-%2-%3")
                                         .arg(QLatin1String(kind == Kind::Converting ? "converting" : "copy"))
                                         .arg(tenths * 10)
                                         .arg(QLatin1String(phone ? "phone" : "tablet"));
                QTest::newRow(qPrintable(name)) << kind << tenths << (phone ? ScreenshotWriter::Phone : ScreenshotWriter::Tablet)
                                                << message;
            }
        }
    }
}

void TestMovieRowProgress::barFillsWithTheShare()
{
    QFETCH(Kind, kind);
    QFETCH(int, tenths);
    QFETCH(QSize, size);
    QFETCH(QString, message);
    if (kind == Kind::Converting)
        showConverting(tenths);
    else
        showCopy(tenths);
    if (QTest::currentTestFailed())
        return;
    showList(size);
    // The list redraws as its movies change.
    const auto rowSays = [this] {
        list_->redrawTable();
        MovieTableViewCell *cell = row();
        return cell ? cell->infoView()->progressView()->label()->text() : QStringLiteral("(no row)");
    };
    QTRY_COMPARE(rowSays(), message);
    MovieCellProgressView *strip = row()->infoView()->progressView();
    QSImageProgress *bar = strip->progressView();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->progress(), float(tenths) / 10);
    const int expected = int(std::lround(bar->width() * tenths / 10.0));
    // As the window shows it, once painted.
    int shown = -1;
    QTRY_VERIFY2(qAbs((shown = blueColumns(PictureCheck::shown(bar))) - expected) <= 1,
                 qPrintable(QStringLiteral("%1 blue columns of the bar's %2, %3 expected").arg(shown).arg(bar->width()).arg(expected)));
    // Nothing right of the share.
    const QImage picture = PictureCheck::shown(bar);
    QCOMPARE(blueColumns(picture.copy(expected + 1, 0, picture.width() - expected - 1, picture.height())), 0);
    const QString name = QStringLiteral("MovieRowProgress-%1-%2-%3")
                             .arg(QLatin1String(kind == Kind::Converting ? "converting" : "copy"))
                             .arg(tenths * 10)
                             .arg(QLatin1String(size == ScreenshotWriter::Phone ? "phone" : "tablet"));
    QVERIFY(PictureCheck::shown(list_->view()).save(QDir(ScreenshotWriter::folder()).filePath(name + QStringLiteral(".png"))));
}

QTEST_MAIN(TestMovieRowProgress)
#include "tst_MovieRowProgress.moc"
