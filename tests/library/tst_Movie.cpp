/*
 * Tests what every movie inherits from the base class, using TestMovie, a subclass whose params,
 * path and URL each test sets. Saved places and watched flags are kept in synced defaults under
 * keys built from the server id, or from a hash when the id is empty. Each test therefore makes
 * its own SyncedStoresFixture, and PositionKey is the place key for srv1. The tests cover length
 * and detail texts, reading, refusing and clamping saved places, ids and keys, playback timing and
 * analytics, and choosing a player. They also cover rename checks, the selection notification and
 * the base class's logged defaults. Recording screens, alerts and analytics collect what the movie
 * shows or reports.
 */
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/Params.h"
#include "library/movies/Movie.h"
#include "platform/NotificationCenter.h"
#include "support/LogCapture.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingAnalyticsReporter.h"
#include "support/RecordingMovieScreens.h"
#include "support/SyncedStoresFixture.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {

// A movie of no particular kind: params, path and URL as the test sets them.
class TestMovie final : public Movie
{
public:
    // Returned by params(). withServerId builds it, and lengthAndQuality changes it afterwards.
    std::shared_ptr<Params> movieParams;
    // Returned by pathForMovieId, so with an empty server id it is what gets hashed into the
    // movie's id.
    QString path;

    QString title() override { return QStringLiteral("Test Movie"); }
    std::shared_ptr<Params> params() override { return movieParams; }
    int status() override { return StatusReady; }

    // A duration of 0 leaves movieinfo out and gives a movie of unknown length. Any other value is
    // stored as movieinfo's duration.
    static std::shared_ptr<TestMovie> withServerId(const QString &serverId, double duration = 0)
    {
        auto movie = std::make_shared<TestMovie>();
        QVariantMap dictionary{{QStringLiteral("serverid"), serverId}};
        if (duration != 0)
            dictionary.insert(QStringLiteral("movieinfo"), QVariantMap{{QStringLiteral("duration"), duration}});
        movie->movieParams = Params::paramsWithDictionary(dictionary);
        return movie;
    }

protected:
    QString pathForMovieId() const override { return path; }
};

// The prefix QS-moviepos- followed by the id srv1, the same form the ids test checks for other
// ids.
const QString PositionKey = QStringLiteral("QS-moviepos-srv1");

// Counts the notifications named name that are posted while action runs.
int countPosts(const QString &name, const std::function<void()> &action)
{
    int count = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, name, [&count](const Notification &) { ++count; });
    action();
    return count;
}

} // namespace

class TestMovieBase : public QObject
{
    Q_OBJECT
private slots:
    void lengthTexts_data();
    void lengthTexts();
    void details_data();
    void details();
    void savedPosition_data();
    void savedPosition();
    void ignoreSavedPosition();
    void placeAtTheEndStartsOver_data();
    void placeAtTheEndStartsOver();
    void savePosition_data();
    void savePosition();
    void watched();
    void ids_data();
    void ids();
    void playbackEnded_data();
    void playbackEnded();
    void startTimeKeptUntilNextPlay();
    void playerChoice_data();
    void playerChoice();
    void renameValidation();
    void selectionPosts();
    void baseAnswersAreLogged();
    void lengthAndQuality();
    void actionsDrawer();
};

void TestMovieBase::lengthTexts_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "0 seconds";
    QTest::newRow("59") << 59.0 << "59 seconds";
    // Under a minute the seconds are cut down, so 59.9 gives 59. From a minute on they are rounded
    // to whole minutes: 89 s is 1.48 and gives 1, 100 s is 1.67 and gives 2.
    QTest::newRow("59.9") << 59.9 << "59 seconds";
    QTest::newRow("60") << 60.0 << "1 minute";
    QTest::newRow("89") << 89.0 << "1 minute";
    QTest::newRow("100") << 100.0 << "2 minutes";
    QTest::newRow("5400") << 5400.0 << "90 minutes";
}

void TestMovieBase::lengthTexts()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(Movie::lengthMinutesStringFromSecs(seconds), text);
}

