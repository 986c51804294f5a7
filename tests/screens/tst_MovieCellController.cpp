/*
 * Tests MovieCellController and its MovieTableViewCell by showing a single row in a real
 * ClassyTable, backed by a TestMovie whose every answer the test sets. showRow builds a fresh
 * controller, hands it the movie and reloads the table, so each test reads back the cell that was
 * actually drawn. setPublicMode puts a Remote, fed a fake Bonjour TXT record, into the shared
 * CentralAccessFactory; the cell's accessory rule reads it from there. init creates a new data
 * root and table for every test, and cleanup tears them down in a fixed order.
 */
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSImageProgress.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/NetService.h"
#include "helperlink/Remote.h"
#include "library/movies/Movie.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Spinner.h"
#include "screens/DotView.h"
#include "screens/MovieCellContents.h"
#include "screens/MovieCellController.h"
#include "screens/MovieCellProgressView.h"
#include "screens/MovieTableViewCell.h"
#include "support/FakeNetService.h"
#include "support/TempDataRoot.h"

#include <QHostAddress>
#include <QTest>

namespace {
// A movie whose every answer the test sets.
class TestMovie final : public Movie
{
public:
    QString name = QStringLiteral("Big Buck Bunny");
    QString detailText = QStringLiteral("12 of 90 minutes");
    QString image = QStringLiteral("remoteMovie.png");
    QStringList actions{Movie::ActionPlay};
    bool watched = false;
    bool selectable = true;
    bool progressShown = false;
    // A negative value means a message without a bar: progressStripShowsMessageAndBar expects the
    // bar hidden for -1.
    float progressValue = -1;
    QString message;
    int deletions = 0;

    QString title() override { return name; }
    // As the helper's and the local movies do: the text says whether it matters.
    bool detailsMarkThemselves = false;

    QString details() override
    {
        // Sets the flag as a side effect of being asked, so the flag is already on by the time the
        // cell has read the text on its first showing.
        if (detailsMarkThemselves)
            setDetailsAreImportant(true);
        return detailText;
    }
    QString imageString() override { return image; }
    QStringList supportedActions() override { return actions; }
    bool hasBeenWatched() override { return watched; }
    bool canBeSelected() const override { return selectable; }
    bool showsProgress() override { return progressShown; }
    float progress() override { return progressValue; }
    QString progressMessage() override { return message; }
    void deleteMovie() override { ++deletions; }
};
} // namespace

class TestMovieCellController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void accessoryFollowsPublicModeAndActions_data();
    void accessoryFollowsPublicModeAndActions();
    void dotShowsUntilWatched_data();
    void dotShowsUntilWatched();
    void detailsThatMarkThemselvesShowAtOnce();
    void boxEnabledOnlyForSelectableMovies();
    void progressStripShowsMessageAndBar();
    void activityImageShowsASpinnerUntilReplaced();
    void infoChangesRedrawTheCell();
    void boxAndSelectionFollowEachOther();
    void deletingTheRowDeletesTheMovie();
    void stripRightOfTheContentOpensActionsOnRelease();

private:
    void setPublicMode(const QString &mode, bool authorised);
    MovieTableViewCell *showRow(const std::shared_ptr<TestMovie> &movie);

    TempDataRoot *root_ = nullptr;
    std::unique_ptr<BonjourService> service_;
    ClassyTable *table_ = nullptr;
    std::shared_ptr<MovieCellController> row_;
};

void TestMovieCellController::initTestCase()
{
    // With animations off, visibility and geometry are final straight away, so the checks need no
    // waiting.
    Animations::setEnabled(false);
}

void TestMovieCellController::init()
{
    root_ = new TempDataRoot;
    // The table is 375 by 400 with 55-pixel rows, so the one row sits fully on screen and has room
    // on the right for the accessory strip.
    table_ = new ClassyTable(QRect(0, 0, 375, 400), TableView::Style::Plain);
    table_->setRowHeight(55);
    table_->show();
}

void TestMovieCellController::cleanup()
{
    // The controller goes before the table that shows it.
    row_.reset();
    delete table_;
    // The factory's remote holds a raw pointer to service_, so the factory is reset before
    // service_ is destroyed.
    CentralAccessFactory::resetForTesting();
    service_.reset();
    delete root_;
}

