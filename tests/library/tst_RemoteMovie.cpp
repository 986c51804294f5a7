/*
 * Tests how RemoteMovie turns a helper's job dictionary into a status code, details text, icon and
 * progress, from the entry's status string, segment count, segment length, converted percent and
 * dates. The early tests build movies directly from hand-made dictionaries and move the fake clock
 * owned by SyncedStoresFixture. The later tests start a SampleHelper, log a saved Remote into it
 * and go through listing, queueing, deleting, renaming and tagging over the wire. Recording
 * fixtures capture the screens, alerts and downloads a tap would have produced. Helper-backed
 * tests must call startHelperSession first and endHelperSession last.
 */
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "foundation/NSStringQS.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/NetService.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "helperlink/RemoteMovieFactory.h"
#include "library/controller/LibraryFactories.h"
#include "library/movies/RemoteMovie.h"
#include "support/FakeNetService.h"
#include "support/LogCapture.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingMovieDownloads.h"
#include "support/RecordingMovieScreens.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <cmath>
#include <thread>

namespace {

// The fake clock starts at 2026-01-05 12:00 UTC.
const QString TwoHoursAgo = QStringLiteral("2026-01-05 10:00:00 +0000");
// The two offsets sit on either side of the age at which a converting entry stops showing the
// activity icon. A "segments-30" entry dated TwoHoursAgo shows remoteMovie.png, while one dated
// TenMinutesAgo keeps QSCellActivityImage.
const QString TenMinutesAgo = QStringLiteral("2026-01-05 11:50:00 +0000");

// The outer name differs from params' name so tests can tell which one is used: the outer name
// becomes the stream folder, and the params name is the title shown when renaming. Status and
// convertedpercent are inserted only when valid, so passing QVariant() tests a missing key.
QVariantMap job(const QVariant &status, const QVariantMap &extraParams = {}, const QVariant &percent = {})
{
    QVariantMap params{{QStringLiteral("name"), QStringLiteral("Big Buck")},
                       {QStringLiteral("file"), QStringLiteral("/m/Big Buck.mkv")},
                       {QStringLiteral("serverid"), QStringLiteral("job42")},
                       {QStringLiteral("clientid"), QStringLiteral("ab12cd34")}};
    // QVariantMap::insert replaces an existing key, so extraParams can override defaults; for
    // example, passing serverid "s1" replaces "job42".
    for (auto it = extraParams.cbegin(); it != extraParams.cend(); ++it)
        params.insert(it.key(), it.value());
    QVariantMap entry{{QStringLiteral("name"), QStringLiteral("Big Buck & Co")}, {QStringLiteral("params"), params}};
    if (status.isValid())
        entry.insert(QStringLiteral("status"), status);
    if (percent.isValid())
        entry.insert(QStringLiteral("convertedpercent"), percent);
    return entry;
}

// Returns false if the remote's operation queue has not drained within 20 s, or if it is no longer
// empty after the follow-up steps.
bool settle(Remote &remote)
{
    if (!QTest::qWaitFor([&remote] { return remote.operations().isEmpty(); }, 20000))
        return false;
    // Finishing a request can post more work, so the recents wait and one round of events run
    // before the queue is checked a second time.
    remote.waitForRecents();
    QCoreApplication::processEvents();
    return remote.operations().isEmpty();
}

// The defaults and factories the application's helper sessions run with.
void startHelperSession()
{
    // Both defaults are registered as true before the shared factory is reset and the library
    // factories are installed.
    QSCloudDefaults::addDefault(true, QStringLiteral("QSShowRecents"));
    QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
    // Resetting before installing means each session starts from a fresh shared factory rather
    // than one left by an earlier test.
    CentralAccessFactory::resetForTesting();
    LibraryFactories::install();
}

// A saved remote on the sample helper, with the password it logs in with.
std::shared_ptr<Remote> loggedInRemote(const SampleHelper &helper, const QString &password)
{
    auto remote = std::make_shared<Remote>();
    remote->setIsSavedRemote(true);
    remote->setHost(helper.baseUrl());
    // The password is keyed by the remote's id, so it can only be stored once the remote exists.
    CentralAccessFactory::sharedFactory().setPassword(password, remote->remoteId());
    return remote;
}

// The remote goes before the helper stops, and both before the factories are reset.
void endHelperSession(std::shared_ptr<Remote> &remote, SampleHelper &helper)
{
    LibraryFactories::uninstall();
    remote.reset();
    helper.stop();
    CentralAccessFactory::resetForTesting();
}

// With the default null remote, play() finds no remote and only logs "no remote to play".
std::shared_ptr<RemoteMovie> movieFor(const QVariantMap &entry, Remote *remote = nullptr)
{
    return std::make_shared<RemoteMovie>(entry, remote);
}

} // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot of
// the same name.
class TestRemoteMovie : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void statusTextIconProgress_data();
    void statusTextIconProgress();
    void notProcessedGraceOnTheClock();
    void jobLife();
    void processedSeconds_data();
    void processedSeconds();
    void streamAddress();
    void playByStatus();
    void idAndPositionKeys();
    void equality();
    void actions();
    void dates();
    void untrustedEntries();
    void deleteWithoutId();
    void copyGoesToTheMovieController();
    void listedByTheSampleHelper();
    void realJobLife();
    void renameAndTagThroughTheHelper();
    void oldHelperRefusesRename();
    void lastReferenceElsewhereDeletesOnMain();

