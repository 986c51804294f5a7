#include "foundation/NSUserDefaultsQS.h"
#include "foundation/PersistentUserDefaults.h"
#include "foundation/WidgetAlertPresenter.h"
#include "platform/MemoryKeychainStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/SetupInstructionsVC.h"
#include "screens/SetupStrings.h"
#include "screens/shell/QSNavigationController.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/RecordingAnalytics.h"
#include "support/ScreenHarness.h"
#include "support/SyncedStoresFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <optional>

class tst_SetupInstructionsVC : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        stores.emplace();
        KeychainStore::setSecrets(&secrets);
        server.emplace();
        NSUserDefaultsQS::setObject(server->url(QStringLiteral("/")).toString(), SetupInstructionsVC::ServiceAddressKey);
    }
    void cleanup()
    {
        SetupInstructionsVC::resetForTesting();
        server.reset();
        KeychainStore::setSecrets(nullptr);
        stores.reset();
    }

    void offerReadsAsWritten_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(375, 667);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    void offerReadsAsWritten()
    {
        QFETCH(QSize, size);
        RecordingAnalytics analytics;
        ScreenHarness harness(size);
        SetupInstructionsVC &screen = present(harness);
        QCOMPARE(screen.welcomeLabel()->text(), QStringLiteral("Welcome to Reelcast"));
        QCOMPARE(screen.linkLabel()->text(), SetupStrings::linkAddress());
        QCOMPARE(SetupStrings::firstLine(), QStringLiteral("To use Reelcast, you'll need to run the helper on your PC or "
                                                           "Mac.\n\nYou can download the setup helper from:"));
        QCOMPARE(rowTitle(screen, 0), QStringLiteral("Yes, Send me details"));
        QCOMPARE(rowTitle(screen, 1), QStringLiteral("No thanks, skip this"));
        QVERIFY(screen.offerView()->isVisible());
        QVERIFY(!screen.emailView()->isVisible());
        QVERIFY(analytics.screens().contains(QStringLiteral("SetupInstructionsVC")));
        QVERIFY(harness.screenshot(QStringLiteral("SetupInstructionsVC")));

        tapRow(screen, 0);
        QVERIFY(screen.emailView()->isVisible());
        QVERIFY(!screen.offerView()->isVisible());
        QVERIFY(analytics.screens().contains(QStringLiteral("SetupInstructionsVC-Email")));
        QVERIFY(screen.emailCheckbox()->isVisible());
        QVERIFY(harness.screenshot(QStringLiteral("SetupInstructionsVC-Email")));
        QTest::mouseClick(screen.cancelButton(), Qt::LeftButton);
        QVERIFY(screen.offerView()->isVisible());
    }

    void skipSetsTheFlagAndCloses()
    {
        ScreenHarness harness(QSize(375, 667));
        SetupInstructionsVC &screen = present(harness);
        tapRow(screen, 1);
        QVERIFY(SetupInstructionsVC::haveSeenSetupPage());
        QTRY_VERIFY(!screen.presentingScreen());
        QVERIFY(server->requests.isEmpty());
    }

    void addressRules_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        const QString notValid = QStringLiteral(
            "That doesn't look like a valid email address.\n\n(Just tap the skip button to skip this entirely.)");
        QTest::newRow("blank") << QString()
                               << QStringLiteral("It looks like your email is blank. Please enter your email address, "
                                                 "or use the find icon to find it in your address book.\n\nOr just "
                                                 "tap the skip button to skip this entirely.");
        QTest::newRow("plus before anything else") << QStringLiteral("a+")
                                                   << QStringLiteral("Annoyingly, my ruby on rails server can't "
                                                                     "handle the plus sign. Sorry");
        QTest::newRow("plus in a long address") << QStringLiteral("ann+news@example.com")
                                                << QStringLiteral("Annoyingly, my ruby on rails server can't handle "
                                                                  "the plus sign. Sorry");
        QTest::newRow("7 characters") << QStringLiteral("a@b.com") << notValid;
        QTest::newRow("8 characters") << QStringLiteral("ab@c.com") << notValid;
        QTest::newRow("10 without @") << QStringLiteral("annexample") << notValid;
        QTest::newRow("11 without .") << QStringLiteral("ann@example") << notValid;
        QTest::newRow("11 with both") << QStringLiteral("an@exam.com") << QString();
    }
    void addressRules()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        WidgetAlertPresenter alerts;
        ScreenHarness harness(QSize(375, 667));
        SetupInstructionsVC &screen = present(harness);
        tapRow(screen, 0);
        QTest::keyClicks(screen.emailField()->lineEdit(), address);
        QTest::mouseClick(screen.sendButton(), Qt::LeftButton);
        if (message.isEmpty()) {
            QTRY_COMPARE(server->requests.size(), 1);
            QTRY_VERIFY(!AlertView::visibleAlerts().isEmpty());
            QCOMPARE(AlertView::visibleAlerts().first()->title(), QStringLiteral("Request Sent"));
            return;
        }
        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QStringLiteral("Please check your email"));
        QCOMPARE(alert->message(), message);
        QCOMPARE(alert->buttonTitles(), QStringList{QStringLiteral("Ok")});
        QTest::qWait(50); // proves that nothing is sent
        QVERIFY(server->requests.isEmpty());
        QVERIFY(screen.emailView()->isVisible());
    }

    void requestAgainstTheService_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("500") << 500 << false;
    }
    void requestAgainstTheService()
    {
        QFETCH(int, status);
        QFETCH(bool, ticked);
        server->setStatus(status);
        LogCapture log;
        RecordingAnalytics analytics;
        WidgetAlertPresenter alerts;
        ScreenHarness harness(QSize(375, 667));
        SetupInstructionsVC &screen = present(harness);
        tapRow(screen, 0);
        QTest::keyClicks(screen.emailField()->lineEdit(), QStringLiteral("ann.o'neil@example.com"));
        if (ticked)
            QTest::mouseClick(screen.emailCheckbox(), Qt::LeftButton);
        QTest::mouseClick(screen.sendButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requests.size(), 1);
        const QUrl sent(QString::fromLatin1("http://x" + server->requests.first().path));
        QCOMPARE(sent.path(), QStringLiteral("/setup_request/create"));
        const QUrlQuery query(sent);
        QCOMPARE(query.queryItemValue(QStringLiteral("application")), QStringLiteral("reelcast-free"));
        QCOMPARE(query.queryItemValue(QStringLiteral("udid"), QUrl::FullyDecoded), PersistentUserDefaults::qsDeviceId());
        QCOMPARE(query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded), QStringLiteral("ann.o'neil@example.com"));
        QCOMPARE(query.queryItemValue(QStringLiteral("subscribe")), ticked ? QStringLiteral("1") : QStringLiteral("0"));
        QVERIFY(SetupInstructionsVC::haveSeenSetupPage());
        QVERIFY(NSUserDefaultsQS::boolForKey(QStringLiteral("QSDidRequestSetupHelp")));

        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        if (status == 200) {
            QCOMPARE(alert->title(), QStringLiteral("Request Sent"));
            QCOMPARE(alert->message(), QStringLiteral("Setup details should arrive by email shortly\n\nIf you don't get "
                                                      "details in 5 minutes, please check your spam filter, or just go "
                                                      "to:\n\n") + SetupStrings::linkAddress());
            QTRY_VERIFY(!screen.presentingScreen());
            QCOMPARE(analytics.eventNames(), (QStringList{QStringLiteral("requestedSetupEmail"),
                                                          QStringLiteral("requestedSetupEmail - succeeded")}));
        } else {
            QCOMPARE(alert->title(), QStringLiteral("Doh!"));
            QCOMPARE(alert->message(), QStringLiteral("We couldn't contact Quellmoor Software. Please either try again "
                                                      "later, or go to:\n\n") + SetupStrings::linkAddress());
            QVERIFY(screen.offerView()->isVisible());
            QVERIFY(screen.presentingScreen());
            QCOMPARE(analytics.eventNames(), (QStringList{QStringLiteral("requestedSetupEmail"),
                                                          QStringLiteral("requestedSetupEmail - failed")}));
        }
        for (const QString &line : log.allTexts())
            QVERIFY2(!line.contains(QStringLiteral("example.com")), qPrintable(line));
    }

    void successIsReportedOnceAfterAHelpRequest()
    {
        // Without a help request a play reports nothing.
        SetupInstructionsVC::setHaveSetupSuccesfullyShared();
        QVERIFY(SetupInstructionsVC::haveSetupSuccesfully());
        QTest::qWait(50); // proves that nothing is sent
        QVERIFY(server->requests.isEmpty());

        NSUserDefaultsQS::setBool(true, QStringLiteral("QSDidRequestSetupHelp"));
        server->setStatus(503);
        SetupInstructionsVC::setHaveSetupSuccesfullyShared();
        QTRY_COMPARE(server->requests.size(), 1);
        QVERIFY(server->requests.first().path.startsWith("/setup_request/connected_succesfully?application=reelcast-free&udid="));
        QTest::qWait(50); // proves that a refused report is not taken as made
        QVERIFY(!NSUserDefaultsQS::boolForKey(QStringLiteral("QSHaveReportedSuccesfullSetup")));

        server->setStatus(200);
        SetupInstructionsVC::setHaveSetupSuccesfullyShared();
        QTRY_VERIFY(NSUserDefaultsQS::boolForKey(QStringLiteral("QSHaveReportedSuccesfullSetup")));
        SetupInstructionsVC::setHaveSetupSuccesfullyShared();
        QTest::qWait(50); // proves that the success is not reported twice
        QCOMPARE(server->requests.size(), 2);
    }

    void withoutAServiceTheHelpPagesAreOffered()
    {
        NSUserDefaultsQS::setObject(QString(), SetupInstructionsVC::ServiceAddressKey);
        WidgetAlertPresenter alerts;
        ScreenHarness harness(QSize(375, 667));
        SetupInstructionsVC &screen = present(harness);
        tapRow(screen, 0);
        QTest::keyClicks(screen.emailField()->lineEdit(), QStringLiteral("ann@example.com"));
        QTest::mouseClick(screen.sendButton(), Qt::LeftButton);
        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QStringLiteral("Service unavailable"));
        QVERIFY(alert->buttonTitles().contains(QStringLiteral("Help")));
        QVERIFY(server->requests.isEmpty());
        QVERIFY(!NSUserDefaultsQS::boolForKey(QStringLiteral("QSDidRequestSetupHelp")));
    }

private:
    SetupInstructionsVC &present(ScreenHarness &harness)
    {
        SetupInstructionsVC &screen = SetupInstructionsVC::sharedInstance();
        harness.navigation()->topViewController()->presentScreen(&screen, false);
        if (!QTest::qWaitFor([&screen] { return screen.isAppeared(); }))
            qWarning("the set-up screen did not appear");
        return screen;
    }
    static QString rowTitle(SetupInstructionsVC &screen, int row)
    {
        TableViewCell *cell = screen.table()->cellForRowAtIndexPath(IndexPath(0, row));
        return cell ? cell->textLabel()->text() : QString();
    }
    static void tapRow(SetupInstructionsVC &screen, int row)
    {
        TableViewCell *cell = screen.table()->cellForRowAtIndexPath(IndexPath(0, row));
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    }

    std::optional<SyncedStoresFixture> stores;
    MemoryKeychainStore secrets;
    std::optional<LocalHttpServer> server;
};

QTEST_MAIN(tst_SetupInstructionsVC)
#include "tst_SetupInstructionsVC.moc"
