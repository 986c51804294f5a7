/*
 * Measures how long a remote takes to turn a 2,000-job movie list from its bytes into exactly one
 * MoviesChanged post, set against JSON parsing alone and parsing into variants. Two replies that
 * differ only in which jobs are converting are fed to the remote in turn, so every round brings a
 * change. After the timed rounds the test checks the movie count, the movie type, the recents
 * count, and that feeding the last list again posts nothing. A second remote, made after the
 * library factories are uninstalled, is timed on the same lists. Each figure reported is the best
 * of five rounds, except the main-thread stretch, which is the longest.
 */
#include "foundation/QSCloudDefaults.h"
#include "helperlink/Remote.h"
#include "library/LibraryFactories.h"
#include "library/RemoteMovie.h"
#include "platform/NotificationCenter.h"
#include "support/SyncedStoresFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <algorithm>

namespace {

constexpr int Jobs = 2000;
constexpr int Rounds = 5;

// A movie-list reply as a busy helper sends it: every job with its full parameters.
QByteArray movieListReply(int variant)
{
    QJsonArray movies;
    for (int i = 0; i < Jobs; ++i) {
        // 7919 shares no factor with 2000, so i * 7919 % Jobs hits each number from 0 to 1999 once
        // but out of order. For example, i = 1 gives 1919. This gives the remote's sorting
        // unsorted names to work on.
        const QString name = QStringLiteral("Film %1 - Part %2").arg(i * 7919 % Jobs).arg(i % 3);
        QJsonObject params{{QStringLiteral("name"), name},
                           {QStringLiteral("file"), QStringLiteral("D:\\Videos\\Collection\\%1.mkv").arg(name)},
                           {QStringLiteral("set"), QStringLiteral("High quality")},
                           {QStringLiteral("date"), QStringLiteral("2026-01-%1 10:%2:00 +0000")
                                                        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                                        .arg(i % 60, 2, 10, QLatin1Char('0'))},
                           {QStringLiteral("serverid"), QStringLiteral("srv-%1").arg(i)},
                           {QStringLiteral("clientid"), QStringLiteral("c%1").arg(i, 7, 10, QLatin1Char('0'))},
                           {QStringLiteral("seglen"), QStringLiteral("10")},
                           {QStringLiteral("vb"), 1200},
                           {QStringLiteral("ab"), 128},
                           {QStringLiteral("width"), 1280},
                           {QStringLiteral("movieinfo"), QJsonObject{{QStringLiteral("duration"), 3600 + i}}},
                           {QStringLiteral("tags"), QJsonArray{QStringLiteral("drama"), QStringLiteral("tag%1").arg(i % 5)}}};
        // Every tenth job is converting, shifted by the variant: variant 0 marks jobs 0, 10, 20
        // and so on, and variant 1 marks jobs 9, 19, 29 and so on. The two lists therefore differ
        // in 400 jobs.
        const bool converting = (i + variant) % 10 == 0;
        movies.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("job-%1").arg(i)},
            {QStringLiteral("status"), converting ? QStringLiteral("segments-%1").arg(i % 50) : QStringLiteral("complete")},
            {QStringLiteral("convertedpercent"), converting ? 40 : 100},
            {QStringLiteral("params"), params}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("movies"), movies}}).toJson(QJsonDocument::Compact);
}

} // namespace

// How long a movie list of 2,000 jobs takes from its bytes to the "QS_MoviesChanged" it causes
// (helper movies made, sorted, compared with the last list, recents worked out), beside parsing
// the same bytes alone. Times are reported; they mean something in a Release build only.
class TestRemoteMovieListSpeed : public QObject
{
    Q_OBJECT
private slots:
    void bytesToNotification();
};

