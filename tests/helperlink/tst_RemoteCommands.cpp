/*
 * Exercises a Remote's commands against a local SampleHelper and checks both the remote's state
 * and what the helper saw. Before each test, init builds fresh stores, registers defaults, resets
 * the shared access factory, makes temporary root and jobs folders and starts the helper; cleanup
 * tears these down in reverse. makeRemote points a saved remote at the helper and files its
 * password in the factory under the remote's id. After each command, settle waits until the remote
 * has no operations and its notifications are delivered. Tests then read the remote, Recorder
 * copies of notifications, and the helper's request log, with faults, delays and bodies set on the
 * helper to force each case.
 */
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/DirectoryFactory.h"
#include "helperlink/HelperRequestManager.h"
#include "helperlink/NetService.h"
#include "helperlink/Remote.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "support/FakeNetService.h"
#include "support/LogCapture.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString Password = QStringLiteral("s3cret");

// Every notification of one name from one sender, in order.
class Recorder
{
public:
    // The observer lambda captures this, so a Recorder must stay where it was built while
    // registered; every test keeps it as a local. Each delivered notification appends its
    // userInfo.
    Recorder(const QString &name, QObject *sender)
        : token_(NotificationCenter::defaultCenter().addObserverForName(
              name, sender, [this](const Notification &n) { userInfos.append(n.userInfo); }))
    {
    }
    // Unregisters so no later notification calls into a destroyed Recorder.
    ~Recorder() { NotificationCenter::defaultCenter().removeObserver(token_); }
    int count() const { return int(userInfos.size()); }
    // In delivery order; tests index it to read the result or errorMessage of a given
    // notification.
    QList<QVariantMap> userInfos;

private:
    NotificationCenter::Token token_;
};

// One complete (100 percent) entry for the helper's movie list; params always carry name and file
// /m/<name>.mp4, and date and serverid only when given. Example: entry("a") gives params {name: a,
// file: /m/a.mp4}. In movieListWithEtag only dated entries end up among the recents.
QJsonObject entry(const QString &name, const QString &date = {}, const QString &serverId = {})
{
    QJsonObject params{{QStringLiteral("name"), name}, {QStringLiteral("file"), QStringLiteral("/m/") + name + ".mp4"}};
    if (!date.isEmpty())
        params.insert(QStringLiteral("date"), date);
    if (!serverId.isEmpty())
        params.insert(QStringLiteral("serverid"), serverId);
    return {{QStringLiteral("name"), name}, {QStringLiteral("status"), QStringLiteral("complete")},
            {QStringLiteral("convertedpercent"), 100}, {QStringLiteral("params"), params}};
}

// Keeps the remote's order, so comparisons also check its sorting.
QStringList titles(const Remote::MovieList &movies)
{
    QStringList result;
    for (const auto &movie : movies)
        result.append(movie->title());
    return result;
}

} // namespace

// QtTest runs each private slot as a test, calling init before and cleanup after each one; a slot
// ending in _data supplies the rows for its namesake.
class TestRemoteCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loginRightAndWrongPassword_data();
    void loginRightAndWrongPassword();
    void refusalOfAnEarlierPasswordLeavesTheLogin();
    void logoutForgetsThePassword();
    void helperRestartRenewsTheChallenge();
    void movieListWithEtag();
    void movieListBodies_data();
    void movieListBodies();
    void threeCountedFailuresDrop();
    void cancelledListDoesNotCount();
    void listReadOffTheMainThread_data();
    void listReadOffTheMainThread();
    void timeoutCounts();
    void ownFailuresLeaveTheConnection();
    void browsePages();
    void infoWithSortedTracks();
    void infoFromARealClip();
    void create2WithClientIdAndEscaping();
    void create2Failure();
    void oldHelperGetsTheUpdateAlert();
    void renameAndDeleteThroughTheHelper();
    void serverInfo();
    void probeAfterAFailure();
    void twoConnectionsPerHost();
    void droppedRemoteFreesItsSlots();
    void noSecretInAnyLogLine();

private:
    // A null password stores nothing in the factory.
    std::shared_ptr<Remote> makeRemote(const QString &password = Password);
    // True only if, after every wait, the remote has no operation left.
    bool settle(Remote &remote);
    // Requests of the command the helper let through.
    int accepted(const QString &command) const;

    // Created first and reset last; timeoutCounts advances its scheduler to drive request
    // timeouts.
    std::unique_ptr<SyncedStoresFixture> stores_;
    // Holds root/Films and jobs for the helper; removed after the helper is gone.
    std::unique_ptr<QTemporaryDir> folders_;
    // Every remote here talks to it; its request log records command, target, status, auth scheme
    // and whether auth was presented or accepted.
    std::unique_ptr<SampleHelper> helper_;
};

