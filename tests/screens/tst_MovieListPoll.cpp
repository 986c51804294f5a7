#include "fixtures/SampleHelper.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "screens/MovieListPoll.h"
#include "support/SyncedStoresFixture.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString Password = QStringLiteral("s3cret");

QJsonObject entry(const QString &name)
{
    const QJsonObject params{{QStringLiteral("name"), name},
                             {QStringLiteral("file"), QStringLiteral("/m/") + name + QStringLiteral(".mp4")}};
    return {{QStringLiteral("name"), name}, {QStringLiteral("status"), QStringLiteral("complete")},
            {QStringLiteral("convertedpercent"), 100}, {QStringLiteral("params"), params}};
}

} // namespace

// The poll of the movie list against a real helper on loopback.
class TestMovieListPoll : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aConnectionCheckOnItsWayDoesNotHoldBackTheList();

private:
    // Requests of the movies command the helper has let through and not yet answered.
    int heldLists() const;

    std::unique_ptr<SyncedStoresFixture> stores_;
    std::unique_ptr<QTemporaryDir> folders_;
    std::unique_ptr<SampleHelper> helper_;
};

void TestMovieListPoll::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
    CentralAccessFactory::resetForTesting();
    folders_ = std::make_unique<QTemporaryDir>();
    SampleHelper::Options options;
    options.password = Password;
    options.rootFolder = folders_->path();
    options.jobsFolder = folders_->filePath(QStringLiteral("jobs"));
    options.jobsPaused = true;
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());
}

void TestMovieListPoll::cleanup()
{
    // Ends the request still held.
    helper_.reset();
    CentralAccessFactory::resetForTesting();
    folders_.reset();
    stores_.reset();
}

int TestMovieListPoll::heldLists() const
{
    int held = 0;
    for (const SampleHelper::LoggedRequest &request : helper_->requestLog())
        held += request.command == QLatin1String("movies") && request.authAccepted && request.status == 0 ? 1 : 0;
    return held;
}

// The computers list checks a saved remote's connection with a movie list it does not apply. While
// such a check is on its way, the movie list's poll must still ask for the list, or the change
// reaches the screen only when a later poll finds no check on its way.
void TestMovieListPoll::aConnectionCheckOnItsWayDoesNotHoldBackTheList()
{
    helper_->addMovieEntry(entry(QStringLiteral("alpha")));
    auto remote = std::make_shared<Remote>();
    remote->setIsSavedRemote(true);
    remote->setHost(helper_->baseUrl());
    CentralAccessFactory::sharedFactory().setPassword(Password, remote->remoteId());
    QVERIFY(MovieListPoll::updateUnlessInFlight(*remote));
    QTRY_COMPARE_WITH_TIMEOUT(remote->remoteMovies().size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(remote->operations().isEmpty(), 20000);

    // The helper holds the check's reply (far past the test's end: the helper's stop ends it).
    helper_->setDelay(QStringLiteral("movies"), 10min, 1);
    helper_->addMovieEntry(entry(QStringLiteral("beta")));
    remote->checkConnection();
    QTRY_COMPARE_WITH_TIMEOUT(heldLists(), 1, 20000);
    QVERIFY(!MovieListPoll::requestInFlight(*remote));

    QVERIFY(MovieListPoll::updateUnlessInFlight(*remote));
    QVERIFY(MovieListPoll::requestInFlight(*remote));
    // A second poll while the list is on its way does not replace it.
    QVERIFY(!MovieListPoll::updateUnlessInFlight(*remote));
    QTRY_COMPARE_WITH_TIMEOUT(remote->remoteMovies().size(), 2, 20000);
    // The check is still held: the list came with the poll's own request.
    QCOMPARE(heldLists(), 1);
}

QTEST_MAIN(TestMovieListPoll)
#include "tst_MovieListPoll.moc"
