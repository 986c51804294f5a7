/*
 * Tests for the crash identity screen, always reached through its shared instance and shown inside
 * a ScreenHarness stack. Before each test a fresh SyncedStoresFixture is built. After it, cleanup
 * resets the shared screen and crash reporter first and drops the stores last. The first test
 * checks the texts, the opt-out warning and the top-to-bottom layout at a phone and a tablet size.
 * The other two check that a typed identity is written to the cloud defaults, the cloud key-value
 * store and the crash reporter, and that an identity from a debug link shows up in the fields.
 */
#include "analytics/CrashReporter.h"
#include "analytics/QSAnalytics.h"
#include "analytics/QSCrashReportInfo.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/WidgetAlertPresenter.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "screens/QSCrashReportUI.h"
#include "support/RecordingAnalytics.h"
#include "support/ScreenHarness.h"
#include "support/SyncedStoresFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

class tst_QSCrashReportUI : public QObject
{
    Q_OBJECT

private slots:
    // A new fixture is emplaced before every test function and every data row, so each case starts
    // from its own stores; the optional lets cleanup destroy it on demand.
    void init() { stores.emplace(); }
    void cleanup()
    {
        // The screen and crash reporter singletons are reset while the stores still exist;
        // stores.reset() runs last.
        QSCrashReportUI::resetForTesting();
        CrashReporter::resetForTesting();
        stores.reset();
    }