void TestMovieBase::details_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("details");
    QTest::newRow("unplayed") << QVariant() << 600.0 << "10 minutes";
    QTest::newRow("unplayed, no length") << QVariant() << 0.0 << QString();
    // A stored 10 s does not count as watched, so only the length shows. 70 s shows as 1 of 90
    // minutes. With no length, 130 s shows as 2 watched.
    QTest::newRow("10 s is not watched") << QVariant(10.0) << 600.0 << "10 minutes";
    QTest::newRow("70 s of 90 min") << QVariant(70.0) << 5400.0 << "1 / 90 minutes watched";
    QTest::newRow("watched, no length") << QVariant(130.0) << 0.0 << "2 watched";
}

void TestMovieBase::details()
{
    QFETCH(QVariant, stored);
    QFETCH(double, duration);
    QFETCH(QString, details);
    SyncedStoresFixture stores;
    if (stored.isValid())
        QSCloudDefaults::setDouble(stored.toDouble(), PositionKey);
    const auto movie = TestMovie::withServerId(QStringLiteral("srv1"), duration);
    QCOMPARE(movie->details(), details);
    // Where the row expects a null string, details() must also return null, not just an empty
    // string.
    QCOMPARE(movie->details().isNull(), details.isNull());
    // Details count as important exactly when they are not empty.
    QCOMPARE(movie->detailsAreImportant(), !details.isEmpty());
}

void TestMovieBase::savedPosition_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("position");
    // Anything that is not a positive number (absent, 0, negative or text) reads as the 1 s start.
    QTest::newRow("absent starts at 1 s") << QVariant() << 1.0;
    QTest::newRow("stored 0 starts at 1 s") << QVariant(0.0) << 1.0;
    QTest::newRow("stored") << QVariant(321.5) << 321.5;
    QTest::newRow("stored negative") << QVariant(-40.0) << 1.0;
    QTest::newRow("stored text") << QVariant(QStringLiteral("abc")) << 1.0;
}

void TestMovieBase::savedPosition()
{
    QFETCH(QVariant, stored);
    QFETCH(double, position);
    SyncedStoresFixture stores;
    if (stored.isValid())
        QSCloudDefaults::setObject(stored, PositionKey);
    QCOMPARE(TestMovie::withServerId(QStringLiteral("srv1"))->savedPosition(), position);
}

void TestMovieBase::ignoreSavedPosition()
{
    SyncedStoresFixture stores;
    QSCloudDefaults::setDouble(500, PositionKey);
    // The device-local ignore flag wins over the synced place: 1 s while it is set, the stored 500
    // once it is cleared.
    NSUserDefaultsQS::setBool(true, Movie::IgnoreSavedPositionKey);
    QCOMPARE(TestMovie::withServerId(QStringLiteral("srv1"))->savedPosition(), 1.0);
    NSUserDefaultsQS::setBool(false, Movie::IgnoreSavedPositionKey);
    QCOMPARE(TestMovie::withServerId(QStringLiteral("srv1"))->savedPosition(), 500.0);
}

void TestMovieBase::placeAtTheEndStartsOver_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("position");
    QTest::addColumn<QString>("details");
    // Two helpers may number their jobs alike: a place saved for a longer movie of the same id.
    QTest::newRow("past the end") << 121.0 << 90.0 << 1.0 << "1 minute";
    QTest::newRow("at the end") << 90.0 << 90.0 << 1.0 << "1 minute";
    // 5380 s is 20 s before the end of 5400, inside the last 30 s, so playback starts over and the
    // row shows only the length.
    QTest::newRow("in the last 30 s") << 5380.0 << 5400.0 << 1.0 << "90 minutes";
    // Exactly 30 s before the end is resumed. Watched minutes are cut down here: 5370 s is 89.5
    // minutes and shows as 89.
    QTest::newRow("30 s before the end") << 5370.0 << 5400.0 << 5370.0 << "89 / 90 minutes watched";
    // With no known length there is no end to compare with, so 121 s is resumed.
    QTest::newRow("length not known") << 121.0 << 0.0 << 121.0 << "2 watched";
}

