/*
 * Checks the movie list screen against helpers faked in memory. Each test builds a Remote from job
 * maps shaped like a helper's reply and a fake Bonjour service carrying its publicMode, makes that
 * remote (or this computer's local remote) current, then shows the shared list controller's view
 * and drives it with real mouse and key events. Rows, headings, accessories and edit boxes are
 * read back from the table's cells, while alerts, sheets, help pages, players and action screens
 * land in recording presenters instead of opening. init gives every test a fresh data root, fake
 * clock and recorders, and cleanup resets the singletons before deleting them; a test that changes
 * the remote after show calls redrawTable to rebuild the rows.
 */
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
#include "foundation/QSImageProgress.h"
#include "platform/Paths.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCellAccessory.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <QWindow>
#include <algorithm>

namespace {
// A finished job as one entry of the helper's "movies" list: job("Alien") gives name "Alien",
// status "complete" and params whose serverid is "id-Alien", so each title gets its own id.
QVariantMap job(const QString &name)
{
    const QVariantMap params{{QStringLiteral("name"), name}, {QStringLiteral("serverid"), QStringLiteral("id-") + name}};
    return {{QStringLiteral("name"), name}, {QStringLiteral("status"), QStringLiteral("complete")},
            {QStringLiteral("params"), params}};
}

// A job the helper is still converting, `segments` segments of 10 s written so far.
QVariantMap convertingJob(const QString &name, int segments)
{
    // Starts from the finished form so the name and serverid match that title's job; only the
    // params' seglen, the status and the percent differ. For segments 2 the status is "segments-2"
    // and convertedpercent is 26.
    QVariantMap converting = job(name);
    QVariantMap params = converting.value(QStringLiteral("params")).toMap();
    params.insert(QStringLiteral("seglen"), QStringLiteral("10"));
    converting.insert(QStringLiteral("params"), params);
    converting.insert(QStringLiteral("status"), QStringLiteral("segments-%1").arg(segments));
    converting.insert(QStringLiteral("convertedpercent"), 13 * segments);
    return converting;
}

// The section headings a table shows now, top to bottom.
QStringList shownHeadings(TableView *table)
{
    // Only labels that are direct children of the viewport and visible count, so texts nested
    // inside rows stay out and hidden labels are skipped.
    QList<Label *> labels;
    for (QWidget *child : table->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (auto *label = qobject_cast<Label *>(child); label && label->isVisible())
            labels << label;
    }
    // Children come in creation order, not screen order; sorting by y gives the headings top to
    // bottom.
    std::sort(labels.begin(), labels.end(), [](Label *a, Label *b) { return a->y() < b->y(); });
    QStringList headings;
    for (Label *label : labels)
        headings << label->text();
    return headings;
}

// Gives a data function one "size" column with a phone and a tablet row, so each test that uses it
// runs once at each window size.
void addWindowSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

// Formats a rectangle for failure messages: QRect(10, 20, 30, 40) gives "(10, 20, 30 x 40)".
QString rectText(const QRect &rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// How far the lightest or darkest pixels of a line of text lie from its ground (its most common grey).
int textContrast(const QImage &picture)
{
    // A histogram of grey levels; QMap keeps its keys sorted, so firstKey and lastKey are the
    // darkest and lightest greys present.
    QMap<int, int> greys;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++greys[qGray(picture.pixel(x, y))];
    // The ground is the grey with the most pixels; on a tie the lower grey stays, since only a
    // strictly larger count replaces it.
    int ground = 0;
    for (auto it = greys.cbegin(); it != greys.cend(); ++it)
        if (it.value() > greys.value(ground))
            ground = it.key();
    // Worked example: ground 240, darkest 30, lightest 250 gives max(210, 10) = 210.
    return std::max(qAbs(greys.firstKey() - ground), qAbs(greys.lastKey() - ground));
}

// What is wrong with an editing row's box: hidden, cut off by the cell, or lying over the row's
// picture or texts (in the cell's coordinates). Empty when it sits beside them.
QString boxBesideContents(MovieTableViewCell *cell)
{
    // Checks run in order and the first failure is returned, so each message names the earliest
    // thing wrong; an empty string means every check passed.
    if (!cell)
        return QStringLiteral("no cell");
    CheckBox *box = cell->checkbox().get();
    if (!box || !cell->isAncestorOf(box))
        return QStringLiteral("the box is not in the cell");
    if (!box->isVisible())
        return QStringLiteral("no box shown");
    // Maps a widget's origin into the cell so its rectangle compares directly with cell->rect()
    // and with the box's rectangle.
    const auto inCell = [cell](QWidget *widget) { return QRect(widget->mapTo(cell, QPoint(0, 0)), widget->size()); };
    const QRect boxRect = inCell(box);
    if (!cell->rect().contains(boxRect))
        return QStringLiteral("box %1 cut off by the cell %2").arg(rectText(boxRect), rectText(cell->rect()));
    MovieCellContents *contents = cell->infoView();
    QList<QWidget *> parts{contents->imageView(), contents->textLabel()};
    // The second detail line only counts when it has text, so an empty label spanning the row is
    // not taken as covered.
    if (!contents->detail2Label()->text().isEmpty())
        parts << contents->detail2Label();
    for (QWidget *part : parts) {
        // Hidden parts are ignored; the message names the covered part's class and both
        // rectangles.
        if (part->isVisible() && boxRect.intersects(inCell(part)))
            return QStringLiteral("box %1 over %2 %3").arg(rectText(boxRect), QString::fromLatin1(part->metaObject()->className()),
                                                           rectText(inCell(part)));
    }
    return {};
}
} // namespace

// Tests of the list screen; the fixtures are raw pointers made fresh in init and deleted in
// cleanup, while the service and remote sit in smart pointers replaced by each makeRemote call.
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
    void aClickThatMeetsARefreshDoesWhatItsRowSays_data();
    void aClickThatMeetsARefreshDoesWhatItsRowSays();
    void searchResultsLeaveOutSectionsWithoutMatches();
    void rowsThatLeaveLetGoOfTheirMovies();
    void searchFindsMoviesByTitle();
    void thisComputersMoviesOpenTheirActions_data();
    void thisComputersMoviesOpenTheirActions();
    void editingBoxesSitBesideTheRowsContent_data();
    void editingBoxesSitBesideTheRowsContent();
    void searchWhileEditingShowsAndChecksBoxes_data();
    void searchWhileEditingShowsAndChecksBoxes();
    void pullingKeepsTheSearchFieldWhole_data();
    void pullingKeepsTheSearchFieldWhole();
    void watchedShareNeedsAKnownLength();
    void screenshots();

private:
    // Makes a new remote holding the named finished jobs and makes it current; a null publicMode
    // leaves the mode undetermined, authorised goes to the public-mode check and connected decides
    // whether it reports a connection.
    void makeRemote(const QStringList &jobs, const QString &publicMode, bool authorised, bool connected);
    // Shows the shared list controller at the given size and waits until its rows are built.
    void show(QSize size = ScreenshotWriter::Phone);
    // The titles of the main table's rows, section by section, with an empty string where a row
    // has no cell controller.
    QStringList rowTitles() const;
    // The cell of the movie titled so in the table shown now (the search results while searching).
    MovieTableViewCell *movieCell(const QString &title) const;