private:
    // Recreated for each test in init(), so every test gets new defaults and a new fake clock for
    // the movies to read.
    std::unique_ptr<SyncedStoresFixture> stores_;
};

void TestRemoteMovie::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    // Clears the static creation dates kept per client id, so queueing times recorded by one test
    // cannot give another test's "not processed" entry a grace period.
    RemoteMovie::resetCreationDatesForTesting();
}

void TestRemoteMovie::cleanup()
{
    // The static dates are cleared before the stores go, mirroring init().
    RemoteMovie::resetCreationDatesForTesting();
    stores_.reset();
}

void TestRemoteMovie::statusTextIconProgress_data()
{
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("progressMessage");
    QTest::addColumn<float>("progress");

    const QVariantMap recent{{QStringLiteral("date"), TenMinutesAgo}};
    const QVariantMap old{{QStringLiteral("date"), TwoHoursAgo}};
    // A duration of 5400 seconds is shown as "90 minutes" once the job is complete.
    const QVariantMap ninety{{QStringLiteral("movieinfo"), QVariantMap{{QStringLiteral("duration"), 5400}}}};

    QTest::newRow("queued") << job(QStringLiteral("queued"), recent) << 1 << "Queued." << "timer.png" << QString()
                            << -1.0f;
    QTest::newRow("complete") << job(QStringLiteral("complete"), ninety) << 4 << "90 minutes" << "remoteMovie.png"
                              << QString() << -1.0f;
    // Without a movieinfo duration the details are empty, so detailsAreImportant() is false.
    QTest::newRow("complete, no length") << job(QStringLiteral("complete")) << 4 << QString() << "remoteMovie.png"
                                         << QString() << -1.0f;
    // Seven segments of 4 s each give 28 processed seconds, which is enough to play. 45 percent
    // becomes a progress of 0.45, and the message shows the time as mm:ss.
    QTest::newRow("28 s converted") << job(QStringLiteral("segments-7"),
                                           {{QStringLiteral("seglen"), QStringLiteral("4")},
                                            {QStringLiteral("date"), TenMinutesAgo}},
                                           45)
                                    << 3 << "Ready to play. Tap to begin." << "QSCellActivityImage"
                                    << "Processed : 00:28, 45%" << 0.45f;
    // Three segments of 3 s each give 9 s, below the playable amount, so there is no progress
    // message and progress is -1.
    QTest::newRow("9 s converted") << job(QStringLiteral("segments-3"), {{QStringLiteral("seglen"), QStringLiteral("3")},
                                                                         {QStringLiteral("date"), TenMinutesAgo}},
                                          45)
                                   << 3 << "Processing..." << "QSCellActivityImage" << QString() << -1.0f;
    // Without a seglen the default segment length of 10 applies: 3 × 10 = 30 s, shown as 00:30.
    QTest::newRow("30 s converted") << job(QStringLiteral("segments-3"), recent, 45) << 3
                                    << "Ready to play. Tap to begin." << "QSCellActivityImage"
                                    << "Processed : 00:30, 45%" << 0.45f;
    QTest::newRow("no percent") << job(QStringLiteral("segments-3"), recent) << 3 << "Ready to play. Tap to begin."
                                << "QSCellActivityImage" << "Processed : 00:30" << -1.0f;
    // The message shows the raw percent, while progress is clamped to the range 0 to 1: 150 gives
    // 1.0, and -5 gives 0.0.
    QTest::newRow("150 percent") << job(QStringLiteral("segments-3"), recent, 150) << 3
                                 << "Ready to play. Tap to begin." << "QSCellActivityImage"
                                 << "Processed : 00:30, 150%" << 1.0f;
    QTest::newRow("-5 percent") << job(QStringLiteral("segments-3"), recent, -5) << 3 << "Ready to play. Tap to begin."
                                << "QSCellActivityImage" << "Processed : 00:30, -5%" << 0.0f;
    // A percent given as text is not read as a number, so it is left out of the message and
    // progress stays -1.
    QTest::newRow("percent as text is no number") << job(QStringLiteral("segments-3"), recent, QStringLiteral("45"))
                                                  << 3 << "Ready to play. Tap to begin." << "QSCellActivityImage"
                                                  << "Processed : 00:30" << -1.0f;
    // 30 × 10 = 300 s, shown as 05:00. The old date switches the icon to the finished image,
    // although the status is still 3.
    QTest::newRow("converting for hours") << job(QStringLiteral("segments-30"), old) << 3
                                          << "Ready to play. Tap to begin." << "remoteMovie.png"
                                          << "Processed : 05:00" << -1.0f;
    // A missing or non-text status falls back to code 3 with "Processing..." and no progress.
    QTest::newRow("missing status") << job(QVariant(), recent) << 3 << "Processing..." << "QSCellActivityImage"
                                    << QString() << -1.0f;
    QTest::newRow("status not a text") << job(4, recent) << 3 << "Processing..." << "QSCellActivityImage" << QString()
                                       << -1.0f;
    // With no queueing time recorded here, "not processed" fails straight away with code 5.
    QTest::newRow("not processed, no dates") << job(QStringLiteral("not processed")) << 5
                                             << "VLC couldn't process this movie. Tap for more info." << "alert.png"
                                             << QString() << -1.0f;
    // A helper date ten minutes old gives no grace; only a creation date recorded for the client
    // id delays the failure (see notProcessedGraceOnTheClock).
    QTest::newRow("not processed, dated 10 min ago") << job(QStringLiteral("not processed"), recent) << 5
                                                     << "VLC couldn't process this movie. Tap for more info."
                                                     << "alert.png" << QString() << -1.0f;
}