void TestRemoteMovieListSpeed::bytesToNotification()
{
    SyncedStoresFixture stores;
    // Recents are turned on so that each round also works out recents. The test later expects 7 of
    // them.
    QSCloudDefaults::addDefault(true, QStringLiteral("QSShowRecents"));
    LibraryFactories::install();
    // Rounds alternate between the two replies through round % 2, so each list differs from the
    // one applied just before it.
    const QByteArray replies[2] = {movieListReply(0), movieListReply(1)};

    qint64 bestParseNs = std::numeric_limits<qint64>::max();
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QJsonDocument document = QJsonDocument::fromJson(replies[round % 2]);
        const qint64 ns = timer.nsecsElapsed();
        QCOMPARE(document.object().value(QStringLiteral("movies")).toArray().size(), Jobs);
        bestParseNs = std::min(bestParseNs, ns);
    }

    // The variant form the remote works on, alone.
    qint64 bestVariantNs = std::numeric_limits<qint64>::max();
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // This timing includes toVariant, because processMovieListJson takes the variant form and
        // not the document.
        const QVariant reply = QJsonDocument::fromJson(replies[round % 2]).toVariant();
        bestVariantNs = std::min(bestVariantNs, timer.nsecsElapsed());
        QCOMPARE(reply.toMap().value(QStringLiteral("movies")).toList().size(), Jobs);
    }

    Remote remote;
    int posts = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, Remote::MoviesChangedNotification,
                                                    [&posts](const Notification &) { ++posts; });
    qint64 bestTotalNs = std::numeric_limits<qint64>::max();
    qint64 longestMainNs = 0;
    for (int round = 0; round < Rounds; ++round) {
        const int before = posts;
        QElapsedTimer timer;
        timer.start();
        const QVariant reply = QJsonDocument::fromJson(replies[round % 2]).toVariant();
        QElapsedTimer main;
        main.start();
        // This timer covers only the synchronous call. Any work it leaves for later is waited out
        // through waitForRecents and the event loop below, and is counted in the total.
        remote.processMovieListJson(reply); // every round's list differs from the last one
        longestMainNs = std::max(longestMainNs, main.nsecsElapsed());
        remote.waitForRecents();
        // Events are pumped until the post arrives or 10 s pass, since elapsed() is in
        // milliseconds. The QCOMPARE below then fails if nothing was posted.
        while (posts == before && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        bestTotalNs = std::min(bestTotalNs, timer.nsecsElapsed());
        QCOMPARE(posts, before + 1);
    }
    const auto movies = remote.remoteMovies();
    QCOMPARE(movies.size(), Jobs);
    QVERIFY(std::dynamic_pointer_cast<RemoteMovie>(movies.first()));
    QCOMPARE(remote.recentMovies().size(), 7);
    // The same list again changes nothing and posts nothing.
    remote.processMovieListJson(QJsonDocument::fromJson(replies[(Rounds - 1) % 2]).toVariant());
    remote.waitForRecents();
    QCoreApplication::processEvents();
    QCOMPARE(posts, Rounds);

    // The same lists made of the remote's plain items: what the library's movies add.
    LibraryFactories::uninstall();
    Remote plainRemote;
    qint64 bestPlainNs = std::numeric_limits<qint64>::max();
    for (int round = 0; round < Rounds; ++round) {
        const QVariant reply = QJsonDocument::fromJson(replies[round % 2]).toVariant();
        QElapsedTimer main;
        main.start();
        plainRemote.processMovieListJson(reply);
        bestPlainNs = std::min(bestPlainNs, main.nsecsElapsed());
        plainRemote.waitForRecents();
    }
    QVERIFY(!std::dynamic_pointer_cast<RemoteMovie>(plainRemote.remoteMovies().first()));
    QCoreApplication::processEvents();

    // The ratio compares the whole path from bytes to notification with a bare parse of the same
    // bytes.
    qInfo("%d jobs: parse %.2f ms, parse to variants %.2f ms, bytes to notification %.2f ms (%.1fx the parse), "
          "longest main-thread stretch %.2f ms; applying plain items %.2f ms",
          Jobs, bestParseNs / 1e6, bestVariantNs / 1e6, bestTotalNs / 1e6, double(bestTotalNs) / double(bestParseNs),
          longestMainNs / 1e6, bestPlainNs / 1e6);
}

QTEST_GUILESS_MAIN(TestRemoteMovieListSpeed)
#include "tst_RemoteMovieListSpeed.moc"