    // Four rows: a phone size and a tablet size, each with the statistics opt-out off and on.
    void warningFollowsTheOptOut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("phone, statistics on") << QSize(375, 667) << false;
        QTest::newRow("phone, statistics off") << QSize(375, 667) << true;
        QTest::newRow("tablet, statistics on") << QSize(1024, 768) << false;
        QTest::newRow("tablet, statistics off") << QSize(1024, 768) << true;
    }
    void warningFollowsTheOptOut()
    {
        QFETCH(QSize, size);
        QFETCH(bool, disabled);
        // Records screen views while in scope; it is only checked in the rows where statistics are
        // on.
        RecordingAnalytics analytics;
        // The opt-out flag is written before the screen is created and shown, because the warning
        // is compared as soon as the screen has appeared.
        NSUserDefaultsQS::setBool(disabled, QStringLiteral("QS_AnalyticsDisabled"));
        ScreenHarness harness(size);
        QSCrashReportUI &screen = QSCrashReportUI::sharedInstance();
        harness.presentInStack(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QCOMPARE(screen.title(), QStringLiteral("Crash identity"));
        QCOMPARE(screen.titleLabel()->text(), QStringLiteral("This page lets you set your name and email address so "
                                                             "that we can identify your crashes"));
        QCOMPARE(screen.nameField()->placeholder(), QStringLiteral("your name"));
        QCOMPARE(screen.emailField()->placeholder(), QStringLiteral("your email"));
        QCOMPARE(screen.saveButton()->currentTitle(), QStringLiteral("Save"));
        QCOMPARE(screen.navigationItem()->leftBarButtonItem()->title(), QStringLiteral("Done"));
        // With statistics on, the warning label still exists but holds an empty string and is
        // hidden; its colour is red in both cases.
        QCOMPARE(screen.warningText()->text(),
                 disabled ? QStringLiteral("Warning: You have disabled 'anonymous statistics' - so we won't get any "
                                           "crash reports from you")
                          : QString());
        QCOMPARE(screen.warningText()->textColor(), QColor(Qt::red));
        QCOMPARE(screen.warningText()->isVisible(), disabled);
        // Only the statistics-on rows assert that the screen view was recorded; nothing is
        // asserted about analytics when the opt-out is set.
        if (!disabled)
            QVERIFY(analytics.screens().contains(QStringLiteral("QSCrashReportUI")));
        // Top to bottom: title, warning, name, e-mail, button; all inside the view.
        QVERIFY(screen.titleLabel()->geometry().bottom() < screen.nameField()->geometry().top());
        // The warning's position is only checked when it is visible, since a hidden label's
        // geometry says nothing about the layout.
        if (disabled)
            QVERIFY(screen.warningText()->geometry().bottom() < screen.nameField()->geometry().top());
        QVERIFY(screen.nameField()->geometry().bottom() < screen.emailField()->geometry().top());
        QVERIFY(screen.emailField()->geometry().bottom() < screen.saveButton()->geometry().top());
        // The whole save button must lie inside the view, so the stacked fields fit even at
        // 375x667.
        QVERIFY(screen.view()->rect().contains(screen.saveButton()->geometry()));
        // Phone and tablet rows share one screenshot name per warning state.
        QVERIFY(harness.screenshot(disabled ? QStringLiteral("QSCrashReportUI-warning")
                                            : QStringLiteral("QSCrashReportUI")));
    }

    void typedIdentityIsSavedEverywhere()
    {
        WidgetAlertPresenter alerts;
        // A stale name is seeded, and no e-mail, so the fields start as "Old" and empty.
        QSCloudDefaults::setString(QStringLiteral("Old"), QStringLiteral("QSCrashName"));
        ScreenHarness harness(QSize(375, 667));
        QSCrashReportUI &screen = QSCrashReportUI::sharedInstance();
        harness.presentInStack(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QCOMPARE(screen.nameField()->text(), QStringLiteral("Old"));
        QCOMPARE(screen.emailField()->text(), QString());

        // The name is cleared through real clicks and keys on the line edit, not setText, so the
        // save path sees text edited as a user would.
        QTest::mouseClick(screen.nameField()->lineEdit(), Qt::LeftButton);
        screen.nameField()->lineEdit()->selectAll();
        QTest::keyClick(screen.nameField()->lineEdit(), Qt::Key_Backspace);
        QTest::mouseClick(screen.emailField()->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(screen.emailField()->lineEdit(), QStringLiteral("ann@example.com"));
        QTest::mouseClick(screen.saveButton(), Qt::LeftButton);

        // An empty name is kept as an empty string, not removed.
        QCOMPARE(QSCloudDefaults::objectForKey(QStringLiteral("QSCrashName")), QVariant(QString()));
        // The e-mail has to land in three places: the cloud defaults, the cloud key-value store
        // under the key cloudKey maps it to, and the crash reporter.
        QCOMPARE(QSCloudDefaults::stringForKey(QStringLiteral("QSCrashEmail")), QStringLiteral("ann@example.com"));
        QCOMPARE(CloudKeyValueStore::defaultStore().objectForKey(QSCloudDefaults::cloudKey(QStringLiteral("QSCrashEmail"))),
                 QVariant(QStringLiteral("ann@example.com")));
        QCOMPARE(CrashReporter::sharedInstance().userEmail(), QStringLiteral("ann@example.com"));
        QCOMPARE(CrashReporter::sharedInstance().userName(), QString());
        // QTRY is used because the confirmation alert is only expected to appear after events are
        // processed.
        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QStringLiteral("Saved"));
        QCOMPARE(alert->message(), QStringLiteral("thank you"));
        QCOMPARE(alert->buttonTitles(), QStringList{QStringLiteral("ok")});
        // Clicking its only button, "ok", must close the alert before the screen is closed.
        QTest::mouseClick(alert->button(0), Qt::LeftButton);
        QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());

        // Triggering the Done item stands in for a tap on it.
        screen.navigationItem()->leftBarButtonItem()->trigger();
        // Closed: the stack it was shown in goes with it.
        QTRY_VERIFY(!screen.parentScreen());
    }

    void debugLinkIdentityShowsOnTheScreen()
    {
        WidgetAlertPresenter alerts;
        ScreenHarness harness(QSize(375, 667));
        // The link's scheme is upper case while the expected scheme is passed in lower case, and
        // handling must still succeed; the %20 in the query decodes to the space in "Bo Li".
        QVERIFY(QSCrashReportInfo::handleOpenURL(QUrl(QStringLiteral("REELCASTDEBUG:?name=Bo%20Li&email=bo@example.org")),
                                                 QStringLiteral("reelcastdebug")));
        // The same link also turns on the debugging flag and shows a "Thank you" alert, which is
        // dismissed before the screen is shown.
        QVERIFY(NSUserDefaultsQS::boolForKey(QStringLiteral("QSDebugging")));
        QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
        QCOMPARE(AlertView::visibleAlerts().first()->title(), QStringLiteral("Thank you"));
        QTest::mouseClick(AlertView::visibleAlerts().first()->button(0), Qt::LeftButton);

        // The screen is first shown after the link was handled, so its fields can only come from
        // the stored identity.
        QSCrashReportUI &screen = QSCrashReportUI::sharedInstance();
        harness.presentInStack(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QCOMPARE(screen.nameField()->text(), QStringLiteral("Bo Li"));
        QCOMPARE(screen.emailField()->text(), QStringLiteral("bo@example.org"));
    }

private:
    // Held in an optional so init and cleanup can build and destroy the stores around each test.
    std::optional<SyncedStoresFixture> stores;
};

QTEST_MAIN(tst_QSCrashReportUI)
#include "tst_QSCrashReportUI.moc"