    // Owned by the test between init and cleanup.
    TempDataRoot *root_ = nullptr;
    FakeClock *clock_ = nullptr;
    FakeScheduler *scheduler_ = nullptr;
    // These recorders take what the list would open: tests read alertShows and sheetShows from
    // alerts_, and helpPages, playerShows and actionShows from screens_.
    RecordingAlertPresenter *alerts_ = nullptr;
    RecordingMovieScreens *screens_ = nullptr;
    // remote_ keeps a raw pointer to this service, so the remote is released before the service in
    // cleanup.
    std::unique_ptr<BonjourService> service_;
    std::shared_ptr<Remote> remote_;
    // Points at the shared instance; not owned, and cleared in cleanup right after that instance
    // is reset.
    MovieListViewController *list_ = nullptr;
};

void TestMovieListViewController::initTestCase()
{
    // The looks the application sets up at launch.
    UIViewReelcastStyling::styleReelcast();
    ReelcastIcons::install();
    Animations::setEnabled(false);
    // Installed once for all tests, before any controller is made.
    LibraryFactories::install();
}

// Each test gets its own data folder, clock and recorders, so no test sees another's files, time
// or alerts.
void TestMovieListViewController::init()
{
    root_ = new TempDataRoot;
    clock_ = new FakeClock;
    // The scheduler holds the clock by reference; cleanup deletes the scheduler before the clock.
    scheduler_ = new FakeScheduler(*clock_);
    alerts_ = new RecordingAlertPresenter;
    screens_ = new RecordingMovieScreens;
}

void TestMovieListViewController::cleanup()
{
    // The list controller is reset first, before the movie controller and the remote it draws
    // from, and list_ is cleared since it pointed at the instance just reset.
    MovieListViewController::resetForTesting();
    list_ = nullptr;
    MovieController::resetForTesting();
    // The remote goes before the factory that held it as current is reset, and before the service
    // it points at.
    remote_.reset();
    CentralAccessFactory::resetForTesting();
    service_.reset();
    // Deleted in reverse order of creation, the scheduler before the clock it refers to.
    delete screens_;
    delete alerts_;
    delete scheduler_;
    delete clock_;
    delete root_;
}

void TestMovieListViewController::makeRemote(const QStringList &jobs, const QString &publicMode, bool authorised,
                                             bool connected)
{
    // A fresh remote each call, so a second call within a test replaces the jobs rather than
    // adding to them.
    remote_ = std::make_shared<Remote>();
    QVariantList list;
    for (const QString &name : jobs)
        list << job(name);
    // Fed as if it were the helper's reply; waitForRecents follows before anything reads the
    // movies.
    remote_->processMovieListJson(QVariantMap{{QStringLiteral("movies"), list}});
    remote_->waitForRecents();
    QVariantMap txt;
    // A null string leaves the key out, which the "undetermined" data row relies on; an empty
    // string would still add the key.
    if (!publicMode.isNull())
        txt.insert(QStringLiteral("publicMode"), publicMode.toUtf8());
    // The txt record reaches the remote through a fake net service wrapped in a Bonjour service.
    service_ = std::make_unique<BonjourService>(std::make_shared<FakeNetService>(txt));
    remote_->setService(service_.get());
    // authorised decides whether a public helper counts as having let us in, as the public-mode
    // data rows show.
    remote_->updatePublicModeState(authorised);
    // Only when asked, so addingWithoutAConnectionIsRefused gets a remote that never connected.
    if (connected)
        remote_->connected(true, authorised);
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote_);
}