void TestMovieCellController::setPublicMode(const QString &mode, bool authorised)
{
    auto remote = std::make_shared<Remote>();
    QVariantMap txt;
    // A null mode leaves the key out altogether, which the data table expects as state 0; "0" and
    // "1" go in as UTF-8 bytes.
    if (!mode.isNull())
        txt.insert(QStringLiteral("publicMode"), mode.toUtf8());
    service_ = std::make_unique<BonjourService>(std::make_shared<FakeNetService>(txt));
    remote->setService(service_.get());
    // Per the data rows, mode "1" gives state 2 when not authorised and 3 when authorised; mode
    // "0" gives 1.
    remote->updatePublicModeState(authorised);
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
}

MovieTableViewCell *TestMovieCellController::showRow(const std::shared_ptr<TestMovie> &movie)
{
    // Each call replaces row_, dropping any earlier controller, so tests that call this twice get
    // a cell for the latest movie only.
    row_ = MovieCellController::create();
    row_->setAccessoryType(TableViewCell::AccessoryType::DetailDisclosureButton);
    row_->setMovie(movie);
    table_->clearContents();
    table_->addSection(QStringLiteral("Movies"));
    table_->addRow(row_);
    table_->reloadData();
    // Lets pending show and layout events run, so the cell that comes back is laid out.
    QCoreApplication::processEvents();
    // Null if the row's cell is not a MovieTableViewCell; callers dereference it or QVERIFY it.
    return qobject_cast<MovieTableViewCell *>(table_->cellForRowAtIndexPath(IndexPath(0, 0)));
}

void TestMovieCellController::accessoryFollowsPublicModeAndActions_data()
{
    QTest::addColumn<QString>("publicMode"); // null: the helper does not say (state 0)
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<bool>("actions");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("detailButton");
    // Undetermined mode still shows the button when the movie has actions.
    QTest::newRow("undetermined, actions") << QString() << true << true << 0 << true;
    QTest::newRow("private, actions") << "0" << true << true << 1 << true;
    QTest::newRow("private, none") << "0" << true << false << 1 << false;
    // Public and not authorised hides the button even though the movie has actions.
    QTest::newRow("public, not let in") << "1" << false << true << 2 << false;
    QTest::newRow("public, let in") << "1" << true << true << 3 << true;
    QTest::newRow("public, let in, none") << "1" << true << false << 3 << false;
    // The cell's own rule decides, whatever the row was made with.
    QTest::newRow("row made without the button") << "0" << true << true << 1 << true;
    QTest::newRow("row made without the button, public, not let in") << "1" << false << true << 2 << false;
}

void TestMovieCellController::accessoryFollowsPublicModeAndActions()
{
    QFETCH(QString, publicMode);
    QFETCH(bool, authorised);
    QFETCH(bool, actions);
    QFETCH(int, state);
    QFETCH(bool, detailButton);
    setPublicMode(publicMode, authorised);
    QCOMPARE(CentralAccessFactory::sharedFactory().currentRemote()->publicModeState(), state);
    auto movie = std::make_shared<TestMovie>();
    if (!actions)
        movie->actions.clear();
    row_ = MovieCellController::create();
    MovieTableViewCell *cell = showRow(movie);
    // Matches both rows whose tags begin this way.
    if (QByteArray(QTest::currentDataTag()).startsWith("row made without the button")) {
        row_->setAccessoryType(TableViewCell::AccessoryType::None);
        // Reloading may hand back a different cell, so it is fetched again.
        table_->reloadData();
        cell = qobject_cast<MovieTableViewCell *>(table_->cellForRowAtIndexPath(IndexPath(0, 0)));
    }
    QVERIFY(cell);
    // The expected value comes only from the detailButton column, never from what the row was made
    // with.
    QCOMPARE(cell->accessoryType(), detailButton ? TableViewCell::AccessoryType::DetailDisclosureButton
                                                 : TableViewCell::AccessoryType::None);
}

