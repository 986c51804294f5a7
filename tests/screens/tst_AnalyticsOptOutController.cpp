/*
 * Tests the anonymous statistics opt-out screen shown through ScreenHarness in its own stack. It
 * checks the texts and layout at phone and tablet sizes. It checks the checkbox: unticking stores
 * QS_AnalyticsDisabled as true, posts a notification of that name, and after that QSAnalytics
 * calls reach RecordingAnalytics no more. It also checks the Read more button, which pushes the
 * shared WebViewController. Each test runs on a fresh TempDataRoot, and cleanup resets both shared
 * screens before dropping it.
 */
#include "analytics/QSAnalytics.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "screens/AnalyticsOptOutController.h"
#include "screens/WebViewController.h"
#include "screens/shell/QSNavigationController.h"
#include "support/RecordingAnalytics.h"
#include "support/ScreenHarness.h"
#include "support/TempDataRoot.h"

#include <QTest>

class tst_AnalyticsOptOutController : public QObject
{
    Q_OBJECT

private slots:
    // A new data root for each test; each test finds the box ticked when first shown.
    void init() { root = std::make_unique<TempDataRoot>(); }
    void cleanup()
    {
        AnalyticsOptOutController::resetForTesting();
        WebViewController::resetForTesting();
        root.reset();
    }

    void screenReadsAsWritten_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(375, 667);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    void screenReadsAsWritten()
    {
        QFETCH(QSize, size);
        RecordingAnalytics analytics;
        ScreenHarness harness(size);
        AnalyticsOptOutController &screen = AnalyticsOptOutController::sharedInstance();
        harness.presentInStack(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QCOMPARE(screen.title(), QStringLiteral("Anonymous Statistics"));
        QCOMPARE(screen.statisticsDescription()->text(),
                 QStringLiteral("We use third party systems to collect anonymous statistics and crash data. This helps "
                                "us to fix bugs, to know what features are popular, and what device types and versions "
                                "are in use. To disable this feature, simply deselect the checkbox below."));
        QCOMPARE(screen.checkboxDescription()->text(), QStringLiteral("Send anonymous statistics"));
        QCOMPARE(screen.readMore()->currentTitle(), QStringLiteral("Read more"));
        // Read more keeps a fixed 120x50 size at both window sizes.
        QCOMPARE(screen.readMore()->size(), QSize(120, 50));
        QVERIFY(screen.checkbox()->isSelected());
        QVERIFY(analytics.screens().contains(QStringLiteral("AnalyticsOptOutController")));
        // Every piece is inside the window and none covers another.
        const QWidget *view = screen.view();
        const QList<QWidget *> parts{screen.statisticsDescription(), screen.checkboxDescription(), screen.checkbox(),
                                     screen.readMore()};
        for (QWidget *part : parts) {
            QVERIFY(part->isVisible());
            // Each part's rectangle, mapped into the screen's view, lies inside the view.
            QVERIFY(view->rect().contains(QRect(part->mapTo(view, QPoint(0, 0)), part->size())));
        }
        // Vertical order: the description above the checkbox, the checkbox above Read more.
        QVERIFY(screen.checkbox()->geometry().bottom() < screen.readMore()->geometry().top());
        QVERIFY(screen.statisticsDescription()->geometry().bottom() < screen.checkbox()->geometry().top());
        QVERIFY(harness.screenshot(QStringLiteral("AnalyticsOptOutController")));
    }

    void deselectingSilencesEveryLaterCall()
    {
        RecordingAnalytics analytics;
        ScreenHarness harness(QSize(375, 667));
        int posted = 0;
        QObject observer;
        // Counts each post of the opt-out notification.
        NSNotificationCenterQS::addObserver(&observer, QStringLiteral("QS_AnalyticsDisabled"),
                                            [&posted](const Notification &) { ++posted; });
        AnalyticsOptOutController &screen = AnalyticsOptOutController::sharedInstance();
        harness.presentInStack(&screen);
        QTRY_VERIFY(screen.isAppeared());

        QTest::mouseClick(screen.checkbox(), Qt::LeftButton);
        QVERIFY(!screen.checkbox()->isSelected());
        // Stored as true, and the notification is posted once.
        QCOMPARE(NSUserDefaultsQS::objectForKey(QStringLiteral("QS_AnalyticsDisabled")), QVariant(true));
        QTRY_COMPARE(posted, 1);

        // Cleared first, so events, described events and screens must all record nothing.
        analytics.clear();
        QSAnalytics::logEvent(QStringLiteral("queueVideo"));
        QSAnalytics::logEventWithDescription(QStringLiteral("clickInternal"), QStringLiteral("x"));
        QSAnalytics::trackScreen(QStringLiteral("ListViewController"));
        QVERIFY(analytics.events().isEmpty());
        QVERIFY(analytics.screens().isEmpty());

        // Done closes the sheet; reopened, the box is as it was left.
        BarButtonItem *done = screen.navigationItem()->leftBarButtonItem();
        QVERIFY(done);
        QCOMPARE(done->title(), QStringLiteral("Done"));
        // Done sits on the left of the navigation item and closes the sheet.
        done->trigger();
        // Closed: the stack it was shown in goes with it.
        QTRY_VERIFY(!screen.parentScreen());
        // The screen has no parent left and reads as disappeared.
        QCOMPARE(screen.appearance(), Screen::Appearance::Disappeared);
        harness.presentInStack(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QVERIFY(!screen.checkbox()->isSelected());

        // Ticking it again by keyboard allows statistics again.
        screen.checkbox()->setFocus();
        // Space on the focused box ticks it again, stores false and posts a second time.
        QTest::keyClick(screen.checkbox(), Qt::Key_Space);
        QVERIFY(screen.checkbox()->isSelected());
        QCOMPARE(NSUserDefaultsQS::objectForKey(QStringLiteral("QS_AnalyticsDisabled")), QVariant(false));
        QTRY_COMPARE(posted, 2);
        QSAnalytics::logEvent(QStringLiteral("queueVideo"));
        QCOMPARE(analytics.eventNames(), QStringList{QStringLiteral("queueVideo")});
    }

    void readMoreShowsThePrivacyPage()
    {
        ScreenHarness harness(QSize(375, 667));
        AnalyticsOptOutController &screen = AnalyticsOptOutController::sharedInstance();
        harness.presentInStack(&screen);
        QTRY_VERIFY(screen.isAppeared());
        QTest::mouseClick(screen.readMore(), Qt::LeftButton);
        // The stack is found as the screen's ancestor; the privacy page is pushed on it with the
        // bar shown.
        QSNavigationController *stack = screen.ancestorScreen<QSNavigationController>();
        QTRY_COMPARE(stack->topViewController(), &WebViewController::sharedInstance());
        QVERIFY(!stack->isNavigationBarHidden());
    }

private:
    std::unique_ptr<TempDataRoot> root;
};

QTEST_MAIN(tst_AnalyticsOptOutController)
#include "tst_AnalyticsOptOutController.moc"
