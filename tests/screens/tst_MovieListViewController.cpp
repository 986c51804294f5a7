#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/NetService.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/movies/Movie.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewSearchBar.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedBar.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"
#include "screens/style/ReelcastIcons.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "screens/MovieCellController.h"
#include "screens/MovieListViewController.h"
#include "screens/DotView.h"
#include "screens/MovieCellContents.h"
#include "screens/MovieTableViewCell.h"
#include "support/FakeNetService.h"
#include "support/RecordingMovieDownloads.h"
#include "support/FakeScheduler.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingMovieScreens.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QTest>

namespace {
QVariantMap job(const QString &name)
{
    const QVariantMap params{{QStringLiteral("name"), name}, {QStringLiteral("serverid"), QStringLiteral("id-") + name}};
    return {{QStringLiteral("name"), name}, {QStringLiteral("status"), QStringLiteral("complete")},
            {QStringLiteral("params"), params}};
}
} // namespace

class TestMovieListViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void publicModeDecidesActionsAndTheEmptyRow_data();
    void publicModeDecidesActionsAndTheEmptyRow();
    void connectionRows_data();
    void connectionRows();
    void editingSelectsTagsCopiesAndDeletes();
    void nothingSelectedSaysDoh_data();
    void nothingSelectedSaysDoh();
    void addAMovieSheetForThisComputer();
    void addingWithoutAConnectionIsRefused();
    void refreshRunsEveryTwoSecondsOnlyInTheForeground();
    void pullingDownRefreshesForFiveSeconds();
    void rowsThatLeaveLetGoOfTheirMovies();
    void searchFindsMoviesByTitle();
    void screenshots();

private:
    void makeRemote(const QStringList &jobs, const QString &publicMode, bool authorised, bool connected);
    void show();
    QStringList rowTitles() const;

    TempDataRoot *root_ = nullptr;
    FakeClock *clock_ = nullptr;
    FakeScheduler *scheduler_ = nullptr;
    RecordingAlertPresenter *alerts_ = nullptr;
    RecordingMovieScreens *screens_ = nullptr;
    std::unique_ptr<BonjourService> service_;
    std::shared_ptr<Remote> remote_;
    MovieListViewController *list_ = nullptr;
};

void TestMovieListViewController::initTestCase()
{
    // The looks the application sets up at launch.
    UIViewReelcastStyling::styleReelcast();
    ReelcastIcons::install();
    Animations::setEnabled(false);
    LibraryFactories::install();
}

void TestMovieListViewController::init()
{
    root_ = new TempDataRoot;
    clock_ = new FakeClock;
    scheduler_ = new FakeScheduler(*clock_);
    alerts_ = new RecordingAlertPresenter;
    screens_ = new RecordingMovieScreens;
}

void TestMovieListViewController::cleanup()
{
    MovieListViewController::resetForTesting();
    list_ = nullptr;
    MovieController::resetForTesting();
    remote_.reset();
    CentralAccessFactory::resetForTesting();
    service_.reset();
    delete screens_;
    delete alerts_;
    delete scheduler_;
    delete clock_;
    delete root_;
}

void TestMovieListViewController::makeRemote(const QStringList &jobs, const QString &publicMode, bool authorised,
                                             bool connected)
{
    remote_ = std::make_shared<Remote>();
    QVariantList list;
    for (const QString &name : jobs)
        list << job(name);
    remote_->processMovieListJson(QVariantMap{{QStringLiteral("movies"), list}});
    remote_->waitForRecents();
    QVariantMap txt;
    if (!publicMode.isNull())
        txt.insert(QStringLiteral("publicMode"), publicMode.toUtf8());
    service_ = std::make_unique<BonjourService>(std::make_shared<FakeNetService>(txt));
    remote_->setService(service_.get());
    remote_->updatePublicModeState(authorised);
    if (connected)
        remote_->connected(true, authorised);
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote_);
}

void TestMovieListViewController::show()
{
    list_ = &MovieListViewController::sharedInstance();
    QWidget *view = list_->view();
    view->resize(ScreenshotWriter::Phone);
    list_->beginAppearanceTransition(true, false);
    view->show();
    list_->endAppearanceTransition();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    MovieController::sharedInstance().waitForRescans();
    QCoreApplication::processEvents();
    list_->redrawTable();
}