void TestRemoteMovie::statusTextIconProgress()
{
    QFETCH(QVariantMap, entry);
    QFETCH(int, status);
    QFETCH(QString, details);
    QFETCH(QString, icon);
    QFETCH(QString, progressMessage);
    QFETCH(float, progress);
    const auto movie = movieFor(entry);
    QCOMPARE(movie->status(), status);
    // Checked again through the base-class reference, so the base view and the RemoteMovie view
    // report the same code.
    QCOMPARE(static_cast<const RemoteMovieItem &>(*movie).status(), status);
    QCOMPARE(movie->details(), details);
    // detailsAreImportant() and showsProgress() are expected to follow whether the details text
    // and the progress message are non-empty.
    QCOMPARE(movie->detailsAreImportant(), !details.isEmpty());
    QCOMPARE(movie->imageString(), icon);
    QCOMPARE(movie->showsProgress(), !progressMessage.isEmpty());
    QCOMPARE(movie->progressMessage(), progressMessage);
    QCOMPARE(movie->progress(), progress);
}

void TestRemoteMovie::notProcessedGraceOnTheClock()
{
    RecordingMovieScreens screens;
    const auto movie = movieFor(job(QStringLiteral("not processed")));
    QCOMPARE(movie->status(), 5); // never queued here, no date: failed at once
    // Recording the queueing time for this job's client id starts the grace period on the fake
    // clock.
    RemoteMovie::setCreationDateForClientId(QStringLiteral("ab12cd34"));
    // Storing under an empty client id is ignored, so the dictionary holds only the one date.
    RemoteMovie::setCreationDateForClientId(QString()); // stores nothing
    QCOMPARE(RemoteMovie::creationDateDictionary().size(), 1);
    // At 119 s after queueing the job is still within the grace period and reports code 2.
    stores_->clock.advance(119000);
    QCOMPARE(movie->status(), 2);
    QCOMPARE(movie->details(), QStringLiteral("Processing..."));
    QCOMPARE(movie->imageString(), QStringLiteral("QSCellActivityImage"));
    movie->play();
    QVERIFY(screens.helpPages.isEmpty()); // initialising: a tap does nothing
    QVERIFY(screens.playerShows.isEmpty());
    // At 121 s in total the grace period has passed, so it ends somewhere between 119 s and 121 s
    // after queueing.
    stores_->clock.advance(2000);
    QCOMPARE(movie->status(), 5);
    QCOMPARE(movie->details(), QStringLiteral("VLC couldn't process this movie. Tap for more info."));
    QCOMPARE(movie->imageString(), QStringLiteral("alert.png"));
    // Tapping a failed job opens the "notProcessed" help page instead of a player.
    movie->play();
    QCOMPARE(screens.helpPages.size(), 1);
    QCOMPARE(screens.helpPages.first().resource, QStringLiteral("notProcessed"));
    QCOMPARE(screens.helpPages.first().type, QStringLiteral("htm"));
    QCOMPARE(screens.helpPages.first().directory, QStringLiteral("Reelcast_Site"));
}

void TestRemoteMovie::jobLife()
{
    // One job as the helper reports it over time; each list makes new objects.
    RemoteMovie::setCreationDateForClientId(QStringLiteral("ab12cd34"));
    struct Step
    {
        QString status;
        QVariant percent;
        int code;
        QString details;
        QString icon;
        QString progressMessage;
    };
    // A seglen of 10 makes "segments-2" equal 20 s, and the duration of 40 gives "40 seconds" once
    // the job is complete.
    const QVariantMap params{{QStringLiteral("seglen"), QStringLiteral("10")},
                             {QStringLiteral("movieinfo"), QVariantMap{{QStringLiteral("duration"), 40}}}};
    const QList<Step> steps{
        {QStringLiteral("queued"), 0, 1, QStringLiteral("Queued."), QStringLiteral("timer.png"), QString()},
        {QStringLiteral("segments-0"), 0, 3, QStringLiteral("Processing..."), QStringLiteral("QSCellActivityImage"),
         QString()},
        {QStringLiteral("segments-2"), 50, 3, QStringLiteral("Ready to play. Tap to begin."),
         QStringLiteral("QSCellActivityImage"), QStringLiteral("Processed : 00:20, 50%")},
        {QStringLiteral("complete"), 100, 4, QStringLiteral("40 seconds"), QStringLiteral("remoteMovie.png"), QString()},
    };
    for (const Step &step : steps) {
        stores_->clock.advance(10000);
        // A new object is made for each step, just as each fresh listing does.
        const auto movie = movieFor(job(step.status, params, step.percent));
        QCOMPARE(movie->status(), step.code);
        QCOMPARE(movie->details(), step.details);
        QCOMPARE(movie->imageString(), step.icon);
        QCOMPARE(movie->showsProgress(), !step.progressMessage.isEmpty());
        QCOMPARE(movie->progressMessage(), step.progressMessage);
    }
}