void TestRemoteCommands::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    QSCloudDefaults::addDefault(true, QStringLiteral("QSShowRecents"));
    QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
    // Drops passwords filed by an earlier test so each starts with none.
    CentralAccessFactory::resetForTesting();
    folders_ = std::make_unique<QTemporaryDir>();
    // browsePages expects the root to list only this Films folder.
    QVERIFY(QDir(folders_->path()).mkpath(QStringLiteral("root/Films")));
    SampleHelper::Options options;
    options.password = Password;
    options.rootFolder = folders_->path() + QStringLiteral("/root");
    options.jobsFolder = folders_->path() + QStringLiteral("/jobs");
    options.jobsPaused = true;
    helper_ = std::make_unique<SampleHelper>(options);
    // A helper that fails to start fails the test before it runs.
    QVERIFY(helper_->start());
}

void TestRemoteCommands::cleanup()
{
    // The helper stops before the factory reset and before its folders are deleted, the reverse of
    // init.
    helper_.reset();
    CentralAccessFactory::resetForTesting();
    folders_.reset();
    stores_.reset();
}

std::shared_ptr<Remote> TestRemoteCommands::makeRemote(const QString &password)
{
    auto remote = std::make_shared<Remote>();
    remote->setIsSavedRemote(true);
    remote->setHost(helper_->baseUrl());
    // isNull, not isEmpty: loginRightAndWrongPassword passes QString() to start with no stored
    // password, while an empty but non-null string would still be stored.
    if (!password.isNull())
        CentralAccessFactory::sharedFactory().setPassword(password, remote->remoteId());
    return remote;
}

// Waits until the remote's requests (and whatever they start) are done and their notifications
// delivered.
bool TestRemoteCommands::settle(Remote &remote)
{
    // Gives up after 20 s and returns false so the caller's QVERIFY fails.
    if (!QTest::qWaitFor([&remote] { return remote.operations().isEmpty(); }, 20000))
        return false;
    // The second wait and processEvents cover recents work and events started by the notifications
    // that sendPostedEvents just delivered; the final check catches operations those notifications
    // began.
    remote.waitForRecents();
    // Delivers what the finished requests and the recents posted to the main thread.
    QCoreApplication::sendPostedEvents();
    remote.waitForRecents();
    QCoreApplication::processEvents();
    return remote.operations().isEmpty();
}

// Refused or unauthenticated requests are not counted; movieListWithEtag expects 2 after two
// accepted lists.
int TestRemoteCommands::accepted(const QString &command) const
{
    int count = 0;
    for (const auto &request : helper_->requestLog())
        count += request.command == command && request.authAccepted ? 1 : 0;
    return count;
}

void TestRemoteCommands::loginRightAndWrongPassword_data()
{
    QTest::addColumn<bool>("basic");
    QTest::addColumn<bool>("digest");
    QTest::newRow("basic") << true << false;
    QTest::newRow("digest") << false << true;
    QTest::newRow("both") << true << true;
}

// Walks one remote through no password, a wrong one, the right one and a wrong one again, checking
// status text, the helper's log and that no refusal counts as a failed connection.
void TestRemoteCommands::loginRightAndWrongPassword()
{
    QFETCH(bool, basic);
    QFETCH(bool, digest);
    helper_->setChallenges(basic, digest);
    // Null, so the first check has no password and the status asks for one.
    auto remote = makeRemote(QString());
    Recorder auth(Remote::AuthChangedNotification, remote.get());

    remote->checkPassword();
    QVERIFY(settle(*remote));
    QVERIFY(remote->isConnected());
    QVERIFY(!remote->authed());
    QCOMPARE(remote->status(), QStringLiteral("Please enter your password"));

    remote->setPassword(QStringLiteral("wrong"));
    QVERIFY(settle(*remote));
    QVERIFY(remote->isConnected());
    QVERIFY(!remote->authed());
    QCOMPARE(remote->status(), QStringLiteral("Incorrect password, please try again"));
    auto log = helper_->requestLog();
    // The wrong password was sent and refused with 401, so the remote stays connected but not
    // authed.
    QVERIFY(log.last().authPresented);
    QVERIFY(!log.last().authAccepted);
    QCOMPARE(log.last().status, 401);

    // The changed password really reaches the helper (nothing reuses an earlier answer).
    remote->setPassword(Password);
    QVERIFY(settle(*remote));
    QVERIFY(remote->authed());
    QCOMPARE(remote->status(), QStringLiteral("Connected"));
    log = helper_->requestLog();
    QVERIFY(log.last().authAccepted);
    // With both challenges offered the remote answers Digest; otherwise it answers the one
    // offered.
    QCOMPARE(log.last().authScheme, digest ? QStringLiteral("Digest") : QStringLiteral("Basic"));
    // The accepted request is the getpath command.
    QCOMPARE(log.last().command, QStringLiteral("getpath"));

    remote->setPassword(QStringLiteral("wrong again"));
    QVERIFY(settle(*remote));
    QVERIFY(!remote->authed());
    QVERIFY(!helper_->requestLog().last().authAccepted);
    // At least four, one per login change above; the test does not fix how many each change posts.
    QVERIFY(auth.count() >= 4);
    // None of the 401 refusals counted as a failed connection.
    QCOMPARE(remote->failedConnections(), 0);
}