QStringList TestMovieListViewController::rowTitles() const
{
    QStringList titles;
    TableView *table = list_->table();
    for (int s = 0; s < table->numberOfSections(); ++s) {
        for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
            const auto row = list_->table()->cellControllerAtIndexPath(IndexPath(s, r));
            titles << (row ? row->title() : QString());
        }
    }
    return titles;
}

void TestMovieListViewController::publicModeDecidesActionsAndTheEmptyRow_data()
{
    QTest::addColumn<QString>("publicMode");
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<bool>("actions");
    QTest::newRow("0 undetermined") << QString() << true << false;
    QTest::newRow("1 private") << "0" << true << true;
    QTest::newRow("2 public, not let in") << "1" << false << false;
    QTest::newRow("3 public, let in") << "1" << true << true;
}

void TestMovieListViewController::publicModeDecidesActionsAndTheEmptyRow()
{
    QFETCH(QString, publicMode);
    QFETCH(bool, authorised);
    QFETCH(bool, actions);
    makeRemote({}, publicMode, authorised, true);
    show();
    // An empty list: the empty-list row only where movies have actions.
    bool emptyRow = false;
    for (const auto &row : list_->table()->allCells())
        emptyRow = emptyRow || dynamic_cast<MovieCellController *>(row.get());
    QCOMPARE(emptyRow, actions);
    makeRemote({QStringLiteral("Alien")}, publicMode, authorised, true);
    list_->redrawTable();
    std::shared_ptr<CT_CellController> alien;
    for (const auto &row : list_->table()->allCells()) {
        if (row->title() == QLatin1String("Alien"))
            alien = row;
    }
    QVERIFY(alien);
    TableViewCell *cell = list_->table()->cellForRowAtIndexPath(alien->indexPath());
    QVERIFY(cell);
    QCOMPARE(cell->accessoryType(), actions ? TableViewCell::AccessoryType::DetailDisclosureButton
                                            : TableViewCell::AccessoryType::None);
}

void TestMovieListViewController::connectionRows_data()
{
    QTest::addColumn<bool>("everConnected");
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<QString>("row");
    QTest::newRow("lost") << true << true << QStringLiteral("Connection lost.");
    QTest::newRow("never, firewall") << false << true << QStringLiteral("Can't make connection. Firewall problem?.");
    QTest::newRow("never, refused") << false << false << QString();
}

void TestMovieListViewController::connectionRows()
{
    QFETCH(bool, everConnected);
    QFETCH(bool, authorised);
    QFETCH(QString, row);
    makeRemote({QStringLiteral("Alien")}, QStringLiteral("0"), true, everConnected);
    // A connection drops after a few failures in a row.
    for (int i = 0; i < 10 && remote_->isConnected(); ++i)
        remote_->setConnected(false);
    QVERIFY(!remote_->isConnected());
    remote_->setAuthed(authorised);
    show();
    const QStringList titles = rowTitles();
    if (row.isNull()) {
        QVERIFY(titles.contains(QStringLiteral("Alien")));
        QVERIFY(!titles.contains(QStringLiteral("Connection lost.")));
        QVERIFY(!titles.contains(QStringLiteral("Can't make connection. Firewall problem?.")));
        return;
    }
    QCOMPARE(titles.first(), row);
    if (!everConnected) {
        QTest::mouseClick(list_->table()->cellForRowAtIndexPath(IndexPath(0, 0)), Qt::LeftButton);
        QCOMPARE(screens_->helpPages.size(), 1);
    }
}

void TestMovieListViewController::editingSelectsTagsCopiesAndDeletes()
{
    makeRemote({QStringLiteral("Alien"), QStringLiteral("Brave")}, QStringLiteral("0"), true, true);
    show();
    list_->setEditing(true, false);
    QVERIFY(MovieController::sharedInstance().movieListLocked());
    QCOMPARE(list_->navigationItem()->titleView(), list_->actionsSegment());
    QTest::mouseClick(list_->editCheckbox(), Qt::LeftButton); // select all
    QStringList chosen;
    for (const auto &movie : MovieController::sharedInstance().selectedMoviesIncludingLocal(true))
        chosen << movie->title();
    QVERIFY(chosen.contains(QStringLiteral("Alien")));
    QVERIFY(chosen.contains(QStringLiteral("Brave")));
    for (const auto &row : list_->table()->allCells()) {
        if (auto *movieRow = dynamic_cast<MovieCellController *>(row.get()))
            QVERIFY(movieRow->checkbox()->isSelected());
    }
    Button *remove = list_->actionsSegment()->segments().at(2);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(alerts_->alertShows.last().title, QStringLiteral("Delete movies?"));
    QVERIFY(alerts_->tapAlertButton(QStringLiteral("Cancel")));
    QCOMPARE(MovieController::sharedInstance().selectedMoviesIncludingLocal(true).size(), chosen.size());
    list_->setEditing(false, false);
    QVERIFY(!MovieController::sharedInstance().movieListLocked());
    QVERIFY(list_->toolbar()->isVisible());
}

