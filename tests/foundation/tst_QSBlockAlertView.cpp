/*
 * Tests the block alert view: an alert built with an optional cancel title and closure, to which
 * titled buttons with closures are added. It is shown through a recording presenter that can tap
 * buttons and report the visible alert. A tap, or a direct clickedButtonAtIndex report, runs the
 * closure stored for that button's title and hides the alert. Dismissing without action hides it,
 * and later reports then run nothing. The alert keeps itself alive only while a presenter shows
 * it, so callers may drop their pointer right after show, and a closure may show a new alert.
 */
#include "foundation/QSBlockAlertView.h"
#include "platform/UserInitiatedScope.h"
#include "support/LogCapture.h"
#include "support/RecordingAlertPresenter.h"

#include <QTest>

class TestQSBlockAlertView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tapRunsThatButtonsClosure_data();
    void tapRunsThatButtonsClosure();
    void nilCancelClosureDismissesWithoutRunning();
    void sameTitleTwiceRunsTheLastClosure();
    void dismissWithoutActionRunsNothing_data();
    void dismissWithoutActionRunsNothing();
    void keptAliveWhileShown();
    void closureMayShowAnotherAlert();
    void withoutPresenterNothingIsKept();
    void closureRunsInUserInitiatedScope();
};

void TestQSBlockAlertView::tapRunsThatButtonsClosure_data()
{
    QTest::addColumn<QString>("cancelTitle");
    QTest::addColumn<int>("tap");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("cancelIndex");
    // With a cancel title, cancel is index 0 and added buttons follow at 1 and 2; without one,
    // added buttons start at 0 and cancelButtonIndex is -1.
    QTest::newRow("cancel") << "Cancel" << 0 << QStringList{"cancel"} << 0;
    QTest::newRow("first") << "Cancel" << 1 << QStringList{"one"} << 0;
    QTest::newRow("second") << "Cancel" << 2 << QStringList{"two"} << 0;
    QTest::newRow("no cancel button: first") << "" << 0 << QStringList{"one"} << -1;
    QTest::newRow("no cancel button: second") << "" << 1 << QStringList{"two"} << -1;
    // An index past the last button runs nothing but still hides the alert.
    QTest::newRow("out of range") << "Cancel" << 7 << QStringList{} << 0;
}

void TestQSBlockAlertView::tapRunsThatButtonsClosure()
{
    QFETCH(QString, cancelTitle);
    QFETCH(int, tap);
    QFETCH(QStringList, expected);
    QFETCH(int, cancelIndex);
    RecordingAlertPresenter presenter;
    QStringList ran;
    auto alert = QSBlockAlertView::alertWithTitle("Title", "Message", cancelTitle, [&] { ran << "cancel"; });
    QCOMPARE(alert->cancelButtonIndex(), cancelIndex);
    // Returns the new index, one past the cancel index, so it is 0 when there is no cancel button
    // (-1 + 1).
    QCOMPARE(alert->addButtonWithTitle("One", [&] { ran << "one"; }), cancelIndex + 1);
    QCOMPARE(alert->addButtonWithTitle("Two", [&] { ran << "two"; }), cancelIndex + 2);
    alert->show();
    QCOMPARE(presenter.alertShows.size(), 1);
    QCOMPARE(presenter.alertShows[0].title, QString("Title"));
    QCOMPARE(presenter.alertShows[0].message, QString("Message"));
    const QStringList titles = cancelTitle.isEmpty() ? QStringList{"One", "Two"}
                                                     : QStringList{"Cancel", "One", "Two"};
    QCOMPARE(presenter.alertShows[0].buttonTitles, titles);
    // Reports the tap straight to the alert, without going through the presenter.
    alert->clickedButtonAtIndex(tap);
    QCOMPARE(ran, expected);
    QVERIFY(!alert->isVisible());
}

void TestQSBlockAlertView::nilCancelClosureDismissesWithoutRunning()
{
    RecordingAlertPresenter presenter;
    int runs = 0;
    auto alert = QSBlockAlertView::alertWithTitle("T", "M", "OK");
    alert->addButtonWithTitle("Other", [&] { ++runs; });
    alert->show();
    QVERIFY(alert->isVisible());
    // With no cancel closure, tapping OK only hides the alert.
    QVERIFY(presenter.tapAlertButton("OK"));
    QCOMPARE(runs, 0);
    QVERIFY(!alert->isVisible());
    QVERIFY(!presenter.visibleAlert());
}

void TestQSBlockAlertView::sameTitleTwiceRunsTheLastClosure()
{
    RecordingAlertPresenter presenter;
    QStringList ran;
    auto alert = QSBlockAlertView::alertWithTitle("T", "M", "Cancel");
    const int first = alert->addButtonWithTitle("Same", [&] { ran << "first"; });
    const int second = alert->addButtonWithTitle("Same", [&] { ran << "second"; });
    QCOMPARE(alert->buttonTitles(), (QStringList{"Cancel", "Same", "Same"}));
    alert->show();
    // Closures are stored by title, so the second Same replaced the first, and tapping either
    // index runs second.
    QVERIFY(presenter.tapAlertButton(first));
    alert->show();
    QVERIFY(presenter.tapAlertButton(second));
    QCOMPARE(ran, (QStringList{"second", "second"}));

    // A button with the same title and no closure leaves that title with nothing to run.
    alert->addButtonWithTitle("Same", {});
    alert->show();
    QVERIFY(presenter.tapAlertButton(first));
    QCOMPARE(ran.size(), 2);
}