// The helper's password changed: a list asked for with the old password is refused only after
// the new one, typed meanwhile, was accepted. The remote stays logged in, as the refusal says
// nothing of the password now in use; the next list comes.
void TestRemoteCommands::refusalOfAnEarlierPasswordLeavesTheLogin()
{
    // The single movies request is held 1.5 s and then answered 401; meanwhile the helper's
    // password and the remote's both become the new key.
    const QString changed = QStringLiteral("changed-key");
    auto remote = makeRemote();
    remote->checkPassword();
    QVERIFY(settle(*remote));
    QVERIFY(remote->authed());
    SampleHelper::Fault refusal;
    refusal.delay = std::chrono::milliseconds(1500);
    refusal.action = SampleHelper::Fault::Action::Replace;
    refusal.status = 401;
    refusal.body = "Authorization required";
    refusal.times = 1;
    helper_->setFault(QStringLiteral("movies"), refusal);
    remote->updateMovieList();
    // Waits until the helper holds the list request, so it went out with the old password before
    // either change.
    QTRY_COMPARE(helper_->requestCount(QStringLiteral("movies")), 1);
    helper_->setPassword(changed);
    // Whether the remote was logged in at each change of its login heard from here on.
    QList<bool> loggedIn;
    const NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserverForName(
        Remote::AuthChangedNotification, remote.get(), [&loggedIn, &remote](const Notification &) { loggedIn << remote->authed(); });
    remote->setPassword(changed);
    QVERIFY(settle(*remote));
    NotificationCenter::defaultCenter().removeObserver(token);
    const auto log = helper_->requestLog();
    // The first movies request in the log is the delayed one, as only one list was asked for
    // before this point.
    const auto refused = std::find_if(log.cbegin(), log.cend(), [](const auto &request) {
        return request.command == QLatin1String("movies");
    });
    QVERIFY(refused != log.cend());
    QCOMPARE(refused->status, 401);
    // The refusal was answered after the last request, the accepted new password, proving the
    // order this test is about.
    QVERIFY(refused->answeredMs > log.last().answeredMs);
    QVERIFY(remote->authed());
    QCOMPARE(remote->status(), QStringLiteral("Connected"));
    // Guards against passing with no login change heard at all.
    QVERIFY(!loggedIn.isEmpty());
    QVERIFY2(!loggedIn.contains(false), "the refusal of the earlier password logged the remote out");
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    QVERIFY(remote->authed());
    QCOMPARE(helper_->requestLog().last().status, 200);
}

// Logout sends exactly one logout request, nulls the stored password and leaves the remote asking
// for one.
void TestRemoteCommands::logoutForgetsThePassword()
{
    auto remote = makeRemote();
    remote->checkPassword();
    QVERIFY(settle(*remote));
    QVERIFY(remote->authed());
    remote->logout();
    QVERIFY(settle(*remote));
    QVERIFY(remote->password().isNull());
    QVERIFY(!remote->authed());
    QCOMPARE(remote->status(), QStringLiteral("Please enter your password"));
    QCOMPARE(helper_->requestCount(QStringLiteral("logout")), 1);
}

void TestRemoteCommands::helperRestartRenewsTheChallenge()
{
    // Digest only, so the nonce the helper issued matters.
    helper_->setChallenges(false, true);
    auto remote = makeRemote();
    remote->checkPassword();
    QVERIFY(settle(*remote));
    remote->checkPassword(); // answered up front from the noted challenge
    QVERIFY(settle(*remote));
    // Three requests over two checks: the first took two, the second one.
    QCOMPARE(helper_->requestLog().size(), 3);
    QVERIFY(helper_->requestLog().last().authAccepted);
    // A restarted helper no longer knows the old nonce: the fresh challenge is answered once.
    const int port = helper_->port();
    helper_->stop();
    QVERIFY(helper_->start(QStringLiteral("127.0.0.1"), port));
    remote->checkPassword();
    QVERIFY(settle(*remote));
    QVERIFY(remote->authed());
    QCOMPARE(remote->status(), QStringLiteral("Connected"));
    QVERIFY(helper_->requestLog().last().authAccepted);
}

