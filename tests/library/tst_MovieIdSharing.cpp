#include "foundation/QSCloudDefaults.h"
#include "helperlink/Params.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/movies/RemoteMovie.h"
#include "platform/Paths.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// A finished job of the helper's list, with its parameters.
QVariantMap job(const QString &serverId, const QStringList &tags)
{
    QVariantMap params{{QStringLiteral("name"), QStringLiteral("Big Buck")},
                       {QStringLiteral("file"), QStringLiteral("/m/Big Buck.mkv")},
                       {QStringLiteral("clientid"), QStringLiteral("ab12cd34")},
                       {QStringLiteral("tags"), QVariantList(tags.cbegin(), tags.cend())},
                       {QStringLiteral("movieinfo"), QVariantMap{{QStringLiteral("duration"), 5400.0}}}};
    if (!serverId.isNull())
        params.insert(QStringLiteral("serverid"), serverId);
    return {{QStringLiteral("name"), QStringLiteral("Big Buck")},
            {QStringLiteral("status"), QStringLiteral("4")},
            {QStringLiteral("params"), params}};
}

// The local copy of a helper movie as a finished copy leaves it: the playlist and the helper's
// parameters in "params.txt". Listed as the local folder's factory lists it.
std::shared_ptr<Movie> localCopyOf(RemoteMovie &helperMovie, const QString &name)
{
    const QString folder = QDir(Paths::documentsDir()).filePath(name);
    if (!QDir().mkpath(folder))
        return nullptr;
    QFile playlist(folder + QStringLiteral("/stream.m3u8"));
    if (!playlist.open(QIODevice::WriteOnly) || playlist.write("#EXTM3U\nstream-001.ts\n#EXT-X-ENDLIST\n") < 0)
        return nullptr;
    playlist.close();
    if (!helperMovie.params()->saveToFile(folder + QStringLiteral("/params.txt")))
        return nullptr;
    return Movie::movieForPath(folder);
}

QSet<QString> set(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

class TestMovieIdSharing : public QObject
{
    Q_OBJECT
private slots:
    void positionAndWatchedFollowTheServerId();
    void tagsTravelWithTheCopy();
    void copyWithoutServerIdKeepsItsOwnState();
};

void TestMovieIdSharing::positionAndWatchedFollowTheServerId()
{
    SyncedStoresFixture fixture;
    RemoteMovie helperMovie(job(QStringLiteral("job42"), {}));
    const auto local = localCopyOf(helperMovie, QStringLiteral("Big Buck"));
    QVERIFY(qobject_cast<LocalFolderMovie *>(local.get()));

    QCOMPARE(local->serverIdOrHash(), QStringLiteral("job42"));
    QCOMPARE(helperMovie.serverIdOrHash(), QStringLiteral("job42"));
    QVERIFY(!helperMovie.hasBeenWatched());
    QVERIFY(!local->hasBeenWatched());

    // Played from the helper, ended at 20 minutes: the copy starts there and counts as watched.
    helperMovie.playbackStarted();
    helperMovie.savePosition(1200, 5400);
    QCOMPARE(local->savedPosition(), 1200.0);
    QVERIFY(local->hasBeenWatched());
    QCOMPARE(QSCloudDefaults::doubleForKey(QStringLiteral("QS-moviepos-job42")), 1200.0);

    // Then played on the copy while away: the helper movie goes on from there.
    local->savePosition(2000, 5400);
    QCOMPARE(helperMovie.savedPosition(), 2000.0);
    // Ended near the end on the copy: both start again from the top.
    local->savePosition(5390, 5400);
    QCOMPARE(helperMovie.savedPosition(), 1.0);
    QVERIFY(helperMovie.hasBeenWatched());
}

void TestMovieIdSharing::tagsTravelWithTheCopy()
{
    SyncedStoresFixture fixture;
    RemoteMovie helperMovie(job(QStringLiteral("job7"), {QStringLiteral("kids"), QStringLiteral("sci-fi")}));
    const auto local = localCopyOf(helperMovie, QStringLiteral("Tagged"));
    QVERIFY(local);
    QCOMPARE(local->tags(), set({QStringLiteral("kids"), QStringLiteral("sci-fi")}));
    QCOMPARE(local->tags(), helperMovie.tags());

    // Tagged on the device, the copy keeps its tags when listed again, and its id stays the helper's.
    local->setTags({QStringLiteral("kids"), QStringLiteral("travel")});
    const auto relisted = Movie::movieForPath(QDir(Paths::documentsDir()).filePath(QStringLiteral("Tagged")));
    QVERIFY(relisted);
    QCOMPARE(relisted->tags(), set({QStringLiteral("kids"), QStringLiteral("travel")}));
    QCOMPARE(relisted->serverIdOrHash(), QStringLiteral("job7"));
}

void TestMovieIdSharing::copyWithoutServerIdKeepsItsOwnState()
{
    SyncedStoresFixture fixture;
    RemoteMovie helperMovie(job(QString(), {}));
    const auto local = localCopyOf(helperMovie, QStringLiteral("Old copy"));
    QVERIFY(local);
    const QString path = QDir(Paths::documentsDir()).filePath(QStringLiteral("Old copy"));
    QCOMPARE(local->serverIdOrHash(), Movie::md5Hex(path));
    QVERIFY(local->serverIdOrHash() != helperMovie.serverIdOrHash());

    local->savePosition(600, 5400);
    QCOMPARE(helperMovie.savedPosition(), 1.0);
    QVERIFY(!helperMovie.hasBeenWatched());
}

QTEST_GUILESS_MAIN(TestMovieIdSharing)
#include "tst_MovieIdSharing.moc"