// A place at the end of the movie, past it or in its last 30 s is not resumed, and the row says
// the length rather than more minutes watched than the movie has; the place stays stored under the
// same key, and the movie still counts as watched.
void TestMovieBase::placeAtTheEndStartsOver()
{
    QFETCH(double, stored);
    QFETCH(double, duration);
    QFETCH(double, position);
    QFETCH(QString, details);
    SyncedStoresFixture stores;
    QSCloudDefaults::setDouble(stored, PositionKey);
    const auto movie = TestMovie::withServerId(QStringLiteral("srv1"), duration);
    QCOMPARE(movie->details(), details);
    QCOMPARE(movie->savedPosition(), position);
    // Stays at most 1 even when the stored place, 121 s, is past a 90 s length.
    QVERIFY2(movie->percentageWatched() <= 1.0f, qPrintable(QString::number(movie->percentageWatched())));
    QVERIFY(movie->hasBeenWatched());
    QCOMPARE(movie->savedPositionKey(), PositionKey);
    // Reading the place never rewrites it: the stored value is exactly what was set.
    QCOMPARE(QSCloudDefaults::doubleForKey(PositionKey), stored);
}

void TestMovieBase::savePosition_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("length");    // as the player gives it
    QTest::addColumn<double>("ownLength"); // the movie's own, from its params (0: none)
    QTest::addColumn<double>("stored");    // 42 is what was there before
    const double inf = std::numeric_limits<double>::infinity();
    // A place 29 s before a 600 s end, or past it, stores 0. A place 31 s before the end stores
    // the place itself.
    QTest::newRow("29 s before the end") << 571.0 << 600.0 << 0.0 << 0.0;
    QTest::newRow("31 s before the end") << 569.0 << 600.0 << 0.0 << 569.0;
    QTest::newRow("past the end") << 700.0 << 600.0 << 0.0 << 0.0;
    // A length of 0 means unknown, so any finite, non-negative place is kept.
    QTest::newRow("unknown length") << 1234.0 << 0.0 << 0.0 << 1234.0;
    QTest::newRow("start") << 0.0 << 600.0 << 0.0 << 0.0;
    // NaN, negative and infinite places leave the earlier 42 untouched. An infinite place is
    // refused even when the length is unknown.
    QTest::newRow("NaN refused") << std::nan("") << 600.0 << 0.0 << 42.0;
    QTest::newRow("negative refused") << -5.0 << 600.0 << 0.0 << 42.0;
    QTest::newRow("infinite refused") << inf << 0.0 << 0.0 << 42.0;
    QTest::newRow("minus infinite refused") << -inf << 600.0 << 0.0 << 42.0;
    // A stream still being converted reads only as long as what is made so far.
    QTest::newRow("growing stream of a long movie") << 120.0 << 130.0 << 3600.0 << 120.0;
    // These rows fit a check against the longer of the player's length and the movie's own. 3590
    // is within 30 s of 3600 and stores 0. 100 is far from a 600 s end and is kept, although it
    // lies past the movie's own 60.
    QTest::newRow("near the movie's own end") << 3590.0 << 3600.0 << 3600.0 << 0.0;
    QTest::newRow("player knows more than the movie") << 100.0 << 600.0 << 60.0 << 100.0;
}

void TestMovieBase::savePosition()
{
    QFETCH(double, position);
    QFETCH(double, length);
    QFETCH(double, ownLength);
    QFETCH(double, stored);
    SyncedStoresFixture stores;
    // Set in advance so that a refused save shows up as 42 still being there.
    QSCloudDefaults::setDouble(42, PositionKey);
    TestMovie::withServerId(QStringLiteral("srv1"), ownLength)->savePosition(position, length);
    const QVariant value = QSCloudDefaults::objectForKey(PositionKey);
    QCOMPARE(value.toDouble(), stored);
}

void TestMovieBase::watched()
{
    SyncedStoresFixture stores;
    const auto movie = TestMovie::withServerId(QStringLiteral("srv1"));
    QVERIFY(!movie->hasBeenWatched());
    // What counts is the stored value, not the place read back: 0.05 s is not watched, 0.2 s is.
    QSCloudDefaults::setDouble(0.05, PositionKey);
    QVERIFY(!movie->hasBeenWatched()); // the stored value counts, not the 1.0 read for it
    QSCloudDefaults::setDouble(0.2, PositionKey);
    QVERIFY(movie->hasBeenWatched());

    const auto other = TestMovie::withServerId(QStringLiteral("srv2"));
    // Starting playback marks the movie watched at once, storing true under QS-watched- followed
    // by the id.
    other->playbackStarted();
    QVERIFY(other->hasBeenWatched());
    QCOMPARE(QSCloudDefaults::boolForKey(QStringLiteral("QS-watched-srv2")), true);
    // A second movie with the same server id (a local copy) shares it.
    QVERIFY(TestMovie::withServerId(QStringLiteral("srv2"))->hasBeenWatched());
}