void TestMovieListViewController::nothingSelectedSaysDoh_data()
{
    QTest::addColumn<int>("segment");
    QTest::newRow("Tag") << 0;
    QTest::newRow("Copy") << 1;
    QTest::newRow("Delete") << 2;
}

void TestMovieListViewController::nothingSelectedSaysDoh()
{
    QFETCH(int, segment);
    makeRemote({QStringLiteral("Alien")}, QStringLiteral("0"), true, true);
    show();
    list_->setEditing(true, false);
    QTest::mouseClick(list_->actionsSegment()->segments().at(segment), Qt::LeftButton);
    QCOMPARE(alerts_->alertShows.size(), 1);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Doh!"));
    QCOMPARE(alerts_->alertShows.first().message, QStringLiteral("Please select some movies"));
}

void TestMovieListViewController::addAMovieSheetForThisComputer()
{
    CentralAccessFactory::sharedFactory().setCurrentRemote(CentralAccessFactory::sharedFactory().localRemote());
    show();
    QTest::mouseClick(list_->addButton(), Qt::LeftButton);
    QCOMPARE(alerts_->sheetShows.size(), 1);
    QCOMPARE(alerts_->sheetShows.first().title, QStringLiteral("Add a movie"));
    QStringList titles = alerts_->sheetShows.first().buttonTitles;
    const int cancel = alerts_->sheetShows.first().cancelButtonIndex;
    QCOMPARE(titles.value(cancel), QStringLiteral("Cancel"));
    titles.removeAt(cancel);
    QCOMPARE(titles, (QStringList{QStringLiteral("Connect to your computer"), QStringLiteral("Open from Dropbox"),
                                  QStringLiteral("Open internet stream")}));
}

void TestMovieListViewController::addingWithoutAConnectionIsRefused()
{
    makeRemote({}, QStringLiteral("0"), true, false);
    show();
    QTest::mouseClick(list_->addButton(), Qt::LeftButton);
    QCOMPARE(alerts_->alertShows.size(), 1);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Connection lost."));
    QCOMPARE(alerts_->alertShows.first().message, QStringLiteral("You need to connect to the remote to add a movie."));
}

void TestMovieListViewController::refreshRunsEveryTwoSecondsOnlyInTheForeground()
{
    makeRemote({QStringLiteral("Alien")}, QStringLiteral("0"), true, true);
    show();
    QVERIFY(list_->refreshTimerRunning());
    NotificationCenter::defaultCenter().post(MovieListViewController::DidEnterBackgroundNotification);
    QVERIFY(!list_->refreshTimerRunning());
    NotificationCenter::defaultCenter().post(MovieListViewController::WillEnterForegroundNotification);
    QVERIFY(list_->refreshTimerRunning());
    list_->beginAppearanceTransition(false, false);
    list_->endAppearanceTransition();
    QVERIFY(!list_->refreshTimerRunning());
}

void TestMovieListViewController::pullingDownRefreshesForFiveSeconds()
{
    makeRemote({QStringLiteral("Alien"), QStringLiteral("Sintel")}, QStringLiteral("0"), true, true);
    show();
    QVERIFY(rowTitles().contains(QStringLiteral("Alien")));
    TableViewCell *first = list_->table()->cellForRowAtIndexPath(IndexPath(1, 0));
    QVERIFY(first);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(100, 10));
    for (int d = 10; d <= 120; d += 10)
        QTest::mouseMove(first, QPoint(100, 10 + d));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(100, 130));
    // The drag played nothing; the forced refresh cleared the list to fetch it anew.
    QVERIFY(screens_->playerShows.isEmpty());
    QTRY_VERIFY(!rowTitles().contains(QStringLiteral("Alien")));
    // However the fetch goes, the spinner ends within 5 s with a rebuild.
    scheduler_->advance(5000);
    QVERIFY(!list_->refreshControl()->isRefreshing());
    // F5 asks the same from the keyboard.
    remote_->processMovieListJson(QVariantMap{{QStringLiteral("movies"), QVariantList{job(QStringLiteral("Alien"))}}});
    remote_->waitForRecents();
    list_->redrawTable();
    QTRY_VERIFY(rowTitles().contains(QStringLiteral("Alien")));
    QTest::keyClick(list_->table(), Qt::Key_F5);
    QTRY_VERIFY(!rowTitles().contains(QStringLiteral("Alien")));
}

