/*
 * Drives QSBlockAlertView and QSBlockActionSheet models through WidgetAlertPresenter. widgetFor
 * gives the AlertView or ActionSheetView shown for a model, and QTest clicks or types on that
 * widget. The checks cover which closure ran, whether UserInitiatedScope was active while it ran,
 * and what is left afterward. init builds a fresh phone-profile Window and presenter per test;
 * cleanup deletes both and calls settle so deferred deletions finish before the next test reads
 * visibleAlerts or visibleSheets. Animations are off for the whole run, and checks right after a
 * click expect the model already hidden. Two tests switch to a tablet profile and a wider window
 * to get popover sheets.
 */
#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/WidgetAlertPresenter.h"
#include "platform/DeviceProfile.h"
#include "platform/UserInitiatedScope.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"

#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The closure alerts and sheets shown with the real widgets: their buttons are clicked as a user would.
class TestWidgetAlertPresenter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void clickRunsThatButtonsClosureInScope_data();
    void clickRunsThatButtonsClosureInScope();
    void nilCancelClosureJustDismisses();
    void sameTitleTwiceBothRunTheLastClosure();
    void dismissWithoutActionRunsNothing();
    void closureMayShowAnotherAlert();
    void keysTapCancelAndDefault();
    void twoButtonsSitSideBySideWithCancelFirst();
    void textInputStyleHasFields();
    void sheetButtonsRunTheirClosures();
    void sheetCancelAndDestructiveRunNothing();
    void popoverSheetCancelsOnOutsideTap();
    void sheetButtonsTakeTabAndReturn_data();
    void sheetButtonsTakeTabAndReturn();
    void withoutWindowNothingStays();

private:
    // Called from cleanup, and inside tests before checking that a QPointer to a dismissed widget
    // went null.
    static void settle();
    // Recreated in init; withoutWindowNothingStays deletes it early and nulls it, so cleanup's
    // delete of it does nothing.
    Window *window_ = nullptr;
    // Recreated in init, so widgetFor starts each test with no model mapped to a widget.
    WidgetAlertPresenter *presenter_ = nullptr;
};

void TestWidgetAlertPresenter::initTestCase()
{
    // Set once for all tests; nothing here turns animations back on.
    Animations::setEnabled(false);
}

void TestWidgetAlertPresenter::init()
{
    // Reset before choosing Phone, so a Tablet idiom set by an earlier test does not carry over.
    DeviceProfile::resetForTesting();
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Phone);
    window_ = new Window;
    // Phone-sized; sheetButtonsRunTheirClosures expects a phone sheet's panel to reach within 20
    // px of this 667 px height.
    window_->resize(375, 667);
    // The first test checks that alert widgets are children of this window.
    window_->makeKeyAndVisible();
    presenter_ = new WidgetAlertPresenter;
}

void TestWidgetAlertPresenter::cleanup()
{
    // Presenter first, then the window, whose deletion also removes widgets parented to it, such
    // as the AlertView built directly in textInputStyleHasFields.
    delete presenter_;
    delete window_;
    // Runs the deleteLater requests left by dismissals now, instead of letting them linger into
    // the next test.
    settle();
    // Leaves the shared profile at its default for whatever runs next.
    DeviceProfile::resetForTesting();
}

// Lets fades finish and dismissed widgets go.
void TestWidgetAlertPresenter::settle()
{
    QCoreApplication::processEvents();
    // Called outside an event loop, processEvents leaves DeferredDelete events alone, so they are
    // sent explicitly; every check that a dismissed widget's QPointer went null depends on this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWidgetAlertPresenter::clickRunsThatButtonsClosureInScope_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // Each row pairs a widget button index with the label its closure logs: the cancel button sits
    // at 0 and added buttons follow in order, so One is 1 and Two is 2.
    QTest::newRow("cancel") << 0 << "cancel";
    QTest::newRow("first") << 1 << "one";
    QTest::newRow("second") << 2 << "two";
}

