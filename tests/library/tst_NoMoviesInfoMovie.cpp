/*
 * Tests NoMoviesInfoMovie, the row shown when a movie list has nothing in it, whose texts follow
 * the filter set on the shared MovieController. Playing the row calls back its delegate and may
 * show an alert. RecordingListScreen records which delegate method a play reaches and
 * RecordingAlertPresenter records alerts, so each byFilter row states the expected title, details,
 * delegate call and alert. init gives every test fresh synced stores; cleanup resets the
 * controller singleton, flushes pending events and only then drops the stores.
 */
#include "library/controller/MovieController.h"
#include "library/movies/NoMoviesInfoMovie.h"
#include "library/movies/NoMoviesInfoMovieDelegate.h"
#include "support/RecordingAlertPresenter.h"
#include "support/SyncedStoresFixture.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Each delegate method appends one word to calls, so a test can compare the exact sequence of
// calls, repeats included.
class RecordingListScreen final : public NoMoviesInfoMovieDelegate
{
public:
    QStringList calls;
    void switchToMainListInEditingMode() override { calls << QStringLiteral("edit"); }
    void browse() override { calls << QStringLiteral("browse"); }
};

} // namespace

class TestNoMoviesInfoMovie : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void byFilter_data();
    void byFilter();
    void withoutDelegateOnlyExplains();

private:
    std::unique_ptr<SyncedStoresFixture> stores_;
};

void TestNoMoviesInfoMovie::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
}

void TestNoMoviesInfoMovie::cleanup()
{
    // The controller is a shared instance, so the filter a test set is cleared here; processEvents
    // then delivers events posted during the test before the stores are destroyed.
    MovieController::resetForTesting();
    QCoreApplication::processEvents();
    stores_.reset();
}

void TestNoMoviesInfoMovie::byFilter_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("delegateCall");
    QTest::addColumn<QString>("alertMessage");
    // A null QString in the last column means no alert is expected; the all and recent filters
    // both lead to browsing.
    QTest::newRow("all") << int(MovieController::FilterAll) << "No movies yet"
                         << "Tap on the 'Add a movie' button to get started" << "browse" << QString();
    QTest::newRow("recent") << int(MovieController::FilterRecent) << "No movies yet"
                            << "Tap on the 'Add a movie' button to get started" << "browse" << QString();
    // The local and tag filters switch the list into editing mode and also show an explanatory
    // alert, titled Tag in both cases.
    QTest::newRow("local") << int(MovieController::FilterLocal)
                           << "You can copy movies to this device to watch when you are away from home"
                           << "tap to select movies to copy" << "edit"
                           << "Select movies to copy, then tap on the 'Copy' button at the top of the screen";
    QTest::newRow("tag") << int(MovieController::FilterTag) << "You can organise movies with multiple tags"
                         << "tap to select movies to tag" << "edit"
                         << "Select movies to tag, then tap on the 'Tag' button at the top of the screen";
}

void TestNoMoviesInfoMovie::byFilter()
{
    QFETCH(int, filter);
    QFETCH(QString, title);
    QFETCH(QString, details);
    QFETCH(QString, delegateCall);
    QFETCH(QString, alertMessage);
    RecordingAlertPresenter alerts;
    RecordingListScreen screen;
    // Set before the row is built, so the row sees this filter from the start.
    MovieController::sharedInstance().setMovieTypesToShow(filter);

    const auto row = std::make_shared<NoMoviesInfoMovie>();
    row->setDelegate(&screen);
    QCOMPARE(row->imageString(), QStringLiteral("alert.png"));
    QCOMPARE(row->title(), title);
    QCOMPARE(row->details(), details);
    QVERIFY(row->detailsAreImportant());
    QVERIFY(!row->canBeSelected());

    // Comparing the whole list also fails if play reaches the delegate twice or reaches both
    // methods.
    row->play();
    QCOMPARE(screen.calls, QStringList{delegateCall});
    // isNull rather than isEmpty picks out the rows without an alert, since their column holds
    // QString().
    if (alertMessage.isNull()) {
        QVERIFY(alerts.alertShows.isEmpty());
    } else {
        QCOMPARE(alerts.alertShows.size(), 1);
        QCOMPARE(alerts.alertShows.first().title, QStringLiteral("Tag"));
        QCOMPARE(alerts.alertShows.first().message, alertMessage);
        QCOMPARE(alerts.alertShows.first().buttonTitles, QStringList{"Ok"});
    }
}

void TestNoMoviesInfoMovie::withoutDelegateOnlyExplains()
{
    RecordingAlertPresenter alerts;
    MovieController::sharedInstance().setMovieTypesToShow(MovieController::FilterTag);
    NoMoviesInfoMovie row;
    // With no delegate set, playMovie still shows the alert for the tag filter.
    QVERIFY(!row.delegate());
    row.playMovie();
    QCOMPARE(alerts.alertShows.size(), 1);
}

QTEST_GUILESS_MAIN(TestNoMoviesInfoMovie)
#include "tst_NoMoviesInfoMovie.moc"