void TestRemoteMovie::processedSeconds_data()
{
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<QVariant>("seglen");
    QTest::addColumn<qint64>("seconds");
    // 7 segments × 4 = 28 seconds.
    QTest::newRow("7 x 4") << QVariant(QStringLiteral("segments-7")) << QVariant(QStringLiteral("4")) << qint64(28);
    // When seglen is missing, the default of 10 applies: 3 × 10 = 30.
    QTest::newRow("3, default length") << QVariant(QStringLiteral("segments-3")) << QVariant() << qint64(30);
    // A segment length of 0 also falls back to the default of 10.
    QTest::newRow("3, length 0") << QVariant(QStringLiteral("segments-3")) << QVariant(QStringLiteral("0")) << qint64(30);
    // A numeric seglen is accepted as well as text: 3 × 5 = 15.
    QTest::newRow("length as number") << QVariant(QStringLiteral("segments-3")) << QVariant(5) << qint64(15);
    // Only the leading digits of the count are read: 12 × 6 = 72.
    QTest::newRow("trailing text") << QVariant(QStringLiteral("segments-12x")) << QVariant(QStringLiteral("6"))
                                   << qint64(72);
    // A negative segment length falls back to 10: 2 × 10 = 20.
    QTest::newRow("negative length") << QVariant(QStringLiteral("segments-2")) << QVariant(QStringLiteral("-4"))
                                     << qint64(20);
    // A count with no digits, or a negative count, gives 0 seconds.
    QTest::newRow("no number") << QVariant(QStringLiteral("segments-")) << QVariant() << qint64(0);
    QTest::newRow("negative count") << QVariant(QStringLiteral("segments--5")) << QVariant() << qint64(0);
    // An overlong count is clamped to 2147483647, and the product is computed in 64 bits:
    // 2147483647 × 10.
    QTest::newRow("huge count") << QVariant(QStringLiteral("segments-99999999999999999999")) << QVariant(QStringLiteral("10"))
                                << qint64(21474836470);
    // Only a status starting with "segments-" counts, and the match is case-sensitive.
    QTest::newRow("complete") << QVariant(QStringLiteral("complete")) << QVariant() << qint64(0);
    QTest::newRow("other case") << QVariant(QStringLiteral("Segments-3")) << QVariant() << qint64(0);
}

void TestRemoteMovie::processedSeconds()
{
    QFETCH(QVariant, status);
    QFETCH(QVariant, seglen);
    QFETCH(qint64, seconds);
    QVariantMap params;
    if (seglen.isValid())
        params.insert(QStringLiteral("seglen"), seglen);
    QCOMPARE(movieFor(job(status, params))->processedSeconds(), seconds);
}

void TestRemoteMovie::streamAddress()
{
    RecordingMovieScreens screens;
    Remote remote;
    remote.setHost(QStringLiteral("127.0.0.1:54340"));
    // A complete job plays in the Platform player.
    const auto movie = movieFor(job(QStringLiteral("complete")), &remote);
    movie->play();
    QCOMPARE(screens.playerShows.size(), 1);
    QCOMPARE(screens.playerShows.first().player, MovieScreens::Player::Platform);
    // The address is built from the host, the percent-encoded outer name and "/stream.m3u8": a
    // space becomes %20 and & becomes %26.
    QCOMPARE(movie->movieURL().toString(QUrl::FullyEncoded),
             QStringLiteral("http://127.0.0.1:54340/Big%20Buck%20%26%20Co/stream.m3u8"));

    // A still converting job plays as a growing stream; "Play with VLC" takes the libvlc screen.
    QVariantMap converting = job(QStringLiteral("segments-4"));
    // Slash, ? and # are all encoded, so the name stays a single path segment.
    converting.insert(QStringLiteral("name"), QStringLiteral("a/b?c#d"));
    const auto growing = movieFor(converting, &remote);
    // setPlayWithVLC switches the player to the Vlc screen even while the job is still converting.
    growing->setPlayWithVLC(true);
    growing->play();
    QCOMPARE(screens.playerShows.size(), 2);
    QCOMPARE(screens.playerShows.last().player, MovieScreens::Player::Vlc);
    QCOMPARE(growing->movieURL().toString(QUrl::FullyEncoded),
             QStringLiteral("http://127.0.0.1:54340/a%2Fb%3Fc%23d/stream.m3u8"));
    QCOMPARE(growing->suggestionIfPlaybackFails(), QStringLiteral("Trying a lower resolution may help"));
}

void TestRemoteMovie::playByStatus()
{
    RecordingMovieScreens screens;
    RecordingAlertPresenter alerts;
    Remote remote;
    remote.setHost(QStringLiteral("http://127.0.0.1:1"));
    // Tapping a queued job shows a "Sorry!" alert and no player.
    movieFor(job(QStringLiteral("queued")), &remote)->play();
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows.first().title, QStringLiteral("Sorry!"));
    QCOMPARE(alerts.alertShows.first().message, QStringLiteral("This movie is in the queue waiting to be processed"));
    QVERIFY(screens.playerShows.isEmpty());

    // Without the remote that listed it, nothing can play.
    LogCapture log;
    movieFor(job(QStringLiteral("complete")))->play();
    QVERIFY(screens.playerShows.isEmpty());
    QVERIFY(log.contains(QStringLiteral("no remote to play")));
}