void TestMovieCellController::dotShowsUntilWatched_data()
{
    QTest::addColumn<bool>("watched");
    QTest::addColumn<bool>("dot");
    QTest::addColumn<int>("textInset");
    // An unwatched title shifts its text right by DotInset to make room for the dot; a watched one
    // has no inset.
    QTest::newRow("unwatched") << false << true << DotView::DotInset;
    QTest::newRow("watched") << true << false << 0;
}

void TestMovieCellController::dotShowsUntilWatched()
{
    QFETCH(bool, watched);
    QFETCH(bool, dot);
    QFETCH(int, textInset);
    auto movie = std::make_shared<TestMovie>();
    movie->watched = watched;
    MovieTableViewCell *cell = showRow(movie);
    DotView *title = cell->infoView()->textLabel();
    QCOMPARE(title->text(), QStringLiteral("Big Buck Bunny"));
    QCOMPARE(title->showsBlueDot(), dot);
    QCOMPARE(title->dotView()->isVisible(), dot);
    QCOMPARE(title->edgeInsets().left(), textInset);
    // The details show only when the movie says they matter.
    QCOMPARE(cell->infoView()->detail2Label()->text(), QString());
    movie->setDetailsAreImportant(true);
    // The cell re-reads the movie only when told to; the flag alone changes nothing on screen.
    cell->updateWithMovieDetails();
    QCOMPARE(cell->infoView()->detail2Label()->text(), QStringLiteral("12 of 90 minutes"));
}

// A movie that finds out whether its details matter as it makes them shows them on its first
// showing, not only once the row is updated.
void TestMovieCellController::detailsThatMarkThemselvesShowAtOnce()
{
    auto movie = std::make_shared<TestMovie>();
    movie->detailsMarkThemselves = true;
    movie->detailText = QStringLiteral("Ready to play. Tap to begin.");
    MovieTableViewCell *cell = showRow(movie);
    QCOMPARE(cell->infoView()->detail2Label()->text(), QStringLiteral("Ready to play. Tap to begin."));
}

void TestMovieCellController::boxEnabledOnlyForSelectableMovies()
{
    auto movie = std::make_shared<TestMovie>();
    movie->selectable = false;
    showRow(movie);
    QVERIFY(!row_->checkbox()->isEnabled());
    auto other = std::make_shared<TestMovie>();
    // A fresh, selectable movie enables the box again, so the enabled state follows each movie
    // shown.
    showRow(other);
    QVERIFY(row_->checkbox()->isEnabled());
}

void TestMovieCellController::progressStripShowsMessageAndBar()
{
    auto movie = std::make_shared<TestMovie>();
    MovieTableViewCell *cell = showRow(movie);
    MovieCellProgressView *strip = cell->infoView()->progressView();
    QVERIFY(strip->isHidden());
    // A hidden strip reports zero height, so it takes no room in the cell.
    QCOMPARE(strip->intrinsicContentSize().height(), 0);
    movie->progressShown = true;
    movie->message = QStringLiteral("Copying 40%");
    movie->progressValue = 0.4f;
    cell->updateWithMovieDetails();
    QVERIFY(!strip->isHidden());
    QCOMPARE(strip->label()->text(), QStringLiteral("Copying 40%"));
    QVERIFY(!strip->progressView()->isHidden());
    // An exact float compare: 0.4f is passed through unchanged.
    QCOMPARE(strip->progressView()->progress(), 0.4f);
    QVERIFY(strip->intrinsicContentSize().height() > 0);
    // The strip stays up for the message while the bar hides.
    movie->progressValue = -1; // a message without a bar
    cell->updateWithMovieDetails();
    QVERIFY(!strip->isHidden());
    QVERIFY(strip->progressView()->isHidden());
    movie->progressShown = false;
    cell->updateWithMovieDetails();
    QVERIFY(strip->isHidden());
    // Hiding the strip also clears its label.
    QCOMPARE(strip->label()->text(), QString());
}

void TestMovieCellController::activityImageShowsASpinnerUntilReplaced()
{
    auto movie = std::make_shared<TestMovie>();
    // The activity image puts a spinner inside the image view instead of a picture.
    movie->image = Movie::ActivityImage;
    MovieTableViewCell *cell = showRow(movie);
    Spinner *spinner = cell->activity();
    QCOMPARE(spinner->parentWidget(), cell->infoView()->imageView());
    QVERIFY(spinner->isVisible());
    QVERIFY(spinner->isAnimating());
    movie->image = QStringLiteral("remoteMovie.png");
    cell->updateWithMovieDetails();
    QVERIFY(!spinner->isVisible());
    QVERIFY(!spinner->isAnimating());
}