void TestWidgetAlertPresenter::clickRunsThatButtonsClosureInScope()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    // ran logs which closures ran; inScope holds what UserInitiatedScope::isActive() returned
    // inside the closure that ran.
    QStringList ran;
    bool inScope = false;
    auto alert = QSBlockAlertView::alertWithTitle("Delete?", "The copy goes", "Cancel", [&] {
        ran << "cancel";
        inScope = UserInitiatedScope::isActive();
    });
    alert->addButtonWithTitle("One", [&] {
        ran << "one";
        inScope = UserInitiatedScope::isActive();
    });
    alert->addButtonWithTitle("Two", [&] {
        ran << "two";
        inScope = UserInitiatedScope::isActive();
    });
    alert->show();
    // Held in a QPointer so the check after settle() sees the widget deleted instead of a dangling
    // pointer.
    QPointer<AlertView> widget = presenter_->widgetFor(*alert);
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QCOMPARE(widget->parentWidget(), window_);
    QCOMPARE(widget->findChild<QLabel *>("alertTitle")->text(), QString("Delete?"));
    QCOMPARE(widget->findChild<QLabel *>("alertMessage")->text(), QString("The copy goes"));
    // The widget's button at an index carries the model's title at that index, which lets a click
    // on it stand for that model button.
    QCOMPARE(widget->button(index)->text(), alert->buttonTitleAtIndex(index));
    // Inactive before the click and again after it, while inScope shows it active inside the
    // closure, so only the click handling opens the scope.
    QVERIFY(!UserInitiatedScope::isActive());
    QTest::mouseClick(widget->button(index), Qt::LeftButton);
    QCOMPARE(ran, QStringList{expected});
    QVERIFY(inScope);
    QVERIFY(!UserInitiatedScope::isActive());
    // The model's visibility and the presenter's mapping both change as soon as the click returns;
    // the widget object itself lasts until settle().
    QVERIFY(!alert->isVisible());
    QVERIFY(!presenter_->widgetFor(*alert));
    settle();
    QVERIFY(!widget);
    // No alert widget from this test is left up.
    QVERIFY(AlertView::visibleAlerts().isEmpty());
}

void TestWidgetAlertPresenter::nilCancelClosureJustDismisses()
{
    int runs = 0;
    // No cancel closure is given, so OK at index 0 must dismiss the alert without running
    // anything, including the More closure.
    auto alert = QSBlockAlertView::alertWithTitle("Note", "Nothing to do", "OK");
    alert->addButtonWithTitle("More", [&] { ++runs; });
    alert->show();
    QPointer<AlertView> widget = presenter_->widgetFor(*alert);
    QTest::mouseClick(widget->button(0), Qt::LeftButton);
    QCOMPARE(runs, 0);
    QVERIFY(!alert->isVisible());
    settle();
    QVERIFY(!widget);
}

void TestWidgetAlertPresenter::sameTitleTwiceBothRunTheLastClosure()
{
    QStringList ran;
    auto alert = QSBlockAlertView::alertWithTitle("Pick", "", "Cancel");
    // Both buttons are titled "Same"; the expectation below is that clicking either index 1 or
    // index 2 runs the closure added last.
    alert->addButtonWithTitle("Same", [&] { ran << "first"; });
    alert->addButtonWithTitle("Same", [&] { ran << "last"; });
    alert->show();
    QTest::mouseClick(presenter_->widgetFor(*alert)->button(1), Qt::LeftButton);
    // A dismissed model may be shown again, and widgetFor then gives the new widget for it.
    alert->show();
    QTest::mouseClick(presenter_->widgetFor(*alert)->button(2), Qt::LeftButton);
    QCOMPARE(ran, (QStringList{"last", "last"}));
}

void TestWidgetAlertPresenter::dismissWithoutActionRunsNothing()
{
    int runs = 0;
    auto alert = QSBlockAlertView::alertWithTitle("Busy", "", "Cancel", [&] { ++runs; });
    alert->addButtonWithTitle("Go", [&] { ++runs; });
    alert->show();
    QPointer<AlertView> widget = presenter_->widgetFor(*alert);
    // Taken before the dismissal so the button can be checked afterward for still existing and
    // being visible.
    QPointer<QPushButton> go = widget->button(1);
    // Hides the model and drops the presenter's mapping at once, without running the cancel or Go
    // closure.
    alert->dismissWithoutActionAnimated(false);
    QVERIFY(!alert->isVisible());
    QVERIFY(!presenter_->widgetFor(*alert));
    // A click landing on the leaving widget does nothing.
    if (go && go->isVisible())
        QTest::mouseClick(go, Qt::LeftButton);
    settle();
    QVERIFY(!widget);
    // Neither the dismissal nor the guarded click ran a closure.
    QCOMPARE(runs, 0);
}