void TestRemoteCommands::movieListWithEtag()
{
    // Zulu and alpha are dated, Mike is not.
    helper_->addMovieEntry(entry(QStringLiteral("Zulu"), QStringLiteral("2024-01-02 10:00:00 +0000")));
    helper_->addMovieEntry(entry(QStringLiteral("alpha"), QStringLiteral("2024-01-03 10:00:00 +0000")));
    helper_->addMovieEntry(entry(QStringLiteral("Mike")));
    auto remote = makeRemote();
    Recorder movies(Remote::MoviesChangedNotification, remote.get());

    remote->updateMovieList();
    QVERIFY(settle(*remote));
    QVERIFY(remote->isConnected());
    // Titles sort regardless of case; recents hold only dated entries, later date first, so alpha
    // precedes Zulu.
    QCOMPARE(titles(remote->remoteMovies()), (QStringList{"alpha", "Mike", "Zulu"}));
    QCOMPARE(titles(remote->recentMovies()), (QStringList{"alpha", "Zulu"}));
    QCOMPARE(movies.count(), 1);
    const QString etag = remote->lastMovieListEtag();
    QVERIFY(!etag.isEmpty());

    // Same tag: nothing is applied.
    const auto before = remote->remoteMovies();
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    QCOMPARE(movies.count(), 1);
    // Same pointer: the unchanged list left the movie objects in place.
    QCOMPARE(remote->remoteMovies().first(), before.first());
    // Both lists were really fetched and accepted; only applying the second was skipped.
    QCOMPARE(accepted(QStringLiteral("movies")), 2);

    // A real change: one notification, a new tag.
    helper_->addMovieEntry(entry(QStringLiteral("beta"), QStringLiteral("2024-01-04 10:00:00 +0000")));
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    QCOMPARE(movies.count(), 2);
    QCOMPARE(titles(remote->recentMovies()), (QStringList{"beta", "alpha", "Zulu"}));
    QVERIFY(remote->lastMovieListEtag() != etag);

    // Clearing applies whatever comes next.
    remote->clearAndUpdateMovieList();
    QVERIFY(settle(*remote));
    // Clearing raises the count by two, and all four helper entries are now held.
    QCOMPARE(movies.count(), 4);
    QCOMPARE(remote->remoteMovies().size(), 4);

    // A connection check leaves the list and the tag alone.
    helper_->addMovieEntry(entry(QStringLiteral("gamma")));
    const QString tag = remote->lastMovieListEtag();
    remote->checkConnection();
    QVERIFY(settle(*remote));
    QCOMPARE(remote->lastMovieListEtag(), tag);
    QCOMPARE(remote->remoteMovies().size(), 4);
}

// Bodies served for movies after one good list, and whether each counts as a failed connection;
// only the non-JSON HTML does. In every row the earlier list of one movie survives.
void TestRemoteCommands::movieListBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("counted");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one blank") << QByteArray(" ") << false;
    QTest::newRow("not JSON") << QByteArray("<html>oops</html>") << true;
    QTest::newRow("array") << QByteArray("[1,2]") << false;
}

void TestRemoteCommands::movieListBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, counted);
    helper_->addMovieEntry(entry(QStringLiteral("a")));
    auto remote = makeRemote();
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    QCOMPARE(remote->remoteMovies().size(), 1);
    // Replaces only the movies answer.
    helper_->setBody(QStringLiteral("movies"), body);
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    QCOMPARE(remote->failedConnections(), counted ? 1 : 0);
    QCOMPARE(remote->remoteMovies().size(), 1);
}

// Three 500 answers: the remote stays connected after the first two and drops on the third, which
// posts one status change and one movies change, clears the list and nulls the tag.
void TestRemoteCommands::threeCountedFailuresDrop()
{
    helper_->addMovieEntry(entry(QStringLiteral("a")));
    auto remote = makeRemote();
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    QVERIFY(remote->isConnected());
    Recorder status(Remote::StatusChangedNotification, remote.get());
    Recorder movies(Remote::MoviesChangedNotification, remote.get());

    helper_->setStatus(QStringLiteral("movies"), 500, "{}");
    for (int i = 1; i <= 3; ++i) {
        remote->updateMovieList();
        QVERIFY(settle(*remote));
        QCOMPARE(remote->isConnected(), i < 3);
    }
    QCOMPARE(status.count(), 1);
    QCOMPARE(movies.count(), 1);
    QVERIFY(!remote->hasMovieList());
    QVERIFY(remote->lastMovieListEtag().isNull());

    // One good list afterwards reconnects, resets the count to zero and brings the entry back.
    helper_->clearFaults();
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    QVERIFY(remote->isConnected());
    QCOMPARE(remote->failedConnections(), 0);
    QCOMPARE(remote->remoteMovies().size(), 1);
}

void TestRemoteCommands::cancelledListDoesNotCount()
{
    auto remote = makeRemote();
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    QVERIFY(remote->isConnected());
    // A helper slower than the 0.5 s poll: every list is replaced by the next before it answers.
    helper_->setDelay(QStringLiteral("movies"), 300ms);
    for (int i = 0; i < 6; ++i)
        remote->updateMovieList();
    QVERIFY(settle(*remote));
    QVERIFY(remote->isConnected());
    QCOMPARE(remote->failedConnections(), 0);
    QVERIFY(remote->hasMovieList());
}

void TestRemoteCommands::listReadOffTheMainThread_data()
{
    QTest::addColumn<bool>("cancelWhileRead");
    QTest::newRow("delivered") << false;
    QTest::newRow("cancelled while read") << true;
}