void TestRemoteMovie::idAndPositionKeys()
{
    const auto movie = movieFor(job(QStringLiteral("complete")));
    // The server id is used as the id whenever the params have one.
    QCOMPARE(movie->serverIdOrHash(), QStringLiteral("job42"));
    QCOMPARE(movie->savedPositionKey(), QStringLiteral("QS-moviepos-job42"));
    QCOMPARE(movie->watchedKey(), QStringLiteral("QS-watched-job42"));
    movie->savePosition(120, 600);
    QCOMPARE(QSCloudDefaults::doubleForKey(QStringLiteral("QS-moviepos-job42")), 120.0);
    // NaN, negative and infinite positions are all ignored, so the stored 120 stays.
    movie->savePosition(std::nan(""), 600);
    movie->savePosition(-1, 600);
    movie->savePosition(INFINITY, 600);
    QCOMPARE(QSCloudDefaults::doubleForKey(QStringLiteral("QS-moviepos-job42")), 120.0);
    // The next list's object for the same job finds the same state.
    const auto again = movieFor(job(QStringLiteral("complete")));
    QCOMPARE(again->savedPosition(), 120.0);
    // Starting playback on the second object marks the job watched, and the first object sees it
    // too.
    again->playbackStarted();
    QVERIFY(movie->hasBeenWatched());

    // Without a server id the id falls back to the stream address once there is one.
    QVariantMap noId = job(QStringLiteral("complete"));
    QVariantMap params = noId.value(QStringLiteral("params")).toMap();
    params.remove(QStringLiteral("serverid"));
    noId.insert(QStringLiteral("params"), params);
    const auto anonymous = movieFor(noId);
    // With no server id and no stream address yet, the id is a null string.
    QVERIFY(anonymous->serverIdOrHash().isNull());
    anonymous->setMovieURL(QUrl(QStringLiteral("http://h:1/x/stream.m3u8")));
    // Once the stream address is set, the id becomes the MD5 hex of that address text.
    QCOMPARE(anonymous->serverIdOrHash(), Movie::md5Hex(QStringLiteral("http://h:1/x/stream.m3u8")));
}

void TestRemoteMovie::equality()
{
    const auto a = movieFor(job(QStringLiteral("segments-2"), {}, 20));
    const auto b = movieFor(job(QStringLiteral("segments-2"), {}, 20));
    const auto c = movieFor(job(QStringLiteral("segments-3"), {}, 20));
    // Entries with identical dictionaries are equal and give the same hash.
    QVERIFY(a->isEqualTo(*b));
    QCOMPARE(a->hash(), b->hash());
    QVERIFY(!a->isEqualTo(*c));
    // Numbers compare by value whatever their type; a number never equals its text.
    QVERIFY(a->isEqualTo(*movieFor(job(QStringLiteral("segments-2"), {}, 20.0))));
    QVERIFY(!a->isEqualTo(*movieFor(job(QStringLiteral("segments-2"), {}, QStringLiteral("20")))));
    // A plain RemoteMovieItem holding the same dictionary is still not equal, so the object's type
    // counts in the comparison.
    const RemoteMovieItem plain(a->dictionary());
    QVERIFY(!a->isEqualTo(plain));
}

void TestRemoteMovie::actions()
{
    const QStringList queued{QStringLiteral("QSMovieActionPlay"),     QStringLiteral("QSMovieActionPlayInVLC"),
                             QStringLiteral("QSMovieActionRename"),   QStringLiteral("QSMovieActionEditTags"),
                             QStringLiteral("QSMovieActionDelete"),   QStringLiteral("QSMovieActionSettings"),
                             QStringLiteral("QSMovieActionInfo")};
    // A queued job offers every action except Copy.
    QCOMPARE(movieFor(job(QStringLiteral("queued")))->supportedActions(), queued);
    QStringList others = queued;
    // All other statuses add Copy at index 2, right after the play-in-Vlc action.
    others.insert(2, QStringLiteral("QSMovieActionCopy"));
    for (const QString &status : {QStringLiteral("complete"), QStringLiteral("segments-1"), QStringLiteral("not processed")})
        QCOMPARE(movieFor(job(status))->supportedActions(), others);
}

void TestRemoteMovie::dates()
{
    const auto dated = movieFor(job(QStringLiteral("complete"), {{QStringLiteral("date"), TwoHoursAgo}}));
    // The entry's date text is parsed, including its offset, into epoch seconds.
    QCOMPARE(dated->dateSeconds(), QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC).toSecsSinceEpoch());
    // The entry is dated two hours before the fake clock, which gives 7200 s.
    QCOMPARE(dated->timeSinceCreation(), 7200.0);
    // Our own queueing time wins over the helper's date.
    RemoteMovie::setCreationDateForClientId(QStringLiteral("ab12cd34"));
    stores_->clock.advance(5000);
    // After the queueing time is recorded and the clock moves 5 s, the age counts from that
    // recorded time, not from the helper's date.
    QCOMPARE(dated->timeSinceCreation(), 5.0);
    // A missing date and a date that cannot be parsed both give 0.
    QCOMPARE(movieFor(job(QStringLiteral("complete")))->dateSeconds(), qint64(0));
    QCOMPARE(movieFor(job(QStringLiteral("complete"), {{QStringLiteral("date"), QStringLiteral("yesterday")}}))->dateSeconds(),
             qint64(0));
}

