/*
 * Times one reply of 2,000 movie jobs through Remote, from JSON bytes to the movies-changed post,
 * next to parsing the same bytes alone and parsing them into QVariants. Each of five rounds builds
 * a new reply and a new Remote and records four timings, and qInfo reports their medians and the
 * ratio of whole path to plain parse. The only assertions are that the post arrives and that all
 * 2,000 movies and seven recents are present.
 */
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "platform/NotificationCenter.h"
#include "support/SyncedStoresFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

// The cost of a movie list of 2,000 jobs, from the reply's bytes to "QS_MoviesChanged", beside
// parsing the same bytes alone. Meaningful in a Release build; under the sanitizers it only
// checks that the path completes.
class TestRemoteBenchmark : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void movieListOf2000Jobs();

private:
    std::unique_ptr<SyncedStoresFixture> stores_;
};

void TestRemoteBenchmark::initTestCase()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    // Recents must be on: the test expects seven of them in every round.
    QSCloudDefaults::addDefault(true, QStringLiteral("QSShowRecents"));
    CentralAccessFactory::resetForTesting();
}

void TestRemoteBenchmark::cleanupTestCase()
{
    CentralAccessFactory::resetForTesting();
    stores_.reset();
}

namespace {

// Every third job is dated, so 2,000 jobs give 667 dated entries with days 1 to 28, far more than
// the seven kept as recents.
QByteArray replyOf(int jobs, int variant)
{
    QJsonArray movies;
    for (int i = 0; i < jobs; ++i) {
        // The number in a name does not follow i: for i = 1 it is 7919 % 2000 = 1919, so the reply
        // is not already in title order; the variant makes every round's names new.
        const QString name = QStringLiteral("Movie %1 %2").arg((i * 7919) % jobs).arg(variant);
        QJsonObject params{{QStringLiteral("name"), name},
                           {QStringLiteral("file"), QStringLiteral("/films/") + name + QStringLiteral(".mkv")},
                           {QStringLiteral("clientid"), QStringLiteral("c%1").arg(i, 7, 10, QLatin1Char('0'))},
                           {QStringLiteral("serverid"), QStringLiteral("s%1").arg(i)},
                           {QStringLiteral("set"), QStringLiteral("Good")},
                           {QStringLiteral("seglen"), QStringLiteral("10")},
                           {QStringLiteral("movieinfo"), QJsonObject{{QStringLiteral("duration"), 5400}}},
                           {QStringLiteral("tags"), QJsonArray{QStringLiteral("kids")}}};
        if (i % 3 == 0)
            params.insert(QStringLiteral("date"),
                          QStringLiteral("2024-01-%1 10:00:00 +0000").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        movies.append(QJsonObject{{QStringLiteral("name"), name},
                                  {QStringLiteral("status"), QStringLiteral("complete")},
                                  {QStringLiteral("convertedpercent"), 100},
                                  {QStringLiteral("params"), params}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("movies"), movies}}).toJson(QJsonDocument::Compact);
}

// Sorts its own copy; with five values it returns the third, and with an even count the upper of
// the two middle values.
qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

void TestRemoteBenchmark::movieListOf2000Jobs()
{
    constexpr int Rounds = 5;
    QList<qint64> parse, decode, whole, mainBusy;
    for (int round = 0; round < Rounds; ++round) {
        const QByteArray bytes = replyOf(2000, round);
        QElapsedTimer timer;
        timer.start();
        const QJsonDocument alone = QJsonDocument::fromJson(bytes);
        parse.append(timer.nsecsElapsed());
        QVERIFY(alone.isObject());
        timer.restart();
        // Parse plus conversion, the same work as building processMovieListJson's argument below.
        const QVariant values = QJsonDocument::fromJson(bytes).toVariant();
        decode.append(timer.nsecsElapsed());
        QVERIFY(values.isValid());

        Remote remote;
        int posted = 0;
        qint64 postedAt = 0;
        const auto token = NotificationCenter::defaultCenter().addObserverForName(
            Remote::MoviesChangedNotification, &remote, [&](const Notification &) {
                // Read from the same timer, so the whole-path time runs from the restart to the
                // post, even when the post comes after the call returns.
                postedAt = timer.nsecsElapsed();
                ++posted;
            });
        timer.restart();
        // What a reply goes through on the main thread: decoding, then the list.
        remote.processMovieListJson(QJsonDocument::fromJson(bytes).toVariant());
        // Covers only the time until processMovieListJson returns; whatever is left runs before
        // the post arrives.
        mainBusy.append(timer.nsecsElapsed());
        remote.waitForRecents();
        // The long timeout gives slow sanitizer builds time to post.
        QTRY_COMPARE_WITH_TIMEOUT(posted, 1, 20000);
        whole.append(postedAt);
        NotificationCenter::defaultCenter().removeObserver(token);
        QCOMPARE(remote.remoteMovies().size(), 2000);
        QCOMPARE(remote.recentMovies().size(), 7);
    }
    const double ratio = double(median(whole)) / double(median(parse));
    qInfo("2,000 jobs: parse alone %.2f ms, parse to values %.2f ms, bytes to notification %.2f ms (%.1f x), "
          "main thread busy %.2f ms",
          median(parse) / 1e6, median(decode) / 1e6, median(whole) / 1e6, ratio, median(mainBusy) / 1e6);
}

QTEST_GUILESS_MAIN(TestRemoteBenchmark)
#include "tst_RemoteBenchmark.moc"