void TestQSBlockAlertView::dismissWithoutActionRunsNothing_data()
{
    QTest::addColumn<bool>("animated");
    QTest::newRow("animated") << true;
    QTest::newRow("not animated") << false;
}

void TestQSBlockAlertView::dismissWithoutActionRunsNothing()
{
    QFETCH(bool, animated);
    RecordingAlertPresenter presenter;
    int runs = 0;
    std::weak_ptr<QSBlockAlertView> weak;
    {
        auto alert = QSBlockAlertView::alertWithTitle("T", "M", "Cancel", [&] { ++runs; });
        alert->addButtonWithTitle("Go", [&] { ++runs; });
        alert->show();
        weak = alert;
    }
    const auto alert = weak.lock();
    QVERIFY(alert);
    // Dismissal goes to the presenter with button index 0 and the animated flag, and the cancel
    // closure does not run.
    alert->dismissWithoutActionAnimated(animated);
    QCOMPARE(presenter.dismissals.size(), 1);
    QCOMPARE(presenter.dismissals[0].alert, alert.get());
    QCOMPARE(presenter.dismissals[0].buttonIndex, 0);
    QCOMPARE(presenter.dismissals[0].animated, animated);
    QVERIFY(!alert->isVisible());
    QVERIFY(!presenter.visibleAlert());
    // A late tap report finds no closure either.
    alert->clickedButtonAtIndex(0);
    alert->clickedButtonAtIndex(1);
    QCOMPARE(runs, 0);
    // Dismissing again does nothing.
    alert->dismissWithoutActionAnimated(animated);
    QCOMPARE(presenter.dismissals.size(), 1);
}

void TestQSBlockAlertView::keptAliveWhileShown()
{
    RecordingAlertPresenter presenter;
    int runs = 0;
    std::weak_ptr<QSBlockAlertView> weak;
    {
        auto alert = QSBlockAlertView::alertWithTitle("T", "M", "Cancel");
        // A closure that refers to its own alert weakly, as closures here do.
        alert->addButtonWithTitle("Go", [&runs, w = std::weak_ptr<QSBlockAlertView>(alert)] {
            // The alert must outlive the running of its own closure and be released only
            // afterwards.
            QVERIFY(w.lock()); // still alive while its closure runs
            ++runs;
        });
        weak = alert;
        alert->show(); // the maker lets go at once
    }
    QVERIFY(!weak.expired());
    QVERIFY(presenter.tapAlertButton("Go"));
    QCOMPARE(runs, 1);
    QVERIFY(weak.expired()); // off screen and no longer kept
    // The presenter holds no alert now, so a further tap finds nothing.
    QVERIFY(!presenter.tapAlertButton(0));
}

void TestQSBlockAlertView::closureMayShowAnotherAlert()
{
    RecordingAlertPresenter presenter;
    QStringList ran;
    auto first = QSBlockAlertView::alertWithTitle("First", "", "Cancel");
    first->addButtonWithTitle("Next", [&] {
        // The second alert is made and shown from inside the first one's closure, and its local
        // pointer ends straight away.
        auto second = QSBlockAlertView::alertWithTitle("Second", "", "Done", [&] { ran << "done"; });
        second->show();
    });
    first->show();
    // From here the first alert is kept alive only by being shown.
    first.reset();
    QVERIFY(presenter.tapAlertButton("Next"));
    const auto visible = presenter.visibleAlert();
    QVERIFY(visible);
    QCOMPARE(visible->title(), QString("Second"));
    QVERIFY(presenter.tapAlertButton("Done"));
    QCOMPARE(ran, QStringList{"done"});
    QVERIFY(!presenter.visibleAlert());
}

void TestQSBlockAlertView::withoutPresenterNothingIsKept()
{
    LogCapture log;
    std::weak_ptr<QSBlockAlertView> weak;
    {
        auto alert = QSBlockAlertView::alertWithTitle("Lost", "M", "OK");
        weak = alert;
        // With no presenter, show logs an error, leaves the alert hidden and keeps no reference,
        // so the alert is freed when the block ends.
        alert->show();
        QVERIFY(!alert->isVisible());
    }
    QVERIFY(weak.expired());
    QCOMPARE(log.errors(), QStringList{"no presenter to show the alert Lost"});
}

void TestQSBlockAlertView::closureRunsInUserInitiatedScope()
{
    RecordingAlertPresenter presenter;
    bool insideScope = false;
    auto alert = QSBlockAlertView::alertWithTitle("T", "M", "Cancel");
    alert->addButtonWithTitle("Open", [&] { insideScope = UserInitiatedScope::isActive(); });
    alert->show();
    // Showing alone does not enter the scope; only running a closure does.
    QVERIFY(!UserInitiatedScope::isActive());
    QVERIFY(presenter.tapAlertButton("Open"));
    QVERIFY(insideScope);
    QVERIFY(!UserInitiatedScope::isActive());
}

QTEST_GUILESS_MAIN(TestQSBlockAlertView)
#include "tst_QSBlockAlertView.moc"