void TestMovieCellController::infoChangesRedrawTheCell()
{
    auto movie = std::make_shared<TestMovie>();
    MovieTableViewCell *cell = showRow(movie);
    movie->name = QStringLiteral("Sintel");
    // The movie pointer is the notification's object; the cell redraws only for its own movie.
    NotificationCenter::defaultCenter().post(MovieTableViewCell::InfoChangedNotification, movie.get());
    QCOMPARE(cell->infoView()->textLabel()->text(), QStringLiteral("Sintel"));
    // Another movie's news leaves the cell alone.
    auto stranger = std::make_shared<TestMovie>();
    // The name changes, but the news is posted for another movie, so the label keeps "Sintel".
    movie->name = QStringLiteral("Tears of Steel");
    NotificationCenter::defaultCenter().post(MovieTableViewCell::InfoChangedNotification, stranger.get());
    QCOMPARE(cell->infoView()->textLabel()->text(), QStringLiteral("Sintel"));
    // A cell that lets its movie go stops listening.
    cell->setMovie(nullptr);
    NotificationCenter::defaultCenter().post(MovieTableViewCell::InfoChangedNotification, movie.get());
    QCOMPARE(cell->infoView()->textLabel()->text(), QStringLiteral("Sintel"));
}

void TestMovieCellController::boxAndSelectionFollowEachOther()
{
    auto movie = std::make_shared<TestMovie>();
    showRow(movie);
    QCOMPARE(row_->title(), QStringLiteral("Big Buck Bunny"));
    // Calls the TableView version explicitly; editing mode makes the box clickable.
    table_->TableView::setEditing(true, false);
    QCoreApplication::processEvents();
    // The user ticks the box: the movie is selected.
    QTest::mouseClick(row_->checkbox().get(), Qt::LeftButton);
    QVERIFY(movie->selected());
    QVERIFY(row_->selected());
    // Selected elsewhere (select all): the box follows.
    movie->setSelected(false);
    QVERIFY(!row_->checkbox()->isSelected());
    movie->setSelected(true);
    QVERIFY(row_->checkbox()->isSelected());
    QVERIFY(row_->selected());
}

void TestMovieCellController::deletingTheRowDeletesTheMovie()
{
    auto movie = std::make_shared<TestMovie>();
    showRow(movie);
    // Deleting the row calls deleteMovie on its movie exactly once.
    row_->wasDeleted();
    QCOMPARE(movie->deletions, 1);
}

void TestMovieCellController::stripRightOfTheContentOpensActionsOnRelease()
{
    auto movie = std::make_shared<TestMovie>();
    MovieTableViewCell *cell = showRow(movie);
    int opened = 0;
    int played = 0;
    row_->setAccessoryButtonBlock([&opened] { ++opened; });
    row_->setTapBlock([&played] { ++played; });
    // Two pixels right of the content view, inside the accessory strip but outside the content.
    const int stripX = cell->contentView()->geometry().right() + 2;
    QVERIFY(stripX < cell->width());
    // y = 4 lies above the detail button yet within the strip, so this tests the strip and not the
    // button.
    const QPoint strip(stripX, 4); // above the detail button, still in the strip
    QTest::mousePress(cell, Qt::LeftButton, {}, strip);
    // The actions open on release, not on press.
    QCOMPARE(opened, 0); // nothing on the press
    QTest::mouseRelease(cell, Qt::LeftButton, {}, strip);
    QCOMPARE(opened, 1);
    // Let go outside the strip: nothing.
    QTest::mousePress(cell, Qt::LeftButton, {}, strip);
    // Released over the content: neither the actions nor the tap fire, as played is still 0 until
    // the click below.
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(opened, 1);
    // A click on the content plays.
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(40, 20));
    // A full click on the content runs the tap block and leaves the accessory count at 1.
    QCOMPARE(played, 1);
    QCOMPARE(opened, 1);
}

QTEST_MAIN(TestMovieCellController)
#include "tst_MovieCellController.moc"