void TestRemoteMovie::untrustedEntries()
{
    RecordingMovieScreens screens;
    Remote remote;
    remote.setHost(QStringLiteral("http://127.0.0.1:1"));
    LogCapture log;
    // Every field has the wrong type: the name is a number, params is text and the percent is a
    // list.
    QVariantMap entry{{QStringLiteral("name"), 17},
                      {QStringLiteral("status"), QStringLiteral("complete")},
                      {QStringLiteral("params"), QStringLiteral("not an object")},
                      {QStringLiteral("convertedpercent"), QVariantList{1, 2}}};
    const auto movie = movieFor(entry, &remote);
    // A non-text name leaves both the title and the folder empty, params that are not a map give
    // an empty server id, and a list percent reads as null.
    QCOMPARE(movie->title(), QString());
    QCOMPARE(movie->remoteFolderName(), QString());
    QVERIFY(movie->serverId().isEmpty());
    QVERIFY(movie->percentConverted().isNull());
    // The status text is still read on its own, giving code 4.
    QCOMPARE(movie->status(), 4);
    // An empty folder stops playback and is logged as "no folder to play".
    movie->play();
    QVERIFY(screens.playerShows.isEmpty());
    QVERIFY(log.contains(QStringLiteral("no folder to play")));
}

void TestRemoteMovie::deleteWithoutId()
{
    RecordingAlertPresenter alerts;
    QVariantMap entry = job(QStringLiteral("complete"));
    // Replacing params wholesale drops the server id, so deleting shows a "Doh!" alert instead of
    // sending a request.
    entry.insert(QStringLiteral("params"), QVariantMap{{QStringLiteral("name"), QStringLiteral("x")}});
    movieFor(entry)->deleteMovie();
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows.first().title, QStringLiteral("Doh!"));
    QCOMPARE(alerts.alertShows.first().message,
             QStringLiteral("the movie doesn't have an id, so can't be deleted from the remote"));
}

void TestRemoteMovie::copyGoesToTheMovieController()
{
    RecordingMovieDownloads downloads;
    const auto movie = movieFor(job(QStringLiteral("complete")));
    // The copy is started through the base-class reference, and RecordingMovieDownloads receives
    // this same object as a Movie.
    static_cast<RemoteMovieItem &>(*movie).startCopyToDevice();
    QCOMPARE(downloads.downloads.size(), 1);
    QCOMPARE(downloads.downloads.first().get(), static_cast<Movie *>(movie.get()));
}

void TestRemoteMovie::listedByTheSampleHelper()
{
    startHelperSession();
    QTemporaryDir folders;
    SampleHelper::Options options;
    options.password = QStringLiteral("pw");
    options.rootFolder = folders.path();
    options.jobsFolder = folders.path() + QStringLiteral("/jobs");
    SampleHelper helper(options);
    QVERIFY(helper.start());
    const QStringList statuses{QStringLiteral("queued"), QStringLiteral("segments-5"), QStringLiteral("complete"),
                               QStringLiteral("not processed")};
    // Each entry gets its own title, server id and client id, all at 40 percent.
    for (int i = 0; i < statuses.size(); ++i) {
        const QVariantMap entry = job(statuses.at(i), {{QStringLiteral("name"), QStringLiteral("Film %1").arg(i)},
                                                       {QStringLiteral("serverid"), QStringLiteral("s%1").arg(i)},
                                                       {QStringLiteral("clientid"), QStringLiteral("c%1").arg(i)}},
                                      40);
        helper.addMovieEntry(QJsonObject::fromVariantMap(entry));
    }
    // Only the "not processed" job (c3) gets a queueing time here, so it lists with code 2 instead
    // of 5.
    RemoteMovie::setCreationDateForClientId(QStringLiteral("c3")); // queued here just now

    auto remote = loggedInRemote(helper, QStringLiteral("pw"));
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    const auto movies = remote->remoteMovies();
    QCOMPARE(movies.size(), 4);
    QList<int> codes;
    for (const auto &item : movies) {
        const auto movie = std::dynamic_pointer_cast<RemoteMovie>(item);
        QVERIFY(movie);
        QCOMPARE(movie->remote(), remote.get());
        codes.append(movie->status());
    }
    // The codes follow title order: queued gives 1, segments-5 gives 3, complete gives 4 and the
    // fresh failure gives 2.
    QCOMPARE(codes, (QList<int>{1, 3, 4, 2})); // sorted by title: Film 0 … Film 3
    const auto converting = std::dynamic_pointer_cast<RemoteMovie>(movies.at(1));
    // Five segments at the default length of 10 make 50 s.
    QCOMPARE(converting->processedSeconds(), qint64(50));
    QVERIFY(converting->showsProgress());
    QCOMPARE(converting->progressMessage(), QStringLiteral("Processed : 00:50, 40%"));

    // Deleting goes to the helper with the job's server id, and the job leaves the list.
    const auto complete = std::dynamic_pointer_cast<RemoteMovie>(movies.at(2));
    // Deleting goes through the movie's remote. After the queue settles, both the remote's list
    // and the helper hold three entries.
    complete->deleteMovie();
    QVERIFY(settle(*remote));
    QCOMPARE(remote->remoteMovies().size(), 3);
    QCOMPARE(helper.movieEntries().size(), 3);

    endHelperSession(remote, helper);
}