// The cells of rows that leave the list wait hidden for reuse; meanwhile they hold no movie and
// follow none.
void TestMovieListViewController::rowsThatLeaveLetGoOfTheirMovies()
{
    const QStringList jobs{QStringLiteral("Alien"), QStringLiteral("Brave"), QStringLiteral("Coco")};
    makeRemote(jobs, QStringLiteral("0"), true, true);
    show();
    QList<std::shared_ptr<Movie>> shown;
    for (TableViewCell *cell : list_->table()->visibleCells()) {
        auto *movieCell = qobject_cast<MovieTableViewCell *>(cell);
        if (movieCell && movieCell->movie() && jobs.contains(movieCell->movie()->title())) {
            shown << movieCell->movie();
            QVERIFY(movieCell->infoView()->textLabel()->showsBlueDot()); // not watched yet
        }
    }
    QCOMPARE(shown.size(), jobs.size());
    // F5: the forced refresh clears the list to fetch it anew, and every movie row goes.
    list_->table()->setFocus();
    QTest::keyClick(list_->table(), Qt::Key_F5);
    QTRY_VERIFY(!rowTitles().contains(QStringLiteral("Alien")));
    QList<MovieTableViewCell *> waiting;
    for (MovieTableViewCell *cell : list_->table()->viewport()->findChildren<MovieTableViewCell *>())
        if (!cell->isVisible())
            waiting << cell;
    QVERIFY(waiting.size() >= jobs.size());
    // The movies are watched elsewhere meanwhile, and say so.
    for (const auto &movie : shown) {
        movie->setWatched();
        NotificationCenter::defaultCenter().post(MovieTableViewCell::InfoChangedNotification, movie.get());
    }
    for (MovieTableViewCell *cell : waiting) {
        const std::shared_ptr<Movie> kept = cell->movie();
        QVERIFY2(!kept, qPrintable(kept ? kept->title() : QString()));
        QVERIFY(cell->infoView()->textLabel()->showsBlueDot());
    }
}

void TestMovieListViewController::searchFindsMoviesByTitle()
{
    makeRemote({QStringLiteral("Alien"), QStringLiteral("Big Buck Bunny"), QStringLiteral("Sintel")},
               QStringLiteral("0"), true, true);
    show();
    QLineEdit *field = list_->table()->searchBar()->textField();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("bun"));
    QTRY_VERIFY(list_->table()->searching());
    TableView *results = list_->table()->currentTable();
    QStringList found;
    for (int s = 0; s < results->numberOfSections(); ++s)
        for (int r = 0; r < results->numberOfRowsInSection(s); ++r)
            found << results->cellForRowAtIndexPath(IndexPath(s, r))->textLabel()->text();
    QCOMPARE(found, QStringList{QStringLiteral("Big Buck Bunny")});
    // While searching the list holds still; leaving the screen ends the search.
    QVERIFY(MovieController::sharedInstance().movieListLocked());
    list_->beginAppearanceTransition(false, false);
    list_->endAppearanceTransition();
    QVERIFY(!list_->table()->searching());
    QVERIFY(!MovieController::sharedInstance().movieListLocked());
}

void TestMovieListViewController::screenshots()
{
    makeRemote({QStringLiteral("Alien"), QStringLiteral("Big Buck Bunny"), QStringLiteral("Sintel")},
               QStringLiteral("0"), true, true);
    show();
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(list_->view(), QStringLiteral("MovieListViewController")));
    list_->setEditing(true, false);
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(list_->view(), QStringLiteral("MovieListViewController-editing")));
}

QTEST_MAIN(TestMovieListViewController)
#include "tst_MovieListViewController.moc"