void TestMovieListViewController::show(QSize size)
{
    // The shared instance, reset in cleanup, so each test starts with a new one.
    list_ = &MovieListViewController::sharedInstance();
    QWidget *view = list_->view();
    // Sized before it is shown, so the first layout already uses the test's window size.
    view->resize(size);
    // Wrapping show in an appearance transition runs the controller's appear steps; the refresh
    // timer test finds the timer running right after show.
    list_->beginAppearanceTransition(true, false);
    view->show();
    list_->endAppearanceTransition();
    // Then waits for rescans and posted events, and redraws so the table reflects the current
    // remote before the test reads it.
    QVERIFY(QTest::qWaitForWindowExposed(view));
    MovieController::sharedInstance().waitForRescans();
    QCoreApplication::processEvents();
    list_->redrawTable();
}

MovieTableViewCell *TestMovieListViewController::movieCell(const QString &title) const
{
    // currentTable is the search results table while searching, otherwise the main table.
    for (TableViewCell *cell : list_->table()->currentTable()->visibleCells()) {
        auto *movieCell = qobject_cast<MovieTableViewCell *>(cell);
        // A cell must hold a movie and be visible, so hidden cells kept for reuse are skipped;
        // returns the first match, or nullptr when no visible row has that title.
        if (movieCell && movieCell->movie() && movieCell->movie()->title() == title && movieCell->isVisible())
            return movieCell;
    }
    return nullptr;
}

QStringList TestMovieListViewController::rowTitles() const
{
    // Walks sections and rows by index over the main table rather than currentTable, so it reads
    // the full list even while searching; with a connection row on top the first title is that
    // row's text.
    QStringList titles;
    TableView *table = list_->table();
    for (int s = 0; s < table->numberOfSections(); ++s) {
        for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
            const auto row = list_->table()->cellControllerAtIndexPath(IndexPath(s, r));
            // An empty string keeps later titles at their positions when a row has no controller.
            titles << (row ? row->title() : QString());
        }
    }
    return titles;
}

// The empty-list row shows for a private helper and a public one that let us in; the actions button
// for every movie with actions (a saved remote's too, whose mode is undetermined), except on a
// public helper that has not let us in.
void TestMovieListViewController::publicModeDecidesActionsAndTheEmptyRow_data()
{
    // Columns: publicMode as the helper's txt gives it (null when absent), whether it let us in,
    // and whether the empty row and the actions button are expected; row 2 is the only one without
    // actions.
    QTest::addColumn<QString>("publicMode");
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<bool>("emptyRow");
    QTest::addColumn<bool>("actions");
    QTest::newRow("0 undetermined") << QString() << true << false << true;
    QTest::newRow("1 private") << "0" << true << true << true;
    QTest::newRow("2 public, not let in") << "1" << false << false << false;
    QTest::newRow("3 public, let in") << "1" << true << true << true;
}

void TestMovieListViewController::publicModeDecidesActionsAndTheEmptyRow()
{
    QFETCH(QString, publicMode);
    QFETCH(bool, authorised);
    QFETCH(bool, emptyRow);
    QFETCH(bool, actions);
    // First with no jobs: any MovieCellController row is then the empty-list row, as there are no
    // movie rows.
    makeRemote({}, publicMode, authorised, true);
    show();
    bool emptyRowShown = false;
    for (const auto &row : list_->table()->allCells())
        emptyRowShown = emptyRowShown || dynamic_cast<MovieCellController *>(row.get());
    QCOMPARE(emptyRowShown, emptyRow);
    // A second remote with one job replaces the first; redrawTable rebuilds the rows from it.
    makeRemote({QStringLiteral("Alien")}, publicMode, authorised, true);
    list_->redrawTable();
    std::shared_ptr<CT_CellController> alien;
    for (const auto &row : list_->table()->allCells()) {
        if (row->title() == QLatin1String("Alien"))
            alien = row;
    }
    QVERIFY(alien);
    // The accessory is read from the cell shown for Alien's controller.
    TableViewCell *cell = list_->table()->cellForRowAtIndexPath(alien->indexPath());
    QVERIFY(cell);
    QCOMPARE(cell->accessoryType(), actions ? TableViewCell::AccessoryType::DetailDisclosureButton
                                            : TableViewCell::AccessoryType::None);
}

