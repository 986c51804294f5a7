/*
 * Tests the administration screen against a SampleHelper server that init starts per test with a
 * known password. Secrets live in memory, and the test moves the scheduler of the synced stores by
 * hand instead of waiting. connectedRemote makes a remote at the helper's port, sets it current
 * and waits for it to connect; each test then pushes the shared screen in a ScreenHarness. The
 * helper's request log is the main evidence: getpath checks are counted while the screen is shown
 * and after it is left. Held-up requests are found by their logged status.
 */
#include "fixtures/SampleHelper.h"
#include "foundation/NSNotificationCenterQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "platform/MemoryKeychainStore.h"
#include "screens/AdminViewController.h"
#include "screens/shell/QSNavigationController.h"
#include "support/LogCapture.h"
#include "support/RecordingAnalytics.h"
#include "support/ScreenHarness.h"
#include "support/SyncedStoresFixture.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {
// Counts logged requests with the given command; 0 when none.
int countOf(const SampleHelper &helper, const QString &command)
{
    int count = 0;
    for (const SampleHelper::LoggedRequest &request : helper.requestLog())
        count += request.command == command ? 1 : 0;
    return count;
}
} // namespace

class tst_AdminViewController : public QObject
{
    Q_OBJECT

private slots:
    // Stores first, then memory secrets and a fresh factory, then the helper; a failed start fails
    // the test before it runs.
    void init()
    {
        stores.emplace();
        KeychainStore::setSecrets(&secrets);
        CentralAccessFactory::resetForTesting();
        SampleHelper::Options options;
        options.password = QStringLiteral("open sesame");
        options.rootFolder = folder.path();
        options.jobsFolder = folder.path() + QStringLiteral("/jobs");
        helper.emplace(options);
        QVERIFY(helper->start());
    }
    // Undoes init in reverse order, clearing the secrets pointer before the stores go.
    void cleanup()
    {
        AdminViewController::resetForTesting();
        CentralAccessFactory::resetForTesting();
        helper.reset();
        KeychainStore::setSecrets(nullptr);
        stores.reset();
    }

    void checksRunOnlyWhileShown()
    {
        RecordingAnalytics analytics;
        auto remote = connectedRemote(QStringLiteral("open sesame"));
        ScreenHarness harness(QSize(375, 667));
        AdminViewController &screen = AdminViewController::sharedInstance();
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QVERIFY(analytics.screens().contains(QStringLiteral("AdminViewController")));
        QCOMPARE(screen.title(), QStringLiteral("Adminstration"));
        QCOMPARE(screen.passwordField()->placeholder(), QStringLiteral("Please enter your password"));
        QVERIFY(screen.passwordField()->isSecureTextEntry());
        QCOMPARE(screen.status()->text(), QStringLiteral("Connected"));
        // Each status change asks for the server information; the reply fills the view.
        QTRY_VERIFY(!screen.serverInfoView()->toPlainText().isEmpty());

        // The check runs every 2000 ms of scheduler time: 1999 ms adds none, the 2000th adds one,
        // and another 2000 ms adds a second.
        const int before = countOf(*helper, QStringLiteral("getpath"));
        stores->scheduler.advance(1999);
        QCOMPARE(countOf(*helper, QStringLiteral("getpath")), before);
        stores->scheduler.advance(1);
        QTRY_COMPARE(countOf(*helper, QStringLiteral("getpath")), before + 1);
        stores->scheduler.advance(2000);
        QTRY_COMPARE(countOf(*helper, QStringLiteral("getpath")), before + 2);
        QVERIFY(screen.isCheckingPassword());
        QVERIFY(harness.screenshot(QStringLiteral("AdminViewController")));

        // Leaving stops the checks at once.
        harness.unwind();
        QVERIFY(!screen.isAppeared());
        QVERIFY(!screen.isCheckingPassword());
        // 10000 ms would be five more checks if the timer still ran.
        stores->scheduler.advance(10000);
        QTest::qWait(50); // proves that no check follows
        QCOMPARE(countOf(*helper, QStringLiteral("getpath")), before + 2);
    }

    // With no current remote the status is empty, and 6000 ms of scheduler time send no request of
    // any kind.
    void noRemoteNoChecks()
    {
        ScreenHarness harness(QSize(1024, 768));
        AdminViewController &screen = AdminViewController::sharedInstance();
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QCOMPARE(screen.status()->text(), QString());
        stores->scheduler.advance(6000);
        QTest::qWait(50); // proves that nothing is asked
        QVERIFY(helper->requestLog().isEmpty());
        QVERIFY(harness.screenshot(QStringLiteral("AdminViewController-noRemote")));
    }

    void threeEntriesShowAsThreeLines()
    {
        SampleHelper::Fault reply;
        // Replace makes the helper answer serverinfo with this body; the view lists each entry as
        // "key : value" and a newline, in key order.
        reply.action = SampleHelper::Fault::Action::Replace;
        reply.contentType = "application/json";
        reply.body = R"({"name":"Den","version":"4.2","mode":"public"})";
        helper->setFault(QStringLiteral("serverinfo"), reply);
        auto remote = connectedRemote(QStringLiteral("open sesame"));
        ScreenHarness harness(QSize(1024, 768));
        AdminViewController &screen = AdminViewController::sharedInstance();
        harness.push(&screen);
        QTRY_COMPARE(screen.serverInfoView()->toPlainText(),
                     QStringLiteral("mode : public\nname : Den\nversion : 4.2\n"));
        QVERIFY(harness.screenshot(QStringLiteral("AdminViewController")));
    }