// Sends a raw movie-list request whose reply is read by a background reader that the test holds,
// checking that reading runs off the main thread, that the request stays in flight meanwhile, and
// that a cancel during the read yields one cancelled failure and no success.
void TestRemoteCommands::listReadOffTheMainThread()
{
    QFETCH(bool, cancelWhileRead);
    helper_->addMovieEntry(entry(QStringLiteral("a")));
    helper_->addMovieEntry(entry(QStringLiteral("b")));
    auto remote = makeRemote();
    // entered tells the test the reader is running; release holds the reader until the test lets
    // it go.
    QSemaphore entered;
    QSemaphore release;
    // However the test ends, the reader is let go and done before its semaphores go.
    const auto letGo = qScopeGuard([&release] {
        // Releasing before waitForDone lets a still-blocked reader return, so the wait cannot
        // hang.
        release.release();
        QThreadPool::globalInstance()->waitForDone();
    });
    // Starts true, so only a reader run off the main thread clears it.
    std::atomic<bool> readOnMain{true};
    int successes = 0;
    int failures = 0;
    bool cancelled = false;
    QVariant delivered;
    QPointer<HelperRequest> request = remote->getJSONWithPartialPath(
        QStringLiteral("secure?command=movies"), Remote::RequestMovieList, false, {},
        [&](HelperRequest *, const QVariant &reply) {
            ++successes;
            delivered = reply;
        },
        [&](HelperRequest *failed) {
            ++failures;
            cancelled = failed->isCancelled();
        });
    QVERIFY(request);
    request->setBackgroundReader([&](const QJsonDocument &document) {
        readOnMain = isMainThread();
        entered.release();
        release.acquire();
        // Counts the movies array; with the two entries added above, the success callback gets 2.
        return QVariant(document.object().value(QLatin1String("movies")).toArray().size());
    });
    remote->startOperation(request);
    // Waits until the reader has started and is blocked on release.
    QTRY_VERIFY_WITH_TIMEOUT(entered.available() == 1, 20000);
    QVERIFY(!readOnMain);
    // While its reply is read the request is still in flight: a poll sends no other.
    QCOMPARE(remote->operations(), QList<HelperRequest *>{request.data()});
    if (cancelWhileRead)
        request->cancel();
    // The scope guard releases once more at the end; nothing acquires again, so that permit goes
    // unused.
    release.release();
    QThreadPool::globalInstance()->waitForDone();
    QTRY_VERIFY(!request);
    // Delivers what the request's end posted before the counts are checked.
    QCoreApplication::processEvents();
    QCOMPARE(successes, cancelWhileRead ? 0 : 1);
    QCOMPARE(failures, cancelWhileRead ? 1 : 0);
    QCOMPARE(cancelled, cancelWhileRead);
    if (!cancelWhileRead)
        QCOMPARE(delivered.toInt(), 2);
}

void TestRemoteCommands::timeoutCounts()
{
    auto remote = makeRemote();
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    // Holds the next movies answer for 20 s, longer than the remote's timeout, which the scheduler
    // drives here.
    helper_->setDelay(QStringLiteral("movies"), 20s, 1);
    const int before = helper_->requestCount(QStringLiteral("movies"));
    remote->updateMovieList();
    QTRY_COMPARE(helper_->requestCount(QStringLiteral("movies")), before + 1);
    // One millisecond short of the timeout the request is still pending.
    stores_->scheduler.advance(HelperRequest::TimeoutMs - 1);
    QTest::qWait(20); // proves that the request is not given up before its time
    QCOMPARE(remote->operations().size(), 1);
    // The last millisecond times it out: one counted failure, below the three that drop the
    // connection.
    stores_->scheduler.advance(1);
    QVERIFY(settle(*remote));
    QCOMPARE(remote->failedConnections(), 1);
    QVERIFY(remote->isConnected());
}

void TestRemoteCommands::ownFailuresLeaveTheConnection()
{
    auto remote = makeRemote();
    remote->checkPassword();
    QVERIFY(settle(*remote));
    // After login every command answers 500; failures of server info, movie info and a directory
    // change count for nothing and keep the login.
    helper_->setStatus(QStringLiteral("*"), 500, "{}");
    remote->updateServerInfo();
    remote->getInfo(QStringLiteral("/x.mp4"));
    remote->setSpecialDirectory(QStringLiteral("...home..."));
    QVERIFY(settle(*remote));
    QCOMPARE(remote->failedConnections(), 0);
    QVERIFY(remote->authed());
}