void TestMovieListViewController::connectionRows_data()
{
    // Columns: whether the remote ever connected, whether it is authorised afterwards, and the
    // first row expected; a null row means no connection row at all.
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
    // everConnected decides whether the remote starts connected.
    makeRemote({QStringLiteral("Alien")}, QStringLiteral("0"), true, everConnected);
    // A connection drops after a few failures in a row.
    for (int i = 0; i < 10 && remote_->isConnected(); ++i)
        remote_->setConnected(false);
    // The loop stops after ten calls; this check fails if the remote still reports a connection.
    QVERIFY(!remote_->isConnected());
    remote_->setAuthed(authorised);
    show();
    const QStringList titles = rowTitles();
    // The refused case: the movie row stays and neither connection text appears.
    if (row.isNull()) {
        QVERIFY(titles.contains(QStringLiteral("Alien")));
        QVERIFY(!titles.contains(QStringLiteral("Connection lost.")));
        QVERIFY(!titles.contains(QStringLiteral("Can't make connection. Firewall problem?.")));
        return;
    }
    // The connection row heads the list.
    QCOMPARE(titles.first(), row);
    if (!everConnected) {
        // Clicking the firewall row opens exactly one help page.
        QTest::mouseClick(list_->table()->cellForRowAtIndexPath(IndexPath(0, 0)), Qt::LeftButton);
        QCOMPARE(screens_->helpPages.size(), 1);
    }
}

void TestMovieListViewController::editingSelectsTagsCopiesAndDeletes()
{
    makeRemote({QStringLiteral("Alien"), QStringLiteral("Brave")}, QStringLiteral("0"), true, true);
    show();
    // Editing locks the movie list and puts the actions segment in the navigation title view.
    list_->setEditing(true, false);
    QVERIFY(MovieController::sharedInstance().movieListLocked());
    QCOMPARE(list_->navigationItem()->titleView(), list_->actionsSegment());
    // The edit checkbox selects every movie, which shows both in the controller's selection and in
    // each movie row's box.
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
    // Segment 2 is Delete, as nothingSelectedSaysDoh's data names the segments.
    Button *remove = list_->actionsSegment()->segments().at(2);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(alerts_->alertShows.last().title, QStringLiteral("Delete movies?"));
    // Cancelling the confirmation leaves the selection as it was.
    QVERIFY(alerts_->tapAlertButton(QStringLiteral("Cancel")));
    QCOMPARE(MovieController::sharedInstance().selectedMoviesIncludingLocal(true).size(), chosen.size());
    // Ending editing unlocks the list and brings the toolbar back.
    list_->setEditing(false, false);
    QVERIFY(!MovieController::sharedInstance().movieListLocked());
    QVERIFY(list_->toolbar()->isVisible());
}

void TestMovieListViewController::nothingSelectedSaysDoh_data()
{
    // Segments by index: 0 Tag, 1 Copy, 2 Delete.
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
    // With editing on and nothing selected, each action shows just the one "Doh!" alert.
    QTest::mouseClick(list_->actionsSegment()->segments().at(segment), Qt::LeftButton);
    QCOMPARE(alerts_->alertShows.size(), 1);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Doh!"));
    QCOMPARE(alerts_->alertShows.first().message, QStringLiteral("Please select some movies"));
}

void TestMovieListViewController::addAMovieSheetForThisComputer()
{
    // The local remote rather than a helper's.
    CentralAccessFactory::sharedFactory().setCurrentRemote(CentralAccessFactory::sharedFactory().localRemote());
    show();
    QTest::mouseClick(list_->addButton(), Qt::LeftButton);
    QCOMPARE(alerts_->sheetShows.size(), 1);
    QCOMPARE(alerts_->sheetShows.first().title, QStringLiteral("Add a movie"));
    // The cancel button is found by its index and taken out, so the rest is compared in order
    // wherever cancel sits.
    QStringList titles = alerts_->sheetShows.first().buttonTitles;
    const int cancel = alerts_->sheetShows.first().cancelButtonIndex;
    QCOMPARE(titles.value(cancel), QStringLiteral("Cancel"));
    titles.removeAt(cancel);
    QCOMPARE(titles, (QStringList{QStringLiteral("Connect to your computer"), QStringLiteral("Open from Dropbox"),
                                  QStringLiteral("Open internet stream")}));
}