void TestMovieBase::ids_data()
{
    QTest::addColumn<QString>("serverId");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("id");
    // The id is the server id when it is not empty. Otherwise it is the md5 hex of the path, then
    // of the URL as written. With neither, it is a null string.
    QTest::newRow("server id wins") << "srv9" << "/docs/a.mp4" << "http://h/a" << "srv9";
    // md5("/docs/a.mp4"), md5("http://h/a b")
    QTest::newRow("empty server id: the path")
        << "" << "/docs/a.mp4" << "http://h/a" << QString(Movie::md5Hex(QStringLiteral("/docs/a.mp4")));
    QTest::newRow("url") << "" << QString() << "http://h/a%20b" << QString(Movie::md5Hex(QStringLiteral("http://h/a%20b")));
    QTest::newRow("nothing") << "" << QString() << QString() << QString();
}

void TestMovieBase::ids()
{
    QFETCH(QString, serverId);
    QFETCH(QString, path);
    QFETCH(QString, url);
    QFETCH(QString, id);
    SyncedStoresFixture stores;
    const auto movie = TestMovie::withServerId(serverId);
    movie->path = path;
    // A null url in the row means no URL is set at all.
    if (!url.isNull())
        movie->setMovieURL(QUrl(url));
    QCOMPARE(movie->serverIdOrHash(), id);
    QCOMPARE(movie->serverIdOrHash().isNull(), id.isNull());
    // Without an id the position key is null, and the place reads as the 1 s default.
    if (id.isNull()) {
        QVERIFY(movie->savedPositionKey().isNull());
        movie->savePosition(100, 0); // nowhere to store: ignored
        QCOMPARE(movie->savedPosition(), 1.0);
        return;
    }
    QCOMPARE(movie->savedPositionKey(), QStringLiteral("QS-moviepos-") + id);
    QCOMPARE(movie->watchedKey(), QStringLiteral("QS-watched-") + id);
    // A length of 0 is unknown, so the place of 100 is stored as it is.
    movie->savePosition(100, 0);
    QCOMPARE(QSCloudDefaults::doubleForKey(QStringLiteral("QS-moviepos-") + id), 100.0);
}

void TestMovieBase::playbackEnded_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<int>("successPosts");
    // Buckets include their lower bound: 2000 ms goes in 2-30 and 300000 ms in 5-15m. The success
    // post needs more than 300 s, so 300000 ms posts none and 300500 ms posts one.
    QTest::newRow("1.9 s") << qint64(1900) << "0-2" << 0;
    QTest::newRow("2 s") << qint64(2000) << "2-30" << 0;
    QTest::newRow("30 s") << qint64(30000) << "30-5m" << 0;
    QTest::newRow("300 s") << qint64(300000) << "5-15m" << 0;
    QTest::newRow("300.5 s") << qint64(300500) << "5-15m" << 1;
    QTest::newRow("15 min") << qint64(900000) << "15m-30m" << 1;
    QTest::newRow("30 min") << qint64(1800000) << "30m-60m" << 1;
    QTest::newRow("1 h") << qint64(3600000) << "60m+" << 1;
}