void TestWidgetAlertPresenter::closureMayShowAnotherAlert()
{
    QStringList ran;
    auto first = QSBlockAlertView::alertWithTitle("First", "", "Cancel");
    first->addButtonWithTitle("Next", [&] {
        // second is local to the closure and ends when it returns, so this alert stays up only if
        // being shown keeps it alive; its closure captures ran by reference, which outlives both
        // alerts.
        auto second = QSBlockAlertView::alertWithTitle("Second", "", "Done", [&] { ran << "second"; });
        second->show();
        // Logged after second->show(), so showing the second alert did not run its closure.
        ran << "first";
    });
    first->show();
    QTest::mouseClick(presenter_->widgetFor(*first)->button(1), Qt::LeftButton);
    first.reset(); // the maker lets go: the second alert lives on while shown
    settle();
    // Exactly one alert is up: the first one's widget went with settle(), and the second one's
    // remains.
    const QList<AlertView *> up = AlertView::visibleAlerts();
    QCOMPARE(up.size(), 1);
    QCOMPARE(up.first()->title(), QString("Second"));
    // Index 0 of the second alert is its cancel button, Done, which carries the closure.
    QTest::mouseClick(up.first()->button(0), Qt::LeftButton);
    QCOMPARE(ran, (QStringList{"first", "second"}));
}

void TestWidgetAlertPresenter::keysTapCancelAndDefault()
{
    QStringList ran;
    auto alert = QSBlockAlertView::alertWithTitle("Keys", "", "Cancel", [&] { ran << "cancel"; });
    alert->addButtonWithTitle("OK", [&] { ran << "ok"; });
    alert->show();
    // Escape acts as the cancel button; after the alert is shown again, Return acts as OK, the
    // only other button, so the log reads cancel then ok.
    QTest::keyClick(presenter_->widgetFor(*alert), Qt::Key_Escape);
    alert->show();
    QTest::keyClick(presenter_->widgetFor(*alert), Qt::Key_Return);
    QCOMPARE(ran, (QStringList{"cancel", "ok"}));
}

void TestWidgetAlertPresenter::twoButtonsSitSideBySideWithCancelFirst()
{
    auto two = QSBlockAlertView::alertWithTitle("Two", "", "Cancel");
    two->addButtonWithTitle("OK", {});
    two->show();
    AlertView *widget = presenter_->widgetFor(*two);
    // Lets the layout run so mapTo reads the final button positions.
    QCoreApplication::processEvents();
    QPushButton *cancel = widget->button(0), *ok = widget->button(1);
    // With one added button, Cancel and OK share a row with Cancel on the left.
    QCOMPARE(cancel->mapTo(widget, QPoint()).y(), ok->mapTo(widget, QPoint()).y());
    QVERIFY(cancel->mapTo(widget, QPoint()).x() < ok->mapTo(widget, QPoint()).x());
    // Dismissed before the three-button alert is built, so only one alert is up while measuring.
    two->dismissWithoutActionAnimated(false);

    auto three = QSBlockAlertView::alertWithTitle("Three", "", "Cancel");
    three->addButtonWithTitle("A", {});
    three->addButtonWithTitle("B", {});
    three->show();
    widget = presenter_->widgetFor(*three);
    QCoreApplication::processEvents();
    // Tops of the buttons in widget coordinates; with two added buttons they must differ, one
    // button per row.
    const int yCancel = widget->button(0)->mapTo(widget, QPoint()).y();
    const int yA = widget->button(1)->mapTo(widget, QPoint()).y();
    const int yB = widget->button(2)->mapTo(widget, QPoint()).y();
    QVERIFY(yA < yB);
    QVERIFY(yB < yCancel); // stacked, cancel last
    three->dismissWithoutActionAnimated(false);
}