void TestMovieListViewController::addingWithoutAConnectionIsRefused()
{
    // A remote that never reports a connection: adding is refused with an alert and no sheet.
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
    // The timer runs after show, stops on the background notification, restarts on the foreground
    // one and stops when the screen disappears.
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
    // The drag starts on the first row of section 1 and moves down 120 px in 10 px steps before
    // release.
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

// The list is rebuilt with each new reply of the helper, every 2 s while a job converts. A click
// whose press and release both land on one row does what that row says however often the table was
// rebuilt in between: a job converted far enough plays. A release over another row (one that took
// the place under the pointer meanwhile) is no click, as anywhere else.
void TestMovieListViewController::aClickThatMeetsARefreshDoesWhatItsRowSays_data()
{
    // Columns: the title of a job arriving in the next reply (null for none) and whether the
    // release still plays Brave.
    QTest::addColumn<QString>("arriving");
    QTest::addColumn<bool>("plays");
    QTest::newRow("the row stays") << QString() << true;
    QTest::newRow("another row takes its place") << QStringLiteral("Aardvark") << false;
}

void TestMovieListViewController::aClickThatMeetsARefreshDoesWhatItsRowSays()
{
    QFETCH(QString, arriving);
    QFETCH(bool, plays);
    const QString brave = QStringLiteral("Brave");
    makeRemote({QStringLiteral("Alien")}, QStringLiteral("0"), true, true);
    // Replaces the first list with Alien and a converting Brave; the next check shows one segment
    // already makes Brave ready to play.
    remote_->processMovieListJson(QVariantMap{{QStringLiteral("movies"), QVariantList{job(QStringLiteral("Alien")),
                                                                                     convertingJob(brave, 1)}}});
    remote_->waitForRecents();
    show();
    QTRY_VERIFY(movieCell(brave));
    QCOMPARE(movieCell(brave)->movie()->details(), QStringLiteral("Ready to play. Tap to begin."));
    // A weak pointer marks the old movie without keeping it alive; once it is destroyed lock()
    // gives null, which still differs from the new movie.
    const std::weak_ptr<Movie> before = movieCell(brave)->movie();
    // The pointer as the window system gives it: to whatever lies under it, the pressed widget
    // keeping it while it is shown.
    QWindow *window = list_->view()->window()->windowHandle();
    // Centre of a widget in the window's coordinates, the point the window-level events use.
    const auto inWindow = [this](QWidget *widget) {
        return widget->mapTo(list_->view()->window(), widget->rect().center());
    };
    // Computed once before the press; press and release both go to this point even if rows move
    // meanwhile.
    const QPoint at = inWindow(movieCell(brave));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    // The helper's next reply lands while the button is down.
    QVariantList movies{job(QStringLiteral("Alien")), convertingJob(brave, 2)};
    // The extra job arrives only in the second data row.
    if (!arriving.isNull())
        movies << job(arriving);
    remote_->processMovieListJson(QVariantMap{{QStringLiteral("movies"), movies}});
    remote_->waitForRecents();
    // Waits until Brave's row holds a new movie object, that is, until the table was rebuilt from
    // the reply.
    QTRY_VERIFY(movieCell(brave) && movieCell(brave)->movie() != before.lock());
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    // One player for the row that stayed, none when another row lies under the pointer at release.
    QCOMPARE(screens_->playerShows.size(), plays ? 1 : 0);
    if (plays) {
        QCOMPARE(screens_->playerShows.first().movie->title(), brave);
        return;
    }
    // The row is where it went, and a click on it plays it.
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(movieCell(brave)));
    QCOMPARE(screens_->playerShows.size(), 1);
    QCOMPARE(screens_->playerShows.first().movie->title(), brave);
}