void TestMovieBase::playbackEnded()
{
    QFETCH(qint64, ms);
    QFETCH(QString, bucket);
    QFETCH(int, successPosts);
    SyncedStoresFixture stores;
    RecordingAnalyticsReporter analytics;
    const auto movie = TestMovie::withServerId(QStringLiteral("srv1"));
    QCOMPARE(movie->timePlaying(), 0.0);
    // play clears any start time and playbackStarted sets a new one. The fixture's clock then
    // moves ms forward, and timePlaying reports it in seconds.
    movie->play();
    movie->playbackStarted();
    stores.clock.advance(ms);
    QCOMPARE(movie->timePlaying(), double(ms) / 1000.0);
    const int posts = countPosts(Movie::SuccessfulMovieNotification, [&] { movie->playbackEnded(); });
    QCOMPARE(posts, successPosts);
    // Every ended playback reports exactly one movieEnded event, whose only parameter is the
    // bucket.
    QCOMPARE(analytics.events.size(), 1);
    QCOMPARE(analytics.events.first().name, QStringLiteral("movieEnded"));
    QCOMPARE(analytics.events.first().parameters, (QVariantMap{{QStringLiteral("playing"), bucket}}));
}

void TestMovieBase::startTimeKeptUntilNextPlay()
{
    SyncedStoresFixture stores;
    const auto movie = TestMovie::withServerId(QStringLiteral("srv1"));
    movie->playbackStarted();
    stores.clock.advance(10000);
    movie->playbackStarted(); // after a pause: the first start stays
    stores.clock.advance(5000);
    // Measured from the first start: 10000 plus 5000 ms.
    QCOMPARE(movie->timePlaying(), 15.0);
    movie->play(); // the base's playMovie only logs; the start time is cleared
    QCOMPARE(movie->timePlaying(), 0.0);
}

void TestMovieBase::playerChoice_data()
{
    QTest::addColumn<bool>("playWithVLC");
    QTest::addColumn<bool>("vlcShown");
    QTest::addColumn<bool>("platformShown");
    QTest::addColumn<int>("shows");
    QTest::addColumn<int>("player"); // of the show made
    // A player is shown unless the one asked for is already visible. The other player being
    // visible does not stop it, as in the last row.
    QTest::newRow("platform") << false << false << false << 1 << int(MovieScreens::Player::Platform);
    QTest::newRow("vlc once") << true << false << false << 1 << int(MovieScreens::Player::Vlc);
    QTest::newRow("platform already shown") << false << false << true << 0 << 0;
    QTest::newRow("vlc already shown") << true << true << false << 0 << 0;
    QTest::newRow("other player shown") << true << false << true << 1 << int(MovieScreens::Player::Vlc);
}

void TestMovieBase::playerChoice()
{
    QFETCH(bool, playWithVLC);
    QFETCH(bool, vlcShown);
    QFETCH(bool, platformShown);
    QFETCH(int, shows);
    QFETCH(int, player);
    SyncedStoresFixture stores;
    LogCapture log;
    RecordingMovieScreens screens;
    if (vlcShown)
        screens.shownPlayers.append(MovieScreens::Player::Vlc);
    if (platformShown)
        screens.shownPlayers.append(MovieScreens::Player::Platform);
    const auto movie = TestMovie::withServerId(QStringLiteral("srv1"));
    // Only needs to be set. The show is recorded by the screens and nothing is fetched.
    movie->setMovieURL(QUrl(QStringLiteral("http://127.0.0.1:9/a/stream.m3u8")));
    movie->setPlayWithVLC(playWithVLC);
    movie->configureAndPushMovieViewController();
    QCOMPARE(screens.playerShows.size(), shows);
    QVERIFY(!movie->playWithVLC()); // a one-shot request, used up
    if (shows) {
        QCOMPARE(int(screens.playerShows.first().player), player);
        QCOMPARE(screens.playerShows.first().movie.get(), movie.get());
    } else {
        QVERIFY(log.contains(QStringLiteral("is visible already - ignoring reallyPlay")));
    }
}