void TestRemoteMovie::realJobLife()
{
    startHelperSession();
    RecordingMovieScreens screens;
    QTemporaryDir folders;
    const QString clip = folders.path() + QStringLiteral("/root/clip.mp4");
    QVERIFY(QDir().mkpath(folders.path() + QStringLiteral("/root")));
    MediaMaker::ClipOptions clipOptions;
    // A 30 s clip gives several 10 s segments, so some polls should catch the job converting.
    clipOptions.seconds = 30;
    QString error;
    QVERIFY2(MediaMaker::makeClip(clip, clipOptions, &error), qPrintable(error));
    SampleHelper::Options options;
    options.password = QStringLiteral("pw");
    options.rootFolder = folders.path() + QStringLiteral("/root");
    options.jobsFolder = folders.path() + QStringLiteral("/jobs");
    // Jobs start paused, so the first listing is certain to see the job queued.
    options.jobsPaused = true;
    options.transcodeSpeed = 4; // about 8 s for the clip
    SampleHelper helper(options);
    QVERIFY(helper.start());

    auto remote = loggedInRemote(helper, QStringLiteral("pw"));
    // queueVideo returns the client id, which is used both for the grace date and for finding the
    // job in later listings.
    const QString clientId = remote->queueVideo(helper.rootFolder() + QStringLiteral("/clip.mp4"), QStringLiteral("file"),
                                                QStringLiteral("Clip & Co"));
    RemoteMovie::setCreationDateForClientId(clientId);
    QVERIFY(settle(*remote));

    // Each call lists again and looks the job up by client id, because every listing builds new
    // objects.
    auto current = [&]() {
        remote->updateMovieList();
        settle(*remote);
        return std::dynamic_pointer_cast<RemoteMovie>(remote->movieWithClientId(clientId));
    };
    auto movie = current();
    QVERIFY(movie);
    QCOMPARE(movie->status(), 1);
    QCOMPARE(movie->details(), QStringLiteral("Queued."));
    QCOMPARE(movie->imageString(), QStringLiteral("timer.png"));
    QVERIFY(!movie->showsProgress());

    helper.setJobsPaused(false);
    QSet<int> seen;
    qint64 mostSeconds = 0;
    QElapsedTimer timer;
    timer.start();
    // Polls for at most 90 s; the loop breaks as soon as the job is complete.
    while (timer.elapsed() < 90000) {
        movie = current();
        QVERIFY(movie);
        const int code = movie->status();
        seen.insert(code);
        if (code == 4)
            break;
        // Until the job is complete, only codes 1 and 3 are accepted, so an initialising or failed
        // state fails the test.
        QCOMPARE(code == 3 || code == 1, true);
        if (code == 3) {
            const QString status = movie->dictionary().value(QStringLiteral("status")).toString();
            QVERIFY(status.startsWith(QStringLiteral("segments-")));
            const qint64 seconds = movie->processedSeconds();
            // The count comes after the 9-character "segments-" prefix, and the helper is expected
            // to use 10 s segments.
            QCOMPARE(seconds, status.mid(9).toLongLong() * 10);
            mostSeconds = std::max(mostSeconds, seconds);
            // At 9 s or less the job still reads "Processing...", and the progress message appears
            // from 10 s.
            QCOMPARE(movie->details(), seconds > 9 ? QStringLiteral("Ready to play. Tap to begin.")
                                                   : QStringLiteral("Processing..."));
            QCOMPARE(movie->imageString(), QStringLiteral("QSCellActivityImage"));
            QCOMPARE(movie->showsProgress(), seconds >= 10);
        }
        QTest::qWait(200); // the next look at the job's state as it converts
    }
    QVERIFY2(seen.contains(3), "never saw the job converting");
    // At least one poll saw 10 s or more converted, so the playable state was actually exercised.
    QVERIFY(mostSeconds >= 10);
    QCOMPARE(movie->status(), 4);
    QCOMPARE(movie->imageString(), QStringLiteral("remoteMovie.png"));
    QVERIFY(!movie->showsProgress());
    QCOMPARE(movie->progress(), -1.0f);

    movie->play();
    QCOMPARE(screens.playerShows.size(), 1);
    const QString folder = movie->remoteFolderName();
    // The expected address is rebuilt from the helper's base URL and the fully escaped folder
    // name.
    QCOMPARE(movie->movieURL().toString(QUrl::FullyEncoded),
             helper.baseUrl() + QLatin1Char('/') + NSStringQS::fullyEscapedStringForUrl(folder) + QStringLiteral("/stream.m3u8"));
    // The playlist in the job's folder must contain the end-list tag, so the stream on disk is
    // finished.
    QFile playlist(helper.jobFolder(movie->serverId()) + QStringLiteral("/stream.m3u8"));
    QVERIFY(playlist.open(QIODevice::ReadOnly));
    QVERIFY(playlist.readAll().contains("#EXT-X-ENDLIST"));

    endHelperSession(remote, helper);
}