void TestWidgetAlertPresenter::textInputStyleHasFields()
{
    QStringList got;
    // Built directly instead of through a model: titles with the cancel at index 0, parented to
    // window_, which deletes it in cleanup.
    auto *alert = new AlertView("Login", "", {"Cancel", "Log in"}, 0, window_);
    alert->setStyle(AlertView::Style::LoginAndPasswordInput);
    // The handler reads both fields when a button is tapped, so got holds the texts as they were
    // at that moment.
    alert->setClickHandler([&](int index) {
        got << QString::number(index) << alert->textFieldAtIndex(0)->text() << alert->textFieldAtIndex(1)->text();
    });
    // showAlert reports success; the style set above gives two fields and no third.
    QVERIFY(alert->showAlert(false));
    QVERIFY(alert->textFieldAtIndex(0));
    // The second field hides its text as a password.
    QCOMPARE(alert->textFieldAtIndex(1)->echoMode(), QLineEdit::Password);
    QVERIFY(!alert->textFieldAtIndex(2));
    alert->textFieldAtIndex(0)->setText("me");
    alert->textFieldAtIndex(1)->setText("secret");
    QTest::keyClick(alert->textFieldAtIndex(1), Qt::Key_Return); // Return in a field taps the first other button
    // Index 1 is Log in, followed by the two texts typed above.
    QCOMPARE(got, (QStringList{"1", "me", "secret"}));
}

void TestWidgetAlertPresenter::sheetButtonsRunTheirClosures()
{
    QStringList ran;
    bool inScope = false;
    // The arguments are the title, the cancel title and the destructive title.
    auto sheet = QSBlockActionSheet::sheetWithTitle("Movie", "Cancel", "Delete");
    sheet->addButtonWithTitle("Play", [&] {
        ran << "play";
        inScope = UserInitiatedScope::isActive();
    });
    sheet->addButtonWithTitle("Copy", [&] { ran << "copy"; });
    sheet->showInView(window_);
    sheet->showInView(window_); // shown twice: the extra buttons are appended once
    // Added buttons come first, then Cancel, then Delete, so here Cancel is index 2 and Delete
    // index 3.
    QCOMPARE(sheet->buttonTitles(), (QStringList{"Play", "Copy", "Cancel", "Delete"}));
    ActionSheetView *widget = presenter_->widgetFor(*sheet);
    QVERIFY(widget);
    // The second showInView did not put up a second sheet widget.
    QCOMPARE(ActionSheetView::visibleSheets().size(), 1);
    QVERIFY(!widget->isPopover());
    QCOMPARE(widget->button(3)->text(), QString("Delete"));
    // On a phone the sheet stands on the bottom edge.
    const QRect panel = widget->panel()->geometry();
    // With the 667 px window, the panel's bottom edge must lie below 647.
    QVERIFY(panel.bottom() > window_->height() - 20);
    QTest::mouseClick(widget->button(0), Qt::LeftButton);
    QCOMPARE(ran, QStringList{"play"});
    QVERIFY(inScope);
    // buttonIndex records the index of the tapped button, here 0 for Play.
    QCOMPARE(sheet->buttonIndex(), 0);
    QVERIFY(!sheet->isVisible());
}

void TestWidgetAlertPresenter::sheetCancelAndDestructiveRunNothing()
{
    int runs = 0;
    auto sheet = QSBlockActionSheet::sheetWithTitle("Movie", "Cancel", "Delete");
    sheet->addButtonWithTitle("Play", [&] { ++runs; });
    sheet->showInView(window_);
    // With one added button the titles are Play, Cancel, Delete, so the destructive index is 2 and
    // the cancel index 1, as the comparisons below expect.
    QTest::mouseClick(presenter_->widgetFor(*sheet)->button(sheet->destructiveButtonIndex()), Qt::LeftButton);
    QCOMPARE(sheet->buttonIndex(), 2);
    // Each tap hides the sheet, so it is shown again before the next tap.
    sheet->showInView(window_);
    QTest::mouseClick(presenter_->widgetFor(*sheet)->button(sheet->cancelButtonIndex()), Qt::LeftButton);
    QCOMPARE(sheet->buttonIndex(), 1);
    // A tap on the dimmed window around the sheet is the cancel button.
    sheet->showInView(window_);
    // (10, 10) is on the sheet widget but far from its panel at the bottom edge, so the tap lands
    // on the dimmed area.
    QTest::mouseClick(presenter_->widgetFor(*sheet), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(sheet->buttonIndex(), 1);
    QVERIFY(!sheet->isVisible());
    QCOMPARE(runs, 0);
}

void TestWidgetAlertPresenter::popoverSheetCancelsOnOutsideTap()
{
    // A tablet idiom plus a 1024 by 768 window makes showFromRect put the sheet up as a popover.
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Tablet);
    window_->resize(1024, 768);
    auto *anchor = new QWidget(window_);
    // The anchor ends 64 px from the right edge, so the check below requires the panel to stay
    // inside the window's right side.
    anchor->setGeometry(900, 20, 60, 30);
    anchor->show();
    int runs = 0;
    auto sheet = QSBlockActionSheet::sheetWithTitle("", "Cancel", "");
    sheet->addButtonWithTitle("Share", [&] { ++runs; });
    sheet->showFromRect(QRect(), anchor, true);
    ActionSheetView *widget = presenter_->widgetFor(*sheet);
    QVERIFY(widget->isPopover());
    // The cancel button shows beside the anchor as it does on a phone: a tap outside is no button.
    QVERIFY(widget->button(sheet->cancelButtonIndex())->isVisible());
    QVERIFY(widget->panel()->geometry().contains(
        widget->button(sheet->cancelButtonIndex())->mapTo(widget, widget->button(sheet->cancelButtonIndex())->rect().center())));
    const QRect panel = widget->panel()->geometry();
    // The panel opens below the anchor, whose bottom row is y = 49.
    QVERIFY(panel.top() >= anchor->geometry().bottom());
    QVERIFY(panel.right() <= window_->width());
    // (10, 700) is bottom-left, away from a panel under a top-right anchor; the tap counts as the
    // cancel button and runs no closure.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 700));
    QCOMPARE(sheet->buttonIndex(), sheet->cancelButtonIndex());
    QVERIFY(!sheet->isVisible());
    QCOMPARE(runs, 0);
}