// A search shows the sections that hold a match, each under its heading; a section with no match
// shows no heading either.
void TestMovieListViewController::searchResultsLeaveOutSectionsWithoutMatches()
{
    // A 1000-byte file in documents gives this computer's section one movie.
    QFile file(QDir(Paths::documentsDir()).filePath(QStringLiteral("Harbour.mp4")));
    QVERIFY(QDir().mkpath(Paths::documentsDir()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();
    makeRemote({QStringLiteral("Alien"), QStringLiteral("Big Buck Bunny")}, QStringLiteral("0"), true, true);
    show();
    const QString helperSection = QStringLiteral("Movies");
    // The heading of this computer's section comes from the movie controller.
    const QString thisComputer = MovieController::titleForLocalMovies();
    QTRY_VERIFY(shownHeadings(list_->table()).contains(thisComputer));
    QVERIFY(shownHeadings(list_->table()).contains(helperSection));
    QLineEdit *field = list_->table()->searchBar()->textField();
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(list_->table()->searching());
    // Each search: the text typed, the headings expected top to bottom, and the single title
    // expected, or none.
    const struct
    {
        QString text;
        QStringList headings;
        QString found;
    } searches[] = {{QStringLiteral("bunny"), {helperSection}, QStringLiteral("Big Buck Bunny")},
                    {QStringLiteral("harb"), {thisComputer}, QStringLiteral("Harbour.mp4")},
                    {QStringLiteral("zzz"), {}, QString()}};
    for (const auto &search : searches) {
        // Cleared so each search types from an empty field.
        field->clear();
        QTest::keyClicks(field, search.text);
        TableView *results = list_->table()->currentTable();
        QTRY_VERIFY(results->isVisible());
        QCOMPARE(shownHeadings(results), search.headings);
        QStringList found;
        for (TableViewCell *cell : results->visibleCells())
            found << cell->textLabel()->text();
        // A null expected title means no rows: "zzz" matches nothing and shows no headings.
        QCOMPARE(found, search.found.isNull() ? QStringList() : QStringList{search.found});
        if (search.text == QLatin1String("harb"))
            QVERIFY(ScreenshotWriter::writePhoneAndTablet(list_->view(), QStringLiteral("MovieListViewController-searchThisComputer")));
    }
}

// The cells of rows that leave the list wait hidden for reuse; meanwhile they hold no movie and
// follow none.
void TestMovieListViewController::rowsThatLeaveLetGoOfTheirMovies()
{
    const QStringList jobs{QStringLiteral("Alien"), QStringLiteral("Brave"), QStringLiteral("Coco")};
    makeRemote(jobs, QStringLiteral("0"), true, true);
    show();
    // Holds the shown movies strongly, so they outlive their rows and can be changed after the
    // rows leave.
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
    // findChildren searches the whole viewport tree; every hidden movie cell counts as waiting.
    for (MovieTableViewCell *cell : list_->table()->viewport()->findChildren<MovieTableViewCell *>())
        if (!cell->isVisible())
            waiting << cell;
    // At least one waiting cell per movie row that left; other hidden cells may wait too.
    QVERIFY(waiting.size() >= jobs.size());
    // The movies are watched elsewhere meanwhile, and say so.
    for (const auto &movie : shown) {
        movie->setWatched();
        // The notification names the movie as its sender; a cell still following that movie would
        // update its dot.
        NotificationCenter::defaultCenter().post(MovieTableViewCell::InfoChangedNotification, movie.get());
    }
    for (MovieTableViewCell *cell : waiting) {
        // Each waiting cell holds no movie and keeps its blue dot, so none reacted to the change.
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
    // "bun" matches "Big Buck Bunny" regardless of case; Alien and Sintel stay out.
    QTest::keyClicks(field, QStringLiteral("bun"));
    QTRY_VERIFY(list_->table()->searching());
    TableView *results = list_->table()->currentTable();
    QStringList found;
    // Reads every row of the results by index, not only the visible ones.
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

// The movies of this computer have actions: their rows offer the button, which opens them.
void TestMovieListViewController::thisComputersMoviesOpenTheirActions_data()
{
    addWindowSizes();
}

void TestMovieListViewController::thisComputersMoviesOpenTheirActions()
{
    QFETCH(QSize, size);
    // A 1000-byte Holiday.mp4 in documents becomes one of this computer's movies.
    QVERIFY(QDir().mkpath(Paths::documentsDir()));
    QFile file(QDir(Paths::documentsDir()).filePath(QStringLiteral("Holiday.mp4")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();
    CentralAccessFactory::sharedFactory().setCurrentRemote(CentralAccessFactory::sharedFactory().localRemote());
    show(size);
    QTRY_VERIFY(movieCell(QStringLiteral("Holiday.mp4")));
    MovieTableViewCell *cell = movieCell(QStringLiteral("Holiday.mp4"));
    QCOMPARE(cell->accessoryType(), TableViewCell::AccessoryType::DetailDisclosureButton);
    auto *button = cell->findChild<TableViewCellAccessory *>();
    QVERIFY(button && button->isVisible());
    // Nothing of the row's contents lies under the button.
    const QRect buttonRect(button->mapTo(cell, QPoint(0, 0)), button->size());
    const QRect contents(cell->infoView()->mapTo(cell, QPoint(0, 0)), cell->infoView()->size());
    QVERIFY(!buttonRect.intersects(contents));
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(list_->view(), QStringLiteral("MovieListViewController-thisComputer")));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(screens_->actionShows.size(), 1);
    QCOMPARE(screens_->actionShows.first()->title(), QStringLiteral("Holiday.mp4"));
    QVERIFY(cell->isSelected()); // the row whose actions are open
}

// In editing mode each row's box sits in the gutter left of the row's picture and texts, which move
// right to make room (and back when editing ends); nothing of the box is cut off.
void TestMovieListViewController::editingBoxesSitBesideTheRowsContent_data()
{
    addWindowSizes();
}

void TestMovieListViewController::editingBoxesSitBesideTheRowsContent()
{
    QFETCH(QSize, size);
    const QStringList titles{QStringLiteral("Alien"), QStringLiteral("Big Buck Bunny"), QStringLiteral("Sintel")};
    makeRemote(titles, QStringLiteral("0"), true, true);
    show(size);
    // Records each picture's x in its cell before editing, to check it comes back afterwards.
    QMap<QString, int> restingImageX;
    for (const QString &title : titles) {
        MovieTableViewCell *cell = movieCell(title);
        QVERIFY(cell);
        restingImageX[title] = cell->infoView()->imageView()->mapTo(cell, QPoint(0, 0)).x();
    }
    list_->setEditing(true, false);
    for (const QString &title : titles) {
        MovieTableViewCell *cell = movieCell(title);
        QVERIFY(cell);
        // The message names the title and the first problem boxBesideContents found.
        QVERIFY2(boxBesideContents(cell).isEmpty(), qPrintable(title + QStringLiteral(": ") + boxBesideContents(cell)));
    }
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(list_->view(), QStringLiteral("MovieListViewController-editingBoxes")));
    list_->setEditing(false, false);
    for (const QString &title : titles) {
        MovieTableViewCell *cell = movieCell(title);
        QVERIFY(cell);
        // The picture returns to exactly its resting x once editing ends.
        QCOMPARE(cell->infoView()->imageView()->mapTo(cell, QPoint(0, 0)).x(), restingImageX.value(title));
    }
}

// A search while editing: the results show their boxes, a click on a result checks the box it shows
// (and selects its movie), and after the search the list still shows the choice.
void TestMovieListViewController::searchWhileEditingShowsAndChecksBoxes_data()
{
    addWindowSizes();
}

void TestMovieListViewController::searchWhileEditingShowsAndChecksBoxes()
{
    QFETCH(QSize, size);
    const QString bunny = QStringLiteral("Big Buck Bunny");
    makeRemote({QStringLiteral("Alien"), bunny, QStringLiteral("Sintel")}, QStringLiteral("0"), true, true);
    show(size);
    list_->setEditing(true, false);
    QLineEdit *field = list_->table()->searchBar()->textField();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("bun"));
    QTRY_VERIFY(list_->table()->searching());
    QTRY_VERIFY(movieCell(bunny));
    MovieTableViewCell *result = movieCell(bunny);
    QVERIFY2(boxBesideContents(result).isEmpty(), qPrintable(boxBesideContents(result)));
    QVERIFY(!result->checkbox()->isSelected());
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(list_->view(), QStringLiteral("MovieListViewController-searchEditing")));

    // A click on the row, away from the box, checks it.
    QTest::mouseClick(result, Qt::LeftButton, {}, QPoint(result->width() / 2, result->height() / 2));
    // Both the box shown and the movie's own selection change with a click on the row.
    QTRY_VERIFY(movieCell(bunny) && movieCell(bunny)->checkbox()->isSelected());
    QVERIFY(movieCell(bunny)->checkbox()->isVisible());
    const std::shared_ptr<Movie> movie = movieCell(bunny)->movie();
    QVERIFY(movie->selected());
    // A click on the box itself unchecks it, and another checks it again.
    for (const bool checked : {false, true}) {
        CheckBox *box = movieCell(bunny)->checkbox().get();
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_COMPARE(movieCell(bunny)->checkbox()->isSelected(), checked);
        QCOMPARE(movie->selected(), checked);
    }

    // Cancelling the search leaves editing on and the list locked, with the single selection kept
    // and shown in the main list.
    QTest::mouseClick(list_->table()->searchBar()->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!list_->table()->searching());
    QVERIFY(list_->table()->isEditing());
    QVERIFY(MovieController::sharedInstance().movieListLocked());
    QCOMPARE(MovieController::sharedInstance().selectedMoviesIncludingLocal(true).size(), 1);
    QTRY_VERIFY(movieCell(bunny));
    MovieTableViewCell *row = movieCell(bunny);
    QVERIFY2(boxBesideContents(row).isEmpty(), qPrintable(boxBesideContents(row)));
    QVERIFY(row->checkbox()->isSelected());
    // The other rows show their boxes too, unchecked.
    for (const QString &other : {QStringLiteral("Alien"), QStringLiteral("Sintel")}) {
        QVERIFY(movieCell(other));
        QVERIFY(movieCell(other)->checkbox()->isVisible());
        QVERIFY(!movieCell(other)->checkbox()->isSelected());
    }
}

// While the table is pulled down, the line saying what letting go does sits above the search field,
// which keeps its whole height; after the refresh the table takes its whole room again.
void TestMovieListViewController::pullingKeepsTheSearchFieldWhole_data()
{
    addWindowSizes();
}

void TestMovieListViewController::pullingKeepsTheSearchFieldWhole()
{
    QFETCH(QSize, size);
    makeRemote({QStringLiteral("Alien"), QStringLiteral("Sintel")}, QStringLiteral("0"), true, true);
    show(size);
    ClassyTable *table = list_->table();
    QWidget *bar = table->searchBar();
    QLineEdit *field = list_->table()->searchBar()->textField();
    const int barHeight = bar->height();
    const int fieldHeight = field->height();
    // Returns the first problem with the pull line, or empty when all is right; the bar and field
    // must keep the heights measured before the pull.
    const auto lineAboveTheField = [&](const QString &text) -> QString {
        // The last visible label with that text is used.
        QLabel *line = nullptr;
        for (QLabel *label : table->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == text)
                line = label;
        if (!line)
            return QStringLiteral("no line \"%1\"").arg(text);
        const QRect lineRect(line->mapTo(table, QPoint(0, 0)), line->size());
        const QRect barRect(bar->mapTo(table, QPoint(0, 0)), bar->size());
        // The part of the bar inside the viewport, in table coordinates; it equals barRect only
        // when nothing of the bar is cut off.
        const QRect shownBar = barRect.intersected(QRect(table->viewport()->mapTo(table, QPoint(0, 0)),
                                                         table->viewport()->size()));
        if (lineRect.intersects(barRect))
            return QStringLiteral("the line %1 lies over the search field %2").arg(rectText(lineRect), rectText(barRect));
        if (shownBar != barRect || bar->height() != barHeight || field->height() != fieldHeight)
            return QStringLiteral("the search field shows %1 of %2").arg(rectText(shownBar), rectText(barRect));
        // Overlap was ruled out above, so this catches a line lying below the bar.
        if (lineRect.bottom() >= barRect.top())
            return QStringLiteral("the line %1 is not above the search field %2").arg(rectText(lineRect), rectText(barRect));
        // The label rendered to an image; contrast under 100 of 255 fails, while dark text at 30
        // on a 240 ground gives 210 and passes.
        const int contrast = textContrast(line->grab().toImage());
        if (contrast < 100)
            return QStringLiteral("the line's text stands out from its ground by only %1 of 255").arg(contrast);
        return {};
    };

    TableViewCell *first = table->cellForRowAtIndexPath(IndexPath(1, 0));
    QVERIFY(first);
    // Kept in screen coordinates because the row moves with the table during the pull; each move
    // maps the fixed screen point back into the row.
    const QPoint start = first->mapToGlobal(QPoint(100, 10));
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(100, 10));
    // The pointer moves down the screen; the row moves with the table under it.
    for (int d = 10; d <= 120; d += 10)
        QTest::mouseMove(first, first->mapFromGlobal(start + QPoint(0, d)));
    QString fault = lineAboveTheField(QStringLiteral("Release to refresh"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(list_->view(), QStringLiteral("MovieListViewController-pulled")));
    // Released 120 px below the start.
    QTest::mouseRelease(first, Qt::LeftButton, {}, first->mapFromGlobal(start + QPoint(0, 120)));
    // The refresh asked for; its line goes with the redraw that follows, and the table is back at
    // the top of its room.
    QTRY_VERIFY(!list_->refreshControl()->isRefreshing());
    // The spinner has stopped; five seconds on the fake clock let the redraw that follows run.
    scheduler_->advance(5000);
    // The viewport's top returns to the frame edge and the bar to the viewport's top, at its old
    // height.
    QTRY_COMPARE(table->viewport()->mapTo(table, QPoint(0, 0)).y(), table->frameWidth());
    QCOMPARE(bar->mapTo(table->viewport(), QPoint(0, 0)).y(), 0);
    QCOMPARE(bar->height(), barHeight);
}

// A movie's watched share is its saved place over its length. A copy of a helper's movie knows its
// length and its row shows the share; a movie file of this computer knows none, and its row shows
// no share, whatever its place.
void TestMovieListViewController::watchedShareNeedsAKnownLength()
{
    // Two movies of this computer: a plain file, and a copy folder holding a playlist and the
    // params a copy keeps.
    const QDir documents(Paths::documentsDir());
    QVERIFY(documents.mkpath(QStringLiteral("Harbour copy")));
    QFile file(documents.filePath(QStringLiteral("Harbour.mp4")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();
    QFile playlist(documents.filePath(QStringLiteral("Harbour copy/stream.m3u8")));
    QVERIFY(playlist.open(QIODevice::WriteOnly));
    // A minimal playlist: header and end tag, no segments.
    playlist.write("#EXTM3U\n#EXT-X-ENDLIST\n");
    playlist.close();
    // The parameters a copy keeps from the helper's movie: its id and its length.
    QFile params(documents.filePath(QStringLiteral("Harbour copy/params.txt")));
    QVERIFY(params.open(QIODevice::WriteOnly));
    // duration 90 is the length the copy's share is taken over.
    params.write(R"({"serverid": "harbour-copy", "movieinfo": {"duration": 90}})");
    params.close();
    CentralAccessFactory::sharedFactory().setCurrentRemote(CentralAccessFactory::sharedFactory().localRemote());
    show();
    QTRY_VERIFY(movieCell(QStringLiteral("Harbour.mp4")) && movieCell(QStringLiteral("Harbour copy")));
    // Both left 55 s in, as the player leaves them.
    for (const QString &title : {QStringLiteral("Harbour.mp4"), QStringLiteral("Harbour copy")})
        movieCell(title)->movie()->savePosition(55, 90);
    list_->redrawTable();
    QTRY_VERIFY(movieCell(QStringLiteral("Harbour copy")));
    MovieTableViewCell *copy = movieCell(QStringLiteral("Harbour copy"));
    MovieTableViewCell *local = movieCell(QStringLiteral("Harbour.mp4"));
    QCOMPARE(copy->movie()->duration(), 90.0);
    // 55 / 90 is about 0.611, compared within 0.001 as floats.
    QVERIFY(qAbs(copy->backgroundProgress()->progress() - 55.0f / 90.0f) < 0.001f);
    // The file knows no length: duration 0, an empty bar, and its detail line says "0 watched".
    QCOMPARE(local->movie()->duration(), 0.0);
    QCOMPARE(local->backgroundProgress()->progress(), 0.0f);
    QCOMPARE(local->infoView()->detail2Label()->text(), QStringLiteral("0 watched"));
}

void TestMovieListViewController::screenshots()
{
    makeRemote({QStringLiteral("Alien"), QStringLiteral("Big Buck Bunny"), QStringLiteral("Sintel")},
               QStringLiteral("0"), true, true);
    show();
    // Pictures of the plain list and then of the editing list.
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(list_->view(), QStringLiteral("MovieListViewController")));
    list_->setEditing(true, false);
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(list_->view(), QStringLiteral("MovieListViewController-editing")));
}

// Builds the application and runs each private slot in declaration order, with init and cleanup
// around each.
QTEST_MAIN(TestMovieListViewController)
#include "tst_MovieListViewController.moc"
