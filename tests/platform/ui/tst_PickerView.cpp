/*
 * Drives PickerView with a two-wheel model that serves as both its data source and its delegate.
 * Wheel events, arrow and Home/End keys, typed text, clicks and direct calls each move the chosen
 * rows, and the test checks the selection, row geometry and the exact list of delegate
 * notifications. Every test starts from init's fresh 320x216 shown picker with a FakeClock
 * installed as the current clock. Typed searches therefore see pauses only when a test advances
 * that clock. Every expected rectangle follows from the model's widths 150 and 60 and its row
 * height 40.
 */
#include "platform/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "support/FakeClock.h"

#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

namespace {
// Two wheels: fruits (titles only) and sizes (row views of its own).
class Fruits : public PickerViewDataSource, public PickerViewDelegate
{
public:
    // The order matters for typed search: "Banana" comes before "Blackberry", so "bl" shows that a
    // longer prefix moves past the first "b" match. The reload test replaces this list.
    QStringList fruits{"Apple", "Banana", "Blackberry", "Cherry", "Damson", "Elderberry", "Fig"};
    QStringList sizes{"S", "M", "L"};
    // Each didSelectRow call is appended in order. Tests compare the whole list, so any extra or
    // missing notification fails them.
    QList<QPair<int, int>> chosen; // (row, component)
    // Counts only newly created labels, not reused ones, so an unchanged count means the picker
    // handed back its existing views.
    int viewsMade = 0;

    int numberOfComponents(PickerView *) override { return 2; }
    // Sizes are read from the lists on every call, so changing fruits and then reloading shows a
    // different row count.
    int numberOfRowsInComponent(PickerView *, int c) override { return int(c == 0 ? fruits.size() : sizes.size()); }
    int widthForComponent(PickerView *, int c) override { return c == 0 ? 150 : 60; }
    int rowHeightForComponent(PickerView *, int) override { return 40; }
    QString titleForRow(PickerView *, int row, int c) override { return c == 0 ? fruits[row] : sizes[row]; }
    // Component 0 returns nullptr, so the picker uses titleForRow text there. Component 1 returns
    // a Label, reusing the offered widget when it is one.
    QWidget *viewForRow(PickerView *, int row, int c, QWidget *reusing) override
    {
        if (c == 0)
            return nullptr;
        // qobject_cast gives nullptr for a null or non-Label widget, which falls through to making
        // a new label.
        auto *label = qobject_cast<Label *>(reusing);
        if (!label) {
            label = new Label;
            ++viewsMade;
        }
        // Text is set on every call, reused or not, because a reused label may have shown another
        // row.
        label->setText(sizes[row]);
        return label;
    }
    void didSelectRow(PickerView *, int row, int c) override { chosen << qMakePair(row, c); }
};
} // namespace

class TestPickerView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void laysOutComponentsAndCentresTheChosenRow();
    void wheelTurnsTheWheelUnderThePointer();
    void arrowsAndHomeEndMoveTheFocusedWheel();
    void typingFindsARowByItsTitle();
    void clickOnARowChoosesIt();
    void selectRowInCodeClampsAndTellsNoOne();
    void rowViewsAreTheDelegatesAndReused();
    void reloadKeepsTheChoiceWithinTheNewRows();
    void chosenRowsLieInTheMarkedBand();
    void ringShowsWithTheKeyboardsFocus();

private:
    // Created in init and deleted in cleanup. The picker is deleted before the model it was given
    // as data source and delegate.
    Fruits *model_ = nullptr;
    PickerView *picker_ = nullptr;
    FakeClock *clock_ = nullptr;
};

void TestPickerView::init()
{
    clock_ = new FakeClock;
    // Installed before the picker exists, so its typed-search pauses are timed by the fake clock.
    Clock::setCurrent(clock_);
    model_ = new Fruits;
    picker_ = new PickerView;
    picker_->setDataSource(model_);
    picker_->setDelegate(model_);
    // All layout expectations below are computed from this 320x216 size.
    picker_->resize(320, 216);
    // Called after both the source and the delegate are set, so the first layout has rows and
    // sizes to use.
    picker_->reloadAllComponents();
    picker_->show();
    // Key and mouse events are sent only once the window is exposed, so they reach a mapped
    // widget.
    QVERIFY(QTest::qWaitForWindowExposed(picker_));
}