// From the keyboard: Tab goes round the sheet's buttons, its Cancel among them at every size, and
// never to what lies under the sheet; Return presses the button Tab reached.
void TestWidgetAlertPresenter::sheetButtonsTakeTabAndReturn_data()
{
    QTest::addColumn<bool>("tablet");
    QTest::newRow("phone") << false;
    QTest::newRow("tablet") << true;
}

void TestWidgetAlertPresenter::sheetButtonsTakeTabAndReturn()
{
    QFETCH(bool, tablet);
    if (tablet) {
        DeviceProfile::sharedInstance().setIdiom(DeviceProfile::Idiom::Tablet);
        window_->resize(1024, 768);
    }
    // A focusable button outside the sheet; Tab must not move focus onto it.
    auto *under = new QPushButton(QStringLiteral("Under the sheet"), window_);
    under->show();
    QStringList ran;
    auto sheet = QSBlockActionSheet::sheetWithTitle("Delete this remote?", "Cancel");
    sheet->addButtonWithTitle("Delete", [&] { ran << "Delete"; });
    sheet->showInView(window_);
    ActionSheetView *widget = presenter_->widgetFor(*sheet);
    QVERIFY(widget);
    // Polls until the sheet widget holds focus after being shown, in both rows.
    QTRY_VERIFY(widget->hasFocus());
    QSet<QString> reached;
    // Four Tabs are twice the button count, so focus has to wrap around inside the sheet rather
    // than leave it.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
        QVERIFY2(focused && widget->isAncestorOf(focused) && focused->isVisible(),
                 QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        reached << focused->text();
    }
    QCOMPARE(reached, (QSet<QString>{"Delete", "Cancel"}));
    // Ends because Cancel was reached above; Return then presses the button Tab reached.
    while (qobject_cast<QPushButton *>(QApplication::focusWidget())->text() != QLatin1String("Cancel"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return on Cancel records the cancel index and runs no closure.
    QCOMPARE(sheet->buttonIndex(), sheet->cancelButtonIndex());
    QVERIFY(!sheet->isVisible());
    QVERIFY(ran.isEmpty());
}

void TestWidgetAlertPresenter::withoutWindowNothingStays()
{
    // Removes the window the presenter would use; cleanup's delete of the null pointer does
    // nothing.
    delete window_;
    window_ = nullptr;
    // Collects log output from here on for the check below.
    LogCapture log;
    auto alert = QSBlockAlertView::alertWithTitle("Lost", "", "OK");
    alert->show();
    // With no window the alert does not stay shown, and the log says why.
    QVERIFY(!alert->isVisible());
    QVERIFY(log.contains("no window"));
}

// QTEST_MAIN sets up a QApplication, which the widgets need.
QTEST_MAIN(TestWidgetAlertPresenter)
#include "tst_WidgetAlertPresenter.moc"
