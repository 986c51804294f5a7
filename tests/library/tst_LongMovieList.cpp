#include "fixtures/BusyMovieList.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/movies/RemoteMovie.h"
#include "platform/NotificationCenter.h"
#include "support/SyncedStoresFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// A helper's list of 2,000 jobs, as its own request delivers it (the parsed JSON document, not
// its variant form): every changed list is applied and posted once, an identical one is not, and
// the variant form of the same reply gives the same movies. The time it takes is measured by the
// movie-list benchmark. A job whose entry did not change keeps its movie object.
class TestLongMovieList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void changedListsPostOnceIdenticalNever();
    void variantFormGivesTheSameMovies();
    void unchangedJobsKeepTheirMovies();

private:
    std::unique_ptr<SyncedStoresFixture> stores_;
};

namespace {
constexpr int Jobs = 2000;

QVariant asDocument(const QByteArray &bytes)
{
    return QVariant::fromValue(QJsonDocument::fromJson(bytes));
}

QStringList titles(const Remote::MovieList &movies)
{
    QStringList result;
    for (const auto &movie : movies)
        result << movie->title();
    return result;
}
} // namespace

void TestLongMovieList::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    QSCloudDefaults::addDefault(true, QStringLiteral("QSShowRecents"));
    LibraryFactories::install();
}

void TestLongMovieList::cleanup()
{
    LibraryFactories::uninstall();
    stores_.reset();
}

void TestLongMovieList::changedListsPostOnceIdenticalNever()
{
    const QByteArray replies[2] = {BusyMovieList::reply(Jobs, 0), BusyMovieList::reply(Jobs, 1)};
    Remote remote;
    int posts = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, Remote::MoviesChangedNotification,
                                                    [&posts](const Notification &) { ++posts; });
    for (int round = 0; round < 3; ++round) {
        remote.processMovieListJson(asDocument(replies[round % 2]));
        remote.waitForRecents();
        QTRY_COMPARE(posts, round + 1);
    }
    const auto movies = remote.remoteMovies();
    QCOMPARE(movies.size(), Jobs);
    const QStringList sorted = titles(movies);
    QVERIFY(std::is_sorted(sorted.cbegin(), sorted.cend(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
    const auto first = std::dynamic_pointer_cast<RemoteMovie>(movies.first());
    QVERIFY(first);
    // The params are made from the JSON entry when first asked.
    QCOMPARE(first->params()->setDescription(), QStringLiteral("High quality"));
    QCOMPARE(remote.recentMovies().size(), 7);

    remote.processMovieListJson(asDocument(replies[0])); // the list just applied, again
    remote.waitForRecents();
    QCoreApplication::processEvents();
    QCOMPARE(posts, 3);
    NotificationCenter::defaultCenter().removeObserver(&observer);
}

void TestLongMovieList::variantFormGivesTheSameMovies()
{
    const QByteArray reply = BusyMovieList::reply(50, 0);
    Remote fromDocument;
    Remote fromVariant;
    fromDocument.processMovieListJson(asDocument(reply));
    fromVariant.processMovieListJson(QJsonDocument::fromJson(reply).toVariant());
    fromDocument.waitForRecents();
    fromVariant.waitForRecents();
    const auto a = fromDocument.remoteMovies();
    const auto b = fromVariant.remoteMovies();
    QCOMPARE(a.size(), 50);
    QCOMPARE(titles(a), titles(b));
    for (qsizetype i = 0; i < a.size(); ++i) {
        QVERIFY(a[i]->isEqualTo(*b[i]));
        QCOMPARE(a[i]->clientId(), b[i]->clientId());
        QCOMPARE(a[i]->dateSeconds(), b[i]->dateSeconds());
        QCOMPARE(a[i]->status(), b[i]->status());
    }
    QCoreApplication::processEvents();
}

void TestLongMovieList::unchangedJobsKeepTheirMovies()
{
    // Variants 0 and 1 differ in which tenth of the jobs is converting: a fifth of the entries change.
    constexpr int jobs = 200;
    const QJsonArray first =
        QJsonDocument::fromJson(BusyMovieList::reply(jobs, 0)).object().value(QLatin1String("movies")).toArray();
    const QJsonArray second =
        QJsonDocument::fromJson(BusyMovieList::reply(jobs, 1)).object().value(QLatin1String("movies")).toArray();
    Remote remote;
    remote.processMovieListJson(asDocument(BusyMovieList::reply(jobs, 0)));
    remote.waitForRecents();
    QHash<QString, std::shared_ptr<RemoteMovieItem>> before;
    for (const auto &movie : remote.remoteMovies())
        before.insert(movie->serverId(), movie);
    QCOMPARE(before.size(), jobs);

    remote.processMovieListJson(asDocument(BusyMovieList::reply(jobs, 1)));
    remote.waitForRecents();
    const auto after = remote.remoteMovies();
    QCOMPARE(after.size(), jobs);
    int kept = 0;
    for (int i = 0; i < jobs; ++i) {
        const QJsonObject entry = second.at(i).toObject();
        const QString serverId = QStringLiteral("srv-%1").arg(i);
        const auto found = std::find_if(after.cbegin(), after.cend(),
                                        [&serverId](const auto &movie) { return movie->serverId() == serverId; });
        QVERIFY(found != after.cend());
        // Every movie shows its job's entry of the latest list.
        QCOMPARE((*found)->jsonEntry(), entry);
        const bool unchanged = first.at(i).toObject() == entry;
        QCOMPARE(found->get() == before.value(serverId).get(), unchanged);
        kept += unchanged ? 1 : 0;
    }
    QCOMPARE(kept, jobs * 4 / 5);
    const QStringList sorted = titles(after);
    QVERIFY(std::is_sorted(sorted.cbegin(), sorted.cend(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));

    // A job gone from the helper is gone from the list; the others stay as they were.
    QJsonArray shorter = second;
    shorter.removeAt(0);
    remote.processMovieListJson(
        QVariant::fromValue(QJsonDocument(QJsonObject{{QStringLiteral("movies"), shorter}})));
    remote.waitForRecents();
    const auto last = remote.remoteMovies();
    QCOMPARE(last.size(), jobs - 1);
    for (const auto &movie : last) {
        QVERIFY(movie->serverId() != QStringLiteral("srv-0"));
        QVERIFY(after.contains(movie));
    }
    QCoreApplication::processEvents();
}

QTEST_GUILESS_MAIN(TestLongMovieList)
#include "tst_LongMovieList.moc"