void TestRemoteMovie::renameAndTagThroughTheHelper()
{
    startHelperSession();
    RecordingMovieScreens screens;
    RecordingAlertPresenter alerts;
    QTemporaryDir folders;
    SampleHelper::Options options;
    options.password = QStringLiteral("pw");
    options.rootFolder = folders.path();
    options.jobsFolder = folders.path() + QStringLiteral("/jobs");
    SampleHelper helper(options);
    QVERIFY(helper.start());
    helper.addMovieEntry(QJsonObject::fromVariantMap(job(QStringLiteral("complete"))));

    auto remote = loggedInRemote(helper, QStringLiteral("pw"));
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    auto movie = std::dynamic_pointer_cast<RemoteMovie>(remote->remoteMovies().value(0));
    QVERIFY(movie);

    const QSet<QString> tags{QStringLiteral("kids"), QStringLiteral("sci-fi")};
    // setTags updates the local tags at once, before the helper answers.
    movie->setTags(tags);
    QCOMPARE(movie->tags(), tags); // at once, before the helper answers
    // Setting the same set again sends nothing, so only one "modify" request reaches the helper.
    movie->setTags(tags);          // unchanged: nothing sent
    QVERIFY(settle(*remote));
    QCOMPARE(helper.requestCount(QStringLiteral("modify")), 1);
    // Reading the tags from a fresh listing shows that the helper stored them.
    movie = std::dynamic_pointer_cast<RemoteMovie>(remote->remoteMovies().value(0));
    QCOMPARE(movie->tags(), tags);

    movie->rename();
    QCOMPARE(screens.textPrompts.size(), 1);
    // The rename prompt is filled with the params name, not the outer folder name.
    QCOMPARE(screens.textPrompts.first().text, QStringLiteral("Big Buck"));
    // "ok" is refused as too short: an alert appears and no request is sent.
    screens.textPrompts.first().accepted(QStringLiteral("ok")); // too short: refused
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(helper.requestCount(QStringLiteral("modify")), 1);
    // The same prompt's callback accepts a second attempt.
    screens.textPrompts.first().accepted(QStringLiteral("Elephants Dream"));
    QVERIFY(settle(*remote));
    QCOMPARE(helper.requestCount(QStringLiteral("modify")), 2);
    movie = std::dynamic_pointer_cast<RemoteMovie>(remote->remoteMovies().value(0));
    QVERIFY(movie);
    QCOMPARE(movie->title(), QStringLiteral("Elephants Dream"));

    endHelperSession(remote, helper);
}

void TestRemoteMovie::oldHelperRefusesRename()
{
    RecordingMovieScreens screens;
    RecordingAlertPresenter alerts;
    // The fake service advertises version "3" as bytes, and the remote reads it as the number 3.
    BonjourService service(std::make_shared<FakeNetService>(QVariantMap{{QStringLiteral("version"), QByteArray("3")}}));
    Remote remote;
    remote.setService(&service);
    QCOMPARE(remote.version(), 3);
    const auto movie = movieFor(job(QStringLiteral("complete")), &remote);
    // With this helper version, rename shows an update alert and never prompts for a name.
    movie->rename();
    QVERIFY(screens.textPrompts.isEmpty());
    QCOMPARE(alerts.alertShows.size(), 1);
    QCOMPARE(alerts.alertShows.first().title, QStringLiteral("Please update the Reelcast Helper"));
    QCOMPARE(alerts.alertShows.first().message, QStringLiteral("Please update this helper to the latest version"));
}

void TestRemoteMovie::lastReferenceElsewhereDeletesOnMain()
{
    LibraryFactories::install();
    Remote remote;
    auto item = RemoteMovieFactory::makeMovie(remote, job(QStringLiteral("complete")));
    // QPointer becomes null when the QObject is destroyed, which lets the test see when deletion
    // actually happens.
    QPointer<RemoteMovie> watch(std::dynamic_pointer_cast<RemoteMovie>(item).get());
    QVERIFY(watch);
    QThread *deletedOn = nullptr;
    QObject::connect(watch.data(), &QObject::destroyed, [&deletedOn] { deletedOn = QThread::currentThread(); });
    // The last shared_ptr is dropped on a worker thread.
    std::thread worker([moved = std::move(item)]() mutable { moved.reset(); });
    worker.join();
    // The object is still alive right after join, because its deletion is handed to the main
    // thread.
    QVERIFY(watch); // handed to the main thread, not deleted on the worker
    // QTRY_VERIFY runs the event loop until the queued deletion has happened.
    QTRY_VERIFY(!watch);
    // The destroyed signal fired on the main thread, which confirms where the deletion ran.
    QCOMPARE(deletedOn, QCoreApplication::instance()->thread());
    LibraryFactories::uninstall();
}

// Runs the tests with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestRemoteMovie)
#include "tst_RemoteMovie.moc"