// An empty clip.mp4 in Films; the home listing shows the root, a path list from "/" to the root,
// and only the Films folder.
void TestRemoteCommands::browsePages()
{
    QFile file(helper_->rootFolder() + QStringLiteral("/Films/clip.mp4"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto remote = makeRemote();
    Recorder changed(Remote::DirectoryChangedNotification, remote.get());
    remote->setSpecialDirectory(QStringLiteral("...home..."));
    QVERIFY(settle(*remote));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(remote->currentDir(), helper_->rootFolder());
    QCOMPARE(remote->pathList().first(), QStringLiteral("/"));
    QCOMPARE(remote->pathList().last(), helper_->rootFolder());
    const auto page = remote->directoryForPage(remote->pageOfCurrentDirectory());
    QVERIFY(!page->isLoading());
    QVERIFY(page->message().isEmpty());
    QCOMPARE(page->files().size(), 1);
    QCOMPARE(page->files().first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Films"));
    QCOMPARE(page->files().first().toMap().value(QStringLiteral("type")).toString(), QStringLiteral("dir"));
    // One accepted browse per directory page.
    QCOMPARE(accepted(QStringLiteral("browse")), remote->directoryPagesCount());

    remote->setCurrentDir(helper_->rootFolder() + QStringLiteral("/Films"), true);
    QVERIFY(settle(*remote));
    const auto films = remote->directoryForPage(remote->pageOfCurrentDirectory());
    QCOMPARE(films->files().size(), 1);
    QCOMPARE(films->files().first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("clip.mp4"));

    // A failing browse leaves its message on page 0.
    helper_->setStatus(QStringLiteral("browse"), 500);
    remote->reloadBrowsingInfo();
    QVERIFY(settle(*remote));
    QCOMPARE(remote->directoryForPage(0)->message(), QStringLiteral("Couldn't connect"));
}

void TestRemoteCommands::infoWithSortedTracks()
{
    auto remote = makeRemote();
    // Audio tracks arrive as 3, 1, 2; the remote stores them as 1, 2, 3 and keeps the single
    // subtitle track.
    const QByteArray reply = R"({"file":"/m/a.mkv","info":{"duration":60,
        "tracks-audio":[{"track":3,"Language":"c"},{"track":1,"Language":"a"},{"track":2,"Language":"b"}],
        "tracks-subtitle":[{"track":9,"Language":"x"}]}})";
    helper_->setBody(QStringLiteral("info"), reply);
    Recorder got(Remote::GotMovieInfoNotification, remote.get());
    remote->getInfo(QStringLiteral("/m/a.mkv"));
    QVERIFY(settle(*remote));
    QCOMPARE(got.count(), 1);
    const QVariantMap info = remote->infoForMoviePath(QStringLiteral("/m/a.mkv"));
    QVariantList tracks = info.value(QStringLiteral("tracks-audio")).toList();
    QCOMPARE(tracks.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(tracks[i].toMap().value(QStringLiteral("track")).toInt(), i + 1);
    QCOMPARE(info.value(QStringLiteral("tracks-subtitle")).toList().size(), 1);
    // The file parameter is percent-encoded: /m/a.mkv travels as %2Fm%2Fa.mkv.
    QVERIFY(helper_->requestLog().last().target.contains(QStringLiteral("file=%2Fm%2Fa.mkv")));

    // A refusal is logged, not cached, and still told.
    helper_->setBody(QStringLiteral("info"), R"({"errorMessage":"nope"})");
    remote->getInfo(QStringLiteral("/m/b.mkv"));
    QVERIFY(settle(*remote));
    QCOMPARE(got.count(), 2);
    // Nothing is stored for the refused path, though the notification still came.
    QVERIFY(remote->infoForMoviePath(QStringLiteral("/m/b.mkv")).isEmpty());
}

void TestRemoteCommands::infoFromARealClip()
{
    // A real three-second clip with two audio languages; duration above 2 leaves slack for the
    // clip's exact length.
    const QString path = helper_->rootFolder() + QStringLiteral("/Films/tracks.mkv");
    MediaMaker::ClipOptions clipOptions;
    clipOptions.seconds = 3;
    clipOptions.audioLanguages = {QStringLiteral("eng"), QStringLiteral("fra")};
    QString error;
    QVERIFY2(MediaMaker::makeClip(path, clipOptions, &error), qPrintable(error));
    auto remote = makeRemote();
    remote->getInfo(path);
    QVERIFY(settle(*remote));
    const QVariantMap info = remote->infoForMoviePath(path);
    QVERIFY(info.value(QStringLiteral("duration")).toDouble() > 2);
    const QVariantList audio = info.value(QStringLiteral("tracks-audio")).toList();
    QCOMPARE(audio.size(), 2);
    // Track numbers come back ascending.
    QVERIFY(audio[0].toMap().value(QStringLiteral("track")).toDouble()
            < audio[1].toMap().value(QStringLiteral("track")).toDouble());
}

void TestRemoteCommands::create2WithClientIdAndEscaping()
{
    // The file name holds & and :, which must survive the query.
    const QString path = helper_->rootFolder() + QStringLiteral("/Films/a&c:d.mkv");
    MediaMaker::ClipOptions clipOptions;
    clipOptions.seconds = 2;
    QString error;
    QVERIFY2(MediaMaker::makeClip(path, clipOptions, &error), qPrintable(error));
    auto remote = makeRemote();
    Recorder queued(Remote::VideoQueuedNotification, remote.get());
    // queueVideo returns the client id at once: eight lowercase letters or digits, sent to the
    // helper as the clientid parameter.
    const QString clientId = remote->queueVideo(path, QStringLiteral("file"), QStringLiteral("a&b"));
    QCOMPARE(clientId.size(), 8);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-z]{8}$")).match(clientId).hasMatch());
    QVERIFY(settle(*remote));
    QCOMPARE(queued.count(), 1);
    // On failure the whole userInfo is printed as JSON.
    QVERIFY2(queued.userInfos[0].value(QStringLiteral("result")).toString() == QStringLiteral("movie queued"),
             QJsonDocument::fromVariant(queued.userInfos[0]).toJson().constData());
    const auto log = helper_->requestLog();
    QCOMPARE(log.last().command, QStringLiteral("create2"));
    QVERIFY(log.last().target.contains(QStringLiteral("clientid=") + clientId));

    remote->updateMovieList();
    QVERIFY(settle(*remote));
    // After the next list the job is found by its client id with status 1; a null id matches
    // nothing.
    const auto movie = remote->movieWithClientId(clientId);
    QVERIFY(movie);
    QCOMPARE(movie->status(), 1);
    QVERIFY(!remote->movieWithClientId(QString()));

    // Backslash, ampersand and colon travel escaped (this helper refuses backslash paths).
    remote->queueVideo(QStringLiteral("/x\\y&z:w.mkv"), QStringLiteral("file"), QStringLiteral("w"));
    QVERIFY(settle(*remote));
    QCOMPARE(queued.count(), 2);
    QCOMPARE(queued.userInfos[1].value(QStringLiteral("errorMessage")).toString(), QStringLiteral("File not found"));
    const QString target = helper_->requestLog().last().target;
    QVERIFY2(target.contains(QStringLiteral("%2Fx%5Cy%26z%3Aw.mkv")), qPrintable(target));
}

