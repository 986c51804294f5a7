/*
 * Checks two rows that are not real movies: InfoMovie, a message row with an optional second line,
 * and DeleteMeMovie, a tutorial entry that teaches deleting. SyncedStoresFixture gives each case
 * its own synced stores for the QSDeleteMeDeleted flag, RecordingAlertPresenter captures the
 * alerts shown, and LogCapture gathers log output so cases can check for errors or specific
 * messages.
 */
#include "foundation/QSCloudDefaults.h"
#include "library/movies/DeleteMeMovie.h"
#include "library/movies/InfoMovie.h"
#include "support/LogCapture.h"
#include "support/RecordingAlertPresenter.h"
#include "support/SyncedStoresFixture.h"

#include <QTest>

class TestInfoMovie : public QObject
{
    Q_OBJECT
private slots:
    void informationRow();
    void detailsMakeTheSecondLine();
    void deletingTheTutorialThanksAndHidesItEverywhere();
    void playingTheTutorialOnlyExplains();
    void tutorialRowAnswers();
};

void TestInfoMovie::informationRow()
{
    SyncedStoresFixture fixture;
    LogCapture log;
    const auto info = std::make_shared<InfoMovie>();
    QCOMPARE(info->imageString(), QStringLiteral("724-info.png"));
    // setAlert swaps the info icon for the alert icon.
    info->setAlert();
    QCOMPARE(info->imageString(), QStringLiteral("alert.png"));
    info->setTitle(QStringLiteral("Helper is busy"));
    QCOMPARE(info->title(), QStringLiteral("Helper is busy"));
    QVERIFY(!info->params());
    QCOMPARE(info->status(), int(Movie::StatusNone));
    // The row has no params, no status and cannot be selected.
    QVERIFY(!info->canBeSelected());
    // No unwatched marker, although nothing was ever played.
    std::shared_ptr<Movie> asMovie = info;
    QVERIFY(asMovie->hasBeenWatched());
    // Tags are ignored on this row: setting them leaves the set empty without logging an error.
    asMovie->setTags({QStringLiteral("kids")});
    QVERIFY(asMovie->tags().isEmpty());
    QVERIFY(log.errors().isEmpty());
}

void TestInfoMovie::detailsMakeTheSecondLine()
{
    InfoMovie info;
    // Details start null, and detailsAreImportant follows whether details are non-empty, so
    // setting a null string turns it off again.
    QVERIFY(info.details().isNull());
    QVERIFY(!info.detailsAreImportant());
    info.setDetails(QStringLiteral("Tap to retry"));
    QCOMPARE(info.details(), QStringLiteral("Tap to retry"));
    QVERIFY(info.detailsAreImportant());
    info.setDetails(QString());
    QVERIFY(!info.detailsAreImportant());
}

void TestInfoMovie::deletingTheTutorialThanksAndHidesItEverywhere()
{
    SyncedStoresFixture fixture;
    RecordingAlertPresenter alerts;
    LogCapture log;
    // Checking the flag before the delete shows that deleteMovie, not the fixture, sets it.
    QVERIFY(!QSCloudDefaults::boolForKey(QStringLiteral("QSDeleteMeDeleted")));
    DeleteMeMovie tutorial;
    // One delete sets the synced flag, logs the deletion and shows exactly one thank-you alert
    // with a single Ok button.
    tutorial.deleteMovie();
    QVERIFY(QSCloudDefaults::boolForKey(QStringLiteral("QSDeleteMeDeleted")));
    QVERIFY(log.contains(QStringLiteral("delete DeleteMeMovie")));
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows.first().title, QStringLiteral("Thank you."));
    QCOMPARE(alerts.alertShows.first().message, QStringLiteral("You can delete any movie this way."));
    QCOMPARE(alerts.alertShows.first().buttonTitles, QStringList{"Ok"});
}

void TestInfoMovie::playingTheTutorialOnlyExplains()
{
    SyncedStoresFixture fixture;
    RecordingAlertPresenter alerts;
    const auto tutorial = std::make_shared<DeleteMeMovie>();
    // Playing only explains: one alert appears, and the flag stays unset, so playing never counts
    // as deleting.
    tutorial->play();
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows.first().title, QStringLiteral("Doh!"));
    QCOMPARE(alerts.alertShows.first().message,
             QStringLiteral("This isn't a real movie. It's just here to show you how to delete movies!"));
    QCOMPARE(alerts.alertShows.first().buttonTitles, QStringList{"Ok"});
    QVERIFY(!QSCloudDefaults::boolForKey(QStringLiteral("QSDeleteMeDeleted")));
}

void TestInfoMovie::tutorialRowAnswers()
{
    SyncedStoresFixture fixture;
    DeleteMeMovie tutorial;
    QCOMPARE(tutorial.title(), QStringLiteral("Delete Me!"));
    QCOMPARE(tutorial.details(), QStringLiteral("Tap on the edit button, or the info button to delete me"));
    QVERIFY(tutorial.detailsAreImportant());
    QCOMPARE(tutorial.imageString(), QStringLiteral("711-trash.png"));
    // Unlike InfoMovie, the tutorial row can be selected and offers only the delete action.
    QCOMPARE(tutorial.supportedActions(), QStringList{"QSMovieActionDelete"});
    QVERIFY(tutorial.canBeSelected());
    QVERIFY(!tutorial.params());
    QVERIFY(tutorial.hasBeenWatched());
}

QTEST_GUILESS_MAIN(TestInfoMovie)
#include "tst_InfoMovie.moc"