void TestMovieBase::renameValidation()
{
    SyncedStoresFixture stores;
    RecordingAlertPresenter alerts;
    RecordingMovieScreens screens;
    const auto movie = TestMovie::withServerId(QStringLiteral("srv1"));
    // "abc" passes with no alert. "ab" fails and shows a single Doh! alert with one Ok button.
    QVERIFY(movie->validateRename(QStringLiteral("abc")));
    QVERIFY(alerts.alertShows.isEmpty());
    QVERIFY(!movie->validateRename(QStringLiteral("ab")));
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows.first().title, QStringLiteral("Doh!"));
    QCOMPARE(alerts.alertShows.first().message, QStringLiteral("Please provide a longer name"));
    QCOMPARE(alerts.alertShows.first().buttonTitles, QStringList{QStringLiteral("Ok")});

    // Prompts with the current title as both message and prefilled text.
    movie->rename();
    QCOMPARE(screens.textPrompts.size(), 1);
    const auto &prompt = screens.textPrompts.first();
    QCOMPARE(prompt.title, QStringLiteral("Rename"));
    QCOMPARE(prompt.message, QStringLiteral("Test Movie"));
    QCOMPARE(prompt.text, QStringLiteral("Test Movie"));
    QCOMPARE(prompt.cancelTitle, QStringLiteral("Cancel"));
    QCOMPARE(prompt.acceptTitle, QStringLiteral("Rename"));
    // Accepting "x" runs the same length check, so a second alert appears.
    alerts.tapAlertButton(QStringLiteral("Ok"));
    prompt.accepted(QStringLiteral("x"));
    QCOMPARE(alerts.alertShows.size(), 2);
}

void TestMovieBase::selectionPosts()
{
    SyncedStoresFixture stores;
    const auto movie = TestMovie::withServerId(QStringLiteral("srv1"));
    QObject *sender = nullptr;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, Movie::SelectionChangedNotification,
                                                    [&sender](const Notification &n) { sender = n.object.data(); });
    movie->setSelected(true);
    QVERIFY(movie->selected());
    // The notification's object is the movie whose selection changed.
    QCOMPARE(sender, static_cast<QObject *>(movie.get()));
}

void TestMovieBase::baseAnswersAreLogged()
{
    SyncedStoresFixture stores;
    LogCapture log;
    Movie movie;
    // The base class answers with placeholders, and some of them also log an error.
    QCOMPARE(movie.title(), QStringLiteral("not implemented"));
    QCOMPARE(movie.imageString(), QStringLiteral("movie.png"));
    QCOMPARE(movie.status(), 0);
    QVERIFY(!movie.params());
    QCOMPARE(movie.serverIdOrHash(), QString());
    QVERIFY(movie.supportedActions().isEmpty());
    QVERIFY(movie.canBeSelected());
    movie.configureAndPushMovieViewController(); // no screens installed: logged, nothing else
    const QStringList errors = log.errors();
    // Title, status and params each log an error that names the member called.
    QVERIFY(errors.contains(QStringLiteral("calling movie superclass - title")));
    QVERIFY(errors.contains(QStringLiteral("calling movie superclass - status")));
    QVERIFY(errors.contains(QStringLiteral("calling movie superclass - params")));
    // The description ends with the base title's placeholder text.
    QVERIFY(movie.description().endsWith(QStringLiteral(" not implemented")));
}

void TestMovieBase::lengthAndQuality()
{
    SyncedStoresFixture stores;
    const auto movie = TestMovie::withServerId(QStringLiteral("srv1"), 600);
    movie->movieParams->setSetDescription(QStringLiteral("High quality"));
    QCOMPARE(movie->qualityInfo(), QStringLiteral("High quality"));
    QCOMPARE(movie->duration(), 600.0);
    QCOMPARE(movie->percentageWatched(), float(1.0 / 600.0)); // unplayed reads as 1 s
    // 300 of 600 s reads as half watched.
    movie->savePosition(300, 600);
    QCOMPARE(movie->percentageWatched(), 0.5f);
    const auto unknownLength = TestMovie::withServerId(QStringLiteral("srv2"));
    // With no length the share watched is 0, even though a place of 300 s is saved.
    unknownLength->savePosition(300, 0);
    QCOMPARE(unknownLength->percentageWatched(), 0.0f);
}

void TestMovieBase::actionsDrawer()
{
    SyncedStoresFixture stores;
    RecordingMovieScreens screens;
    const auto movie = TestMovie::withServerId(QStringLiteral("srv1"));
    // Even with a null view controller, one action drawer is recorded for this movie.
    movie->showAccessoryViewFromVC(nullptr);
    QCOMPARE(screens.actionShows.size(), 1);
    QCOMPARE(screens.actionShows.first().get(), movie.get());
}

QTEST_GUILESS_MAIN(TestMovieBase)
#include "tst_Movie.moc"