// A 503 on create2 is told in the queued notification's errorMessage and not counted as a failed
// connection.
void TestRemoteCommands::create2Failure()
{
    auto remote = makeRemote();
    remote->checkPassword();
    QVERIFY(settle(*remote));
    helper_->setStatus(QStringLiteral("create2"), 503, "{}");
    Recorder queued(Remote::VideoQueuedNotification, remote.get());
    remote->queueVideo(QStringLiteral("/x.mkv"), QStringLiteral("file"), QStringLiteral("x"));
    QVERIFY(settle(*remote));
    QCOMPARE(queued.count(), 1);
    QCOMPARE(queued.userInfos[0].value(QStringLiteral("errorMessage")).toString(),
             QStringLiteral("Couldn't contact your computer - please try again"));
    QCOMPARE(remote->failedConnections(), 0);
}

void TestRemoteCommands::oldHelperGetsTheUpdateAlert()
{
    // A fake service advertising version "3" and the helper's port.
    BonjourService service(std::make_shared<FakeNetService>(
        QVariantMap{{QStringLiteral("version"), QByteArray("3")},
                    {QStringLiteral("http"), QString::number(helper_->port()).toUtf8()}}));
    Remote remote;
    remote.setService(&service);
    // Still returns an eight-character id but starts no operation.
    const QString id = remote.queueVideo(QStringLiteral("/x.mkv"), QStringLiteral("file"), QStringLiteral("x"));
    QCOMPARE(id.size(), 8);
    QVERIFY(remote.operations().isEmpty());
    QTest::qWait(50); // proves that nothing is sent
    QCOMPARE(helper_->requestCount(QStringLiteral("create2")), 0);
}

void TestRemoteCommands::renameAndDeleteThroughTheHelper()
{
    // Server ids containing &, = and / must be escaped when sent.
    helper_->addMovieEntry(entry(QStringLiteral("first"), {}, QStringLiteral("id&1=x")));
    helper_->addMovieEntry(entry(QStringLiteral("second"), {}, QStringLiteral("id/2")));
    auto remote = makeRemote();
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    QCOMPARE(titles(remote->remoteMovies()), (QStringList{"first", "second"}));

    // The renamed movie leaves the list at once and returns, sorted first, once the helper's
    // answer and the next list are in.
    remote->renameMovie(remote->remoteMovies().first(), QStringLiteral("renamed: a&b"));
    QCOMPARE(titles(remote->remoteMovies()), QStringList{"second"});
    QVERIFY(settle(*remote));
    QCOMPARE(titles(remote->remoteMovies()), (QStringList{"renamed: a&b", "second"}));

    // Tags go on the last movie and come back in its params.
    remote->setTags({QStringLiteral("kids")}, remote->remoteMovies().last());
    QVERIFY(settle(*remote));
    QCOMPARE(remote->remoteMovies().last()->params().value(QStringLiteral("tags")).toList(),
             QVariantList{QStringLiteral("kids")});

    // Deletion removes the movie at once; afterwards the helper holds a single entry.
    remote->deleteRemoteMovieById(remote->remoteMovies().first());
    QCOMPARE(titles(remote->remoteMovies()), QStringList{"second"});
    QVERIFY(settle(*remote));
    QCOMPARE(titles(remote->remoteMovies()), QStringList{"second"});
    QCOMPARE(helper_->movieEntries().size(), 1);

    // A delete the helper refuses brings the job back with the next list.
    helper_->setStatus(QStringLiteral("delete"), 500, "{}", 1);
    remote->deleteRemoteMovieById(remote->remoteMovies().first());
    QVERIFY(remote->remoteMovies().isEmpty());
    QVERIFY(settle(*remote));
    QCOMPARE(titles(remote->remoteMovies()), QStringList{"second"});
}