    void typedPasswordLogsInAndIsNeverLogged()
    {
        LogCapture log;
        // A wrong password leaves the remote unauthorised and the status asking again.
        auto remote = connectedRemote(QStringLiteral("wrong one"));
        QVERIFY(!remote->authed());
        ScreenHarness harness(QSize(375, 667));
        AdminViewController &screen = AdminViewController::sharedInstance();
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QCOMPARE(screen.status()->text(), QStringLiteral("Incorrect password, please try again"));

        QTest::mouseClick(screen.passwordField()->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(screen.passwordField()->lineEdit(), QStringLiteral("open sesame"));
        QTest::keyClick(screen.passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(remote->authed());
        QTRY_COMPARE(screen.status()->text(), QStringLiteral("Connected"));
        // Logging in again sends at least one logout to the helper.
        QVERIFY(countOf(*helper, QStringLiteral("logout")) >= 1);
        // No captured log line may hold the typed password.
        for (const QString &line : log.allTexts())
            QVERIFY2(!line.contains(QStringLiteral("open sesame")), qPrintable(line));
    }

    void lateReplyOfAnOlderCheckChangesNothing()
    {
        auto remote = connectedRemote(QStringLiteral("open sesame"));
        ScreenHarness harness(QSize(375, 667));
        AdminViewController &screen = AdminViewController::sharedInstance();
        harness.push(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QTRY_VERIFY(!screen.serverInfoView()->toPlainText().isEmpty());

        // The timed check is held up and then refused; meanwhile the user logs in again.
        SampleHelper::Fault slowFailure;
        // The next getpath is held 1500 ms and then refused with 401, once only.
        slowFailure.delay = std::chrono::milliseconds(1500);
        slowFailure.action = SampleHelper::Fault::Action::Replace;
        slowFailure.status = 401;
        slowFailure.times = 1;
        helper->setFault(QStringLiteral("getpath"), slowFailure);
        // 2000 ms fires the timed check that meets the fault.
        stores->scheduler.advance(2000);
        // Arrived means logged with its auth accepted and its status still 0.
        QTRY_VERIFY(heldUpRequestArrived());

        QTest::mouseClick(screen.passwordField()->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(screen.passwordField()->lineEdit(), QStringLiteral("open sesame"));
        QTest::keyClick(screen.passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(remote->authed());
        // From here on the remote must stay authorised, not even for a moment be refused.
        QList<bool> authStates;
        QObject observer;
        const Remote *watched = remote.get();
        NSNotificationCenterQS::addObserver(&observer, Remote::AuthChangedNotification,
                                            [&authStates, watched](const Notification &) { authStates << watched->authed(); });
        // The held-up check's refusal arrives after the new check's success: it is stale.
        QTRY_VERIFY_WITH_TIMEOUT(heldUpRequestAnswered(), 10000);
        // A short real wait, so a late notification can still arrive.
        QTest::qWait(100); // proves that the stale refusal flips nothing
        QVERIFY2(!authStates.contains(false), "a stale refusal flipped the authorisation");
        QVERIFY(remote->isConnected());
        QVERIFY(remote->authed());
        QCOMPARE(screen.status()->text(), QStringLiteral("Connected"));
    }

private:
    // The remote is made current before its password is set; qWaitFor's default timeout only
    // warns, leaving the caller's checks to fail.
    std::shared_ptr<Remote> connectedRemote(const QString &password)
    {
        auto remote = std::make_shared<Remote>();
        remote->setName(QStringLiteral("Den"));
        remote->setHost(QStringLiteral("127.0.0.1:%1").arg(helper->port()));
        CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
        remote->setPassword(password);
        if (!QTest::qWaitFor([&] { return remote->isConnected(); }))
            qWarning("the remote did not connect");
        return remote;
    }
    bool heldUpRequestArrived() const
    {
        for (const SampleHelper::LoggedRequest &request : helper->requestLog()) {
            if (request.command == QStringLiteral("getpath") && request.authAccepted && request.status == 0)
                return true;
        }
        return false;
    }
    // Answered means the held request was logged with status 401.
    bool heldUpRequestAnswered() const
    {
        for (const SampleHelper::LoggedRequest &request : helper->requestLog()) {
            if (request.command == QStringLiteral("getpath") && request.authAccepted && request.status == 401)
                return true;
        }
        return false;
    }

    // Root of the helper, with its jobs folder inside.
    QTemporaryDir folder;
    // Optional, so init and cleanup build and drop it for each test.
    std::optional<SyncedStoresFixture> stores;
    MemoryKeychainStore secrets;
    std::optional<SampleHelper> helper;
};

QTEST_MAIN(tst_AdminViewController)
#include "tst_AdminViewController.moc"