void TestPickerView::cleanup()
{
    delete picker_;
    delete model_;
    // The current clock is cleared before the FakeClock is deleted, so no later lookup finds a
    // freed clock.
    Clock::setCurrent(nullptr);
    delete clock_;
}

void TestPickerView::laysOutComponentsAndCentresTheChosenRow()
{
    QCOMPARE(picker_->numberOfComponents(), 2);
    QCOMPARE(picker_->numberOfRowsInComponent(0), 7);
    QCOMPARE(picker_->selectedRowInComponent(0), 0);
    QCOMPARE(picker_->rowSizeForComponent(0), QSize(150, 40));
    QCOMPARE(picker_->rowSizeForComponent(1), QSize(60, 40));
    // 150 + 4 + 60 centred in 320: the first wheel starts at 53.
    QCOMPARE(picker_->rectForRow(0, 0), QRect(53, 88, 150, 40));
    // Rows stack downward from the centred row at y 88, which is (216 - 40) / 2. Row 2 is two
    // 40-high rows lower: 88 + 80 = 168.
    QCOMPARE(picker_->rectForRow(2, 0), QRect(53, 168, 150, 40));
    // The second wheel starts after the first plus the 4 gap: 53 + 150 + 4 = 207.
    QCOMPARE(picker_->rectForRow(0, 1), QRect(207, 88, 60, 40));
    // There is no component 5, so the answer is -1 rather than a row.
    QCOMPARE(picker_->selectedRowInComponent(5), -1);
}