void TestRemoteCommands::serverInfo()
{
    auto remote = makeRemote();
    Recorder got(Remote::GotServerInfoNotification, remote.get());
    remote->updateServerInfo();
    QVERIFY(settle(*remote));
    QCOMPARE(got.count(), 1);
    // Platform comes from the helper's serverinfo answer.
    QCOMPARE(got.userInfos[0].value(QStringLiteral("Platform")).toString(), QStringLiteral("Linux"));
}

void TestRemoteCommands::probeAfterAFailure()
{
    BonjourService service(std::make_shared<FakeNetService>(
        QVariantMap{{QStringLiteral("http"), QString::number(helper_->port()).toUtf8()}}, QStringLiteral("Den"),
        QStringLiteral("den.local"), 0,
        QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.1"))}));
    Remote remote;
    remote.setService(&service);
    remote.setHost(helper_->baseUrl());
    CentralAccessFactory::sharedFactory().setPassword(Password, remote.remoteId());
    helper_->setStatus(QStringLiteral("movies"), 500, "{}");
    remote.updateMovieList();
    QVERIFY(settle(remote));
    QTRY_COMPARE(helper_->requestCount(QStringLiteral("t")), 1);
    QTRY_COMPARE(service.confirmedIp(), QStringLiteral("127.0.0.1"));
    QCOMPARE(service.requiredResponse(), QStringLiteral("This is the Reelcast"));
    const auto log = helper_->requestLog();
    QCOMPARE(log.last().target, QStringLiteral("/t"));
}

void TestRemoteCommands::twoConnectionsPerHost()
{
    auto remote = makeRemote();
    // Each answer held 150 ms so the six requests overlap.
    helper_->setDelay(QStringLiteral("serverinfo"), 150ms);
    Recorder got(Remote::GotServerInfoNotification, remote.get());
    // Counts connections only from here on.
    helper_->resetConnectionGauge();
    for (int i = 0; i < 6; ++i)
        remote->updateServerInfo();
    QVERIFY(settle(*remote));
    QCOMPARE(got.count(), 6);
    // All six are answered, never with more simultaneous connections than MaxPerHost; the lower
    // bound shows the gauge measured something.
    QVERIFY(helper_->maxSimultaneousConnections() <= HelperRequestManager::MaxPerHost);
    QVERIFY(helper_->maxSimultaneousConnections() >= 1);
}

void TestRemoteCommands::droppedRemoteFreesItsSlots()
{
    // Two-second answers keep requests holding their connections.
    helper_->setDelay(QStringLiteral("serverinfo"), 2s);
    {
        auto remote = makeRemote();
        for (int i = 0; i < 4; ++i)
            remote->updateServerInfo();
        // Two accepted while the rest wait; the remote is then destroyed with requests
        // outstanding.
        QTRY_COMPARE(accepted(QStringLiteral("serverinfo")), 2);
    }
    auto next = makeRemote();
    Recorder got(Remote::GotServerInfoNotification, next.get());
    // No delay now, so the new remote's single request is answered quickly once the dropped
    // remote's slots are free.
    helper_->clearFaults();
    next->updateServerInfo();
    QTRY_COMPARE(got.count(), 1);
}

void TestRemoteCommands::noSecretInAnyLogLine()
{
    // Captures log lines across a wrong password, the right one and a 500 list.
    LogCapture capture;
    auto remote = makeRemote(QStringLiteral("wrong"));
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    remote->setPassword(Password);
    remote->updateMovieList();
    helper_->setStatus(QStringLiteral("movies"), 500);
    remote->updateMovieList();
    QVERIFY(settle(*remote));
    const QStringList lines = capture.allTexts();
    // Proves the capture worked: the failed operation was logged.
    QVERIFY(capture.contains(QStringLiteral("failed operation:")));
    // Each line is searched for the hex digest of both passwords, any Authorization header, and
    // the digest response= parameter.
    const QString digests[] = {SampleHelper::md5Hex(Password), SampleHelper::md5Hex(QStringLiteral("wrong"))};
    for (const QString &line : lines) {
        for (const QString &digest : digests)
            QVERIFY2(!line.contains(digest), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("Authorization"), Qt::CaseInsensitive), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("response=")), qPrintable(line));
    }
}

// Runs every slot without a GUI; the moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_GUILESS_MAIN(TestRemoteCommands)
#include "tst_RemoteCommands.moc"