void TestPickerView::wheelTurnsTheWheelUnderThePointer()
{
    // The pointer sits over the first wheel's centred row, so every turn goes to component 0.
    const QPointF over = picker_->rectForRow(0, 0).center();
    auto turn = [&](int delta) {
        QWheelEvent wheel(over, picker_->mapToGlobal(over), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(picker_, &wheel);
    };
    turn(-240); // two notches towards the user: two rows on
    QCOMPARE(picker_->selectedRowInComponent(0), 2);
    turn(-60); // half a notch waits for the other half
    QCOMPARE(picker_->selectedRowInComponent(0), 2);
    // The two -60 halves add up to -120, one whole notch, so the wheel moves one row on, from 2 to
    // 3.
    turn(-60);
    QCOMPARE(picker_->selectedRowInComponent(0), 3);
    // Ten notches back from row 3 would pass row 0, so the selection clamps at 0.
    turn(1200); // past the first row stops there
    QCOMPARE(picker_->selectedRowInComponent(0), 0);
    QCOMPARE(picker_->selectedRowInComponent(1), 0);
    // Only turns that changed the row notify. The lone half notch added nothing, and the clamped
    // turn reported 0 once.
    QCOMPARE(model_->chosen, (QList<QPair<int, int>>{{2, 0}, {3, 0}, {0, 0}}));
}

void TestPickerView::arrowsAndHomeEndMoveTheFocusedWheel()
{
    // Keys act on the focused wheel, which starts as component 0, as the first Down shows.
    picker_->setFocus();
    QTest::keyClick(picker_, Qt::Key_Down);
    QTest::keyClick(picker_, Qt::Key_Down);
    QCOMPARE(picker_->selectedRowInComponent(0), 2);
    QTest::keyClick(picker_, Qt::Key_Up);
    QCOMPARE(picker_->selectedRowInComponent(0), 1);
    QTest::keyClick(picker_, Qt::Key_End);
    QCOMPARE(picker_->selectedRowInComponent(0), 6);
    QTest::keyClick(picker_, Qt::Key_Down); // already last: nothing to tell
    QTest::keyClick(picker_, Qt::Key_Right);
    QCOMPARE(picker_->focusedComponent(), 1);
    QTest::keyClick(picker_, Qt::Key_Down);
    QCOMPARE(picker_->selectedRowInComponent(1), 1);
    QCOMPARE(picker_->selectedRowInComponent(0), 6);
    QTest::keyClick(picker_, Qt::Key_Right); // no wheel further right
    QCOMPARE(picker_->focusedComponent(), 1);
    QTest::keyClick(picker_, Qt::Key_Left);
    QTest::keyClick(picker_, Qt::Key_Home);
    QCOMPARE(picker_->selectedRowInComponent(0), 0);
    // End jumps 1 to 6 in one notification. The Down at the last row and the Right/Left focus
    // moves added nothing.
    QCOMPARE(model_->chosen,
             (QList<QPair<int, int>>{{1, 0}, {2, 0}, {1, 0}, {6, 0}, {1, 1}, {0, 0}}));
}

void TestPickerView::typingFindsARowByItsTitle()
{
    picker_->setFocus();
    // Keys typed without a pause extend one prefix: "b" alone would reach Banana at 1, and "bl"
    // reaches Blackberry at 2.
    QTest::keyClicks(picker_, "bl");
    QCOMPARE(picker_->selectedRowInComponent(0), 2); // "Blackberry", not "Banana"
    clock_->advance(1500); // a pause starts a new search
    QTest::keyClicks(picker_, "e");
    // After the pause "e" is a new search and finds Elderberry at row 5.
    QCOMPARE(picker_->selectedRowInComponent(0), 5);
    clock_->advance(1500);
    QTest::keyClicks(picker_, "zz"); // nothing matches: the choice stays
    QCOMPARE(picker_->selectedRowInComponent(0), 5);
    clock_->advance(1500);
    // Starting from row 5, Fig does not match, so the search wraps to Apple at row 0.
    QTest::keyClicks(picker_, "a"); // searching wraps round from the chosen row
    QCOMPARE(picker_->selectedRowInComponent(0), 0);
}

void TestPickerView::clickOnARowChoosesIt()
{
    // Clicking row 2, below the band, chooses it and scrolls it into the middle. Rectangles must
    // be read again after each click.
    QTest::mouseClick(picker_, Qt::LeftButton, {}, picker_->rectForRow(2, 0).center());
    QCOMPARE(picker_->selectedRowInComponent(0), 2);
    QCOMPARE(picker_->rectForRow(2, 0), QRect(53, 88, 150, 40)); // now centred
    // Row 1 now lies just above the centred row 2, so this click moves the wheel back one.
    QTest::mouseClick(picker_, Qt::LeftButton, {}, picker_->rectForRow(1, 0).center());
    QCOMPARE(picker_->selectedRowInComponent(0), 1);
    // The row views take no clicks of their own: the wheel under them turns.
    QTest::mouseClick(picker_, Qt::LeftButton, {}, picker_->rectForRow(2, 1).center());
    QCOMPARE(picker_->selectedRowInComponent(1), 2);
    // A click in the second wheel also moves keyboard focus to that wheel.
    QCOMPARE(picker_->focusedComponent(), 1);
    QCOMPARE(model_->chosen, (QList<QPair<int, int>>{{2, 0}, {1, 0}, {2, 1}}));
}

void TestPickerView::selectRowInCodeClampsAndTellsNoOne()
{
    // Setting a row in code does not notify the delegate; the empty chosen list at the end proves
    // it.
    picker_->selectRow(4, 0);
    QCOMPARE(picker_->selectedRowInComponent(0), 4);
    // The sizes wheel has rows 0 to 2, so 99 clamps to 2.
    picker_->selectRow(99, 1);
    QCOMPARE(picker_->selectedRowInComponent(1), 2);
    picker_->selectRow(-3, 0);
    QCOMPARE(picker_->selectedRowInComponent(0), 0);
    // An unknown component is ignored.
    picker_->selectRow(1, 7); // no such wheel
    QVERIFY(model_->chosen.isEmpty());
}

void TestPickerView::rowViewsAreTheDelegatesAndReused()
{
    // The view is the delegate's own Label, parented to the picker and placed at that row's
    // rectangle.
    auto *medium = qobject_cast<Label *>(picker_->viewForRow(1, 1));
    QVERIFY(medium);
    QCOMPARE(medium->text(), QStringLiteral("M"));
    QCOMPARE(medium->parentWidget(), picker_);
    QCOMPARE(medium->geometry(), picker_->rectForRow(1, 1));
    QVERIFY(!picker_->viewForRow(0, 0)); // the fruits are titles
    // Snapshot taken after the first layout has already made the size wheel's views.
    const int made = model_->viewsMade;
    picker_->selectRow(2, 1);
    QCOMPARE(model_->viewsMade, made); // the same three views, moved
    // After the wheel moves, row 1 still has the same widget, now repositioned to its new
    // rectangle.
    QCOMPARE(picker_->viewForRow(1, 1), medium);
    QCOMPARE(medium->geometry(), picker_->rectForRow(1, 1));
}

void TestPickerView::reloadKeepsTheChoiceWithinTheNewRows()
{
    // Row 6 is the last fruit. Once only two rows remain, the choice clamps to the last one, row
    // 1.
    picker_->selectRow(6, 0);
    model_->fruits = QStringList{"Kiwi", "Lime"};
    picker_->reloadComponent(0);
    QCOMPARE(picker_->numberOfRowsInComponent(0), 2);
    QCOMPARE(picker_->selectedRowInComponent(0), 1);
    // An empty wheel has no chosen row, so the next check reads -1.
    model_->fruits.clear();
    picker_->reloadAllComponents();
    QCOMPARE(picker_->selectedRowInComponent(0), -1);
    picker_->setFocus();
    QTest::keyClick(picker_, Qt::Key_Down); // an empty wheel ignores the keys
    // Nothing was reported, because code selection and reloads do not notify and the empty wheel
    // ignored the key.
    QVERIFY(model_->chosen.isEmpty());
}

void TestPickerView::chosenRowsLieInTheMarkedBand()
{
    picker_->selectRow(3, 0);
    // Across the middle of the 216-high picker, whichever row is chosen.
    QCOMPARE(picker_->selectionRect(0), QRect(53, 88, 150, 40));
    QCOMPARE(picker_->selectionRect(1), QRect(207, 88, 60, 40));
    // The chosen row 3 sits exactly in the band, as does row 0 of the untouched second wheel.
    QCOMPARE(picker_->rectForRow(3, 0), picker_->selectionRect(0));
    QCOMPARE(picker_->rectForRow(0, 1), picker_->selectionRect(1));
    // A component that does not exist gives a null rectangle.
    QVERIFY(picker_->selectionRect(2).isNull());
}

void TestPickerView::ringShowsWithTheKeyboardsFocus()
{
    // The test owns this window. The picker is moved into it so Tab has a widget to come from.
    QWidget *window = new QWidget;
    auto *before = new QPushButton(QStringLiteral("Before"), window);
    picker_->setParent(window);
    picker_->move(0, 40);
    window->resize(320, 260);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Focus gained by a mouse click does not show the focus ring.
    QTest::mouseClick(picker_, Qt::LeftButton, {}, picker_->rectForRow(1, 0).center());
    QVERIFY(picker_->hasFocus());
    QVERIFY(!picker_->showsFocusMark());
    before->setFocus(Qt::MouseFocusReason);
    QVERIFY(!picker_->showsFocusMark());
    // Tab from the button brings focus by keyboard, and now the ring shows.
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(picker_->hasFocus());
    QVERIFY(picker_->showsFocusMark());
    // The mouse used again, on the picker that keeps the focus: the ring goes, as on a desktop.
    QTest::mouseClick(picker_, Qt::LeftButton, {}, picker_->rectForRow(2, 0).center());
    QVERIFY(picker_->hasFocus());
    QVERIFY(!picker_->showsFocusMark());
    // The picker is detached first because deleting the window would delete its children, and
    // cleanup deletes picker_ again.
    picker_->setParent(nullptr);
    delete window;
}

QTEST_MAIN(TestPickerView)
#include "tst_PickerView.moc"
