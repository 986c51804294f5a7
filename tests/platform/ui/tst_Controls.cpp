/*
 * Qt Test cases for the Control subclasses (Button, Switch, TextField) and for toolbar items. They
 * cover the touch events a mouse or key produces and the order they come in, and how targets and
 * actions are registered, replaced and dropped. They also cover how a button picks and lays out
 * its image and title per state, the editing events of a text field, and when a focus ring is
 * shown. Each test builds its own widgets and targets as locals and checks them through lists or
 * counters captured by reference in the action lambdas. Animations are switched off globally once,
 * before any test runs.
 */
#include "platform/UserInitiatedScope.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "support/Contrast.h"

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

class TestControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test. The switch is global, so every test after it, Switch tests
    // included, sees state changes finished at once.
    void initTestCase() { Animations::setEnabled(false); }
    void clickSendsTouchEventsInOrder();
    void releaseOutsideIsTouchUpOutside();
    void targetsRunForEveryEventOfTheirMask_data();
    void targetsRunForEveryEventOfTheirMask();
    void oneActionPerTargetAndMask();
    void goneTargetsAreDropped();
    void disabledControlSendsNothing();
    void keyboardTapCounts();
    void switchFlipsAndReportsValueChanged();
    void switchSetInCodeSendsNothing();
    void buttonStatesFallBackOnNormal();
    void buttonLaysOutImageAndTitle();
    void buttonInsetsMoveImageAndTitle();
    void buttonTitleFollowsItsFont();
    void textFieldEditingEvents();
    void focusRingMarksKeyboardFocusOnly();
    void toolbarItemsTriggerTheirActions();
};

namespace {
// Registers one action per listed event, each lambda holding its own copy of e, so seen fills in
// the order the control actually sends events. Each mask is different, so no registration replaces
// another on the same target. Returns the masks in the order they were registered.
QList<ControlEvents> recordAll(Control &control, QObject *target, QList<ControlEvents> &seen)
{
    QList<ControlEvents> masks;
    for (ControlEvents e : {ControlEvent::TouchDown, ControlEvent::TouchDragEnter, ControlEvent::TouchDragExit,
                            ControlEvent::TouchDragInside, ControlEvent::TouchDragOutside, ControlEvent::TouchUpInside,
                            ControlEvent::TouchUpOutside, ControlEvent::TouchCancel, ControlEvent::ValueChanged}) {
        // seen is captured by reference and must outlive any event the control can still send; in
        // these tests both are locals of the same function.
        control.addTarget(target, e, [&seen, e] { seen << e; });
        masks << e;
    }
    return masks;
}
} // namespace

// With no position given, QTest::mouseClick presses and releases at the widget's centre, here (40,
// 20), inside the button. So exactly TouchDown then TouchUpInside arrive, and the highlight set on
// press is cleared on release.
void TestControls::clickSendsTouchEventsInOrder()
{
    Button button("Play");
    // Sized and shown so the synthetic mouse events fall inside a visible widget.
    button.resize(80, 40);
    button.show();
    QObject target;
    QList<ControlEvents> seen;
    recordAll(button, &target, seen);
    QSignalSpy states(&button, &Control::stateChanged);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(seen, (QList<ControlEvents>{ControlEvent::TouchDown, ControlEvent::TouchUpInside}));
    QVERIFY(!button.isHighlighted());
    QCOMPARE(states.size(), 2); // highlighted, then not
}

// Press at (10, 10) inside the 80-wide button, then drag to x = 200, outside it. The move crosses
// the edge (TouchDragExit) and is itself outside (TouchDragOutside), and it drops the highlight.
// The release out there is TouchUpOutside, never TouchUpInside.
void TestControls::releaseOutsideIsTouchUpOutside()
{
    Button button("Play");
    button.resize(80, 40);
    button.show();
    QObject target;
    QList<ControlEvents> seen;
    recordAll(button, &target, seen);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(button.isHighlighted());
    // Built by hand so the buttons field carries Qt::LeftButton: the control must see a move with
    // the button still held, that is, a drag. The global position is mapped from the same local
    // point so the two agree.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 10), button.mapToGlobal(QPointF(200, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &move);
    QVERIFY(!button.isHighlighted());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 10));
    QCOMPARE(seen, (QList<ControlEvents>{ControlEvent::TouchDown, ControlEvent::TouchDragExit,
                                         ControlEvent::TouchDragOutside, ControlEvent::TouchUpOutside}));
}

// Each row gives a mask and how many times one click runs its action. TouchDown|TouchUpInside runs
// twice, once per event of the click. AllTouchEvents also runs twice, because a click inside sends
// only those two touch events. ValueChanged runs 0 times, because a Button click changes no value.
void TestControls::targetsRunForEveryEventOfTheirMask_data()
{
    // The mask travels as quint64 so combined flags pass through a QTest data column and go
    // straight to addTarget.
    QTest::addColumn<quint64>("mask");
    QTest::addColumn<int>("runsPerClick");
    QTest::newRow("touch up inside") << quint64(ControlEvent::TouchUpInside) << 1;
    QTest::newRow("touch down") << quint64(ControlEvent::TouchDown) << 1;
    QTest::newRow("down or up inside") << quint64(ControlEvent::TouchDown | ControlEvent::TouchUpInside) << 2;
    QTest::newRow("all touch events") << quint64(ControlEvent::AllTouchEvents) << 2;
    QTest::newRow("value changed") << quint64(ControlEvent::ValueChanged) << 0;
}

void TestControls::targetsRunForEveryEventOfTheirMask()
{
    QFETCH(quint64, mask);
    QFETCH(int, runsPerClick);
    Button button("Play");
    button.resize(80, 40);
    button.show();
    QObject target;
    int runs = 0;
    button.addTarget(&target, mask, [&] { ++runs; });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, runsPerClick);
}

// Adding the same target with the same mask again replaces its action: "first" never runs, and
// masksForTarget lists the mask once. A second target keeps its own action, and actions run in the
// order their targets were added.
void TestControls::oneActionPerTargetAndMask()
{
    Button button("Play");
    QObject target, other;
    QStringList ran;
    button.addTarget(&target, ControlEvent::TouchUpInside, [&] { ran << "first"; });
    button.addTarget(&target, ControlEvent::TouchUpInside, [&] { ran << "second"; });
    button.addTarget(&other, ControlEvent::TouchUpInside, [&] { ran << "other"; });
    QCOMPARE(button.masksForTarget(&target), QList<ControlEvents>{ControlEvent::TouchUpInside});
    button.sendActionsForControlEvents(ControlEvent::TouchUpInside);
    QCOMPARE(ran, (QStringList{"second", "other"}));
    // AllEvents removes every registration of other, leaving only the action for target.
    button.removeTarget(&other, ControlEvent::AllEvents);
    ran.clear();
    button.sendActionsForControlEvents(ControlEvent::TouchUpInside);
    QCOMPARE(ran, QStringList{"second"});
}

// Targets are watched, so a destroyed target's entry disappears: the count goes from 1 to 0 when
// the scope ends, and sending then runs nothing.
void TestControls::goneTargetsAreDropped()
{
    Button button("Play");
    int runs = 0;
    {
        QObject target;
        button.addTarget(&target, ControlEvent::TouchUpInside, [&] { ++runs; });
        QCOMPARE(button.targetCount(), 1);
    }
    QCOMPARE(button.targetCount(), 0);
    button.sendActionsForControlEvents(ControlEvent::TouchUpInside);
    QCOMPARE(runs, 0);
    // An action may destroy its own control.
    auto *doomed = new Button("Gone");
    // A null target is accepted. This action deletes the button while it is sending, and the
    // sending then stops. The next action, whose AllTouchEvents mask covers TouchUpInside, never
    // runs, so runs stays 0; doomed is captured by reference for the delete.
    doomed->addTarget(nullptr, ControlEvent::TouchUpInside, [&] { delete doomed; });
    doomed->addTarget(nullptr, ControlEvent::AllTouchEvents, [&] { ++runs; });
    doomed->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    QCOMPARE(runs, 0);
}

void TestControls::disabledControlSendsNothing()
{
    Button button("Play");
    button.resize(80, 40);
    button.show();
    // Disabling puts the control in the Disabled state. Even with a target on AllEvents, a click
    // then sends nothing at all.
    button.setEnabled(false);
    QCOMPARE(button.state(), unsigned(Control::Disabled));
    int runs = 0;
    button.addTarget(nullptr, ControlEvent::AllEvents, [&] { ++runs; });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 0);
}

// Keys count as taps only for Space and Return; each gives TouchUpInside, while A is ignored,
// giving 2. Key events are delivered directly, so the button needs no size or show.
void TestControls::keyboardTapCounts()
{
    Button button("Play");
    int taps = 0;
    button.addTarget(nullptr, ControlEvent::TouchUpInside, [&] { ++taps; });
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::keyClick(&button, Qt::Key_A);
    QCOMPARE(taps, 2);
}

// A shown Switch takes the 51 x 31 size. Each click flips isOn. The ValueChanged action reads
// true, then false, so the new value is already stored when ValueChanged runs. Two flips end off,
// with the thumb back at 0.
void TestControls::switchFlipsAndReportsValueChanged()
{
    Switch control;
    control.show();
    QCOMPARE(control.size(), QSize(51, 31));
    QList<bool> values;
    QList<ControlEvents> events;
    control.addTarget(nullptr, ControlEvent::ValueChanged, [&] {
        values << control.isOn();
        events << ControlEvent::ValueChanged;
    });
    control.addTarget(nullptr, ControlEvent::TouchUpInside, [&] { events << ControlEvent::TouchUpInside; });
    QTest::mouseClick(&control, Qt::LeftButton);
    QTest::mouseClick(&control, Qt::LeftButton);
    QCOMPARE(values, (QList<bool>{true, false}));
    // The value changes before either event is sent.
    QCOMPARE(events, (QList<ControlEvents>{ControlEvent::ValueChanged, ControlEvent::TouchUpInside,
                                           ControlEvent::ValueChanged, ControlEvent::TouchUpInside}));
    QCOMPARE(control.thumbPosition(), 0.0);
}

// Changing the value from code runs no ValueChanged action, yet emits the toggled signal once, so
// code can still follow the change without acting as if the user made it.
void TestControls::switchSetInCodeSendsNothing()
{
    Switch control;
    int runs = 0;
    control.addTarget(nullptr, ControlEvent::ValueChanged, [&] { ++runs; });
    QSignalSpy toggled(&control, &Switch::toggled);
    control.setOn(true, true);
    QVERIFY(control.isOn());
    QCOMPARE(control.thumbPosition(), 1.0); // animations are off: at once
    QCOMPARE(runs, 0);
    QCOMPARE(toggled.size(), 1);
}

// Images and titles are set per state, and a state with nothing of its own uses Normal's.
// Highlighted has its own image but no title, so it shows pressed with "Off". Selected has a title
// but no image, so it shows normal with "On". The title label's text follows the current title.
void TestControls::buttonStatesFallBackOnNormal()
{
    Button button;
    const Image normal = Image::drawn(QSizeF(10, 10), [](QPainter &p) { p.fillRect(0, 0, 10, 10, Qt::red); });
    const Image pressed = Image::drawn(QSizeF(10, 10), [](QPainter &p) { p.fillRect(0, 0, 10, 10, Qt::blue); });
    button.setImage(normal);
    button.setImage(pressed, Control::Highlighted);
    button.setTitle("Off");
    button.setTitle("On", Control::Selected);
    QCOMPARE(button.currentImage(), normal);
    QCOMPARE(button.currentTitle(), QString("Off"));
    button.setHighlighted(true);
    QCOMPARE(button.currentImage(), pressed);
    QCOMPARE(button.currentTitle(), QString("Off"));
    button.setHighlighted(false);
    button.setSelected(true);
    QCOMPARE(button.currentImage(), normal);
    QCOMPARE(button.currentTitle(), QString("On"));
    QCOMPARE(button.titleLabel()->text(), QString("On"));
    // No title is set for the highlighted-and-selected combination, and the Selected title is used
    // rather than the Normal one.
    button.setHighlighted(true); // highlighted while selected: the selected look
    QCOMPARE(button.currentTitle(), QString("On"));
}

// The intrinsic width is the left inset 10, the image 20, the title and the right inset 10, hence
// 20 + titleWidth + 20; with a 15-pixel title that is 55. qCeil matches the whole-pixel width a
// label needs.
void TestControls::buttonLaysOutImageAndTitle()
{
    Button button;
    button.setImage(Image::drawn(QSizeF(20, 20), [](QPainter &p) { p.fillRect(0, 0, 20, 20, Qt::red); }));
    button.setTitle("Go");
    button.setContentEdgeInsets(QMargins(10, 7, 10, 7));
    const QSize intrinsic = button.intrinsicContentSize();
    const int titleWidth = qCeil(QFontMetricsF(button.titleLabel()->font()).horizontalAdvance("Go"));
    QCOMPARE(intrinsic.width(), 20 + titleWidth + 20);
    button.resize(200, 40);
    // The image then the title, centred together.
    const QRectF image = button.imageRect();
    const QRect title = button.titleRect();
    QCOMPARE(image.size(), QSizeF(20, 20));
    // Image and title form one block centred in 200. With a 16-pixel title the image starts at
    // (200 - 20 - 16) / 2 = 82. The title follows right after the image, within one pixel for
    // rounding.
    QVERIFY(qAbs(image.left() - (200 - 20 - titleWidth) / 2.0) <= 1);
    QVERIFY(qAbs(title.left() - image.right()) <= 1);
    // A stretchable background sets the minimum size, whatever the content.
    Button empty;
    // With neither image, title nor background, the intrinsic size is 0 x 0. A stretchable
    // background, even one drawing nothing, then sets it to its own size.
    QCOMPARE(empty.intrinsicContentSize(), QSize(0, 0));
    empty.setBackgroundImage(Image::drawn(QSizeF(30, 12), [](QPainter &) {}).stretchable(QMargins(5, 5, 5, 5)));
    QCOMPARE(empty.intrinsicContentSize(), QSize(30, 12));
}

void TestControls::buttonInsetsMoveImageAndTitle()
{
    // An image inset on the right and a title inset on the left space the two apart; in a button
    // with room to spare neither is cut.
    Button button;
    button.setImage(Image::drawn(QSizeF(20, 20), [](QPainter &p) { p.fillRect(0, 0, 20, 20, Qt::red); }));
    button.setTitle("Send");
    button.setImageEdgeInsets(QMargins(0, 0, 10, 0));
    button.setTitleEdgeInsets(QMargins(10, 0, 0, 0));
    button.resize(183, 47);
    const int titleWidth = qCeil(QFontMetricsF(button.titleLabel()->font()).horizontalAdvance("Send"));
    const QRectF image = button.imageRect();
    const QRect title = button.titleRect();
    QCOMPARE(image.size(), QSizeF(20, 20));
    QCOMPARE(title.width(), titleWidth);
    QVERIFY2(qAbs(title.left() - image.right() - 10) <= 1, qPrintable(QString::number(title.left() - image.right())));
    // Still centred together.
    QVERIFY(qAbs((image.left() + title.right()) / 2.0 - 183 / 2.0) <= 1);
    // Where the button is too narrow the title gives way within its insets.
    button.resize(40, 47);
    QVERIFY(button.titleRect().left() >= 10);
    QVERIFY(button.titleRect().right() < 40);
}

// A title given a bigger font after it was set (a title fitted to the button) is laid out anew in
// it: its label is as wide as the title now needs.
void TestControls::buttonTitleFollowsItsFont()
{
    // 400 wide leaves room for the 20-pixel title, so the label can reach the full needed width.
    Button button;
    button.resize(400, 40);
    QFont font = button.titleLabel()->font();
    font.setPixelSize(8);
    button.titleLabel()->setFont(font);
    button.setTitle(QStringLiteral("Bookmark the helper folders"));
    // The font grows after the title was laid out with 8 pixels. The label must be laid out again
    // with the larger font; its geometry equals titleRect and is at least the width measured with
    // that font.
    font.setPixelSize(20);
    button.titleLabel()->setFont(font);
    const int needed = qCeil(QFontMetricsF(font).horizontalAdvance(button.currentTitle()));
    QCOMPARE(button.titleLabel()->geometry(), button.titleRect());
    QVERIFY2(button.titleLabel()->width() >= needed,
             qPrintable(QStringLiteral("%1 wide, the title needs %2").arg(button.titleLabel()->width()).arg(needed)));
}

// Focus comes through becomeFirstResponder: EditingDidBegin, then one EditingChanged per typed
// character (two for "ab"). Return then sends EditingDidEndOnExit before EditingDidEnd and ends
// editing.
void TestControls::textFieldEditingEvents()
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *field = new TextField(&window);
    field->setGeometry(0, 40, 200, 30);
    QList<ControlEvents> seen;
    for (ControlEvents e : {ControlEvent::EditingDidBegin, ControlEvent::EditingChanged, ControlEvent::EditingDidEnd,
                            ControlEvent::EditingDidEndOnExit})
        field->addTarget(nullptr, e, [&seen, e] { seen << e; });
    // Another line edit takes the focus first, so showing the window does not give it to the
    // field, and editing starts only when asked.
    other->setFocus();
    window.show();
    window.activateWindow();
    // Lets the focus change be delivered before isEditing is read.
    QApplication::processEvents();
    QVERIFY(!field->isEditing());
    QVERIFY(field->becomeFirstResponder());
    QApplication::processEvents();
    QVERIFY(field->isEditing());
    QTest::keyClicks(field->lineEdit(), "ab");
    QCOMPARE(field->text(), QString("ab"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    QVERIFY(!field->isEditing());
    QCOMPARE(seen, (QList<ControlEvents>{ControlEvent::EditingDidBegin, ControlEvent::EditingChanged,
                                         ControlEvent::EditingChanged, ControlEvent::EditingDidEndOnExit,
                                         ControlEvent::EditingDidEnd}));
    // Refusing Return keeps the field editing.
    field->setShouldReturn([] { return false; });
    QVERIFY(field->becomeFirstResponder());
    QApplication::processEvents();
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QVERIFY(field->isEditing());
}

// Tab (or the program) gives the focus with the ring, on a button and a text field alike, drawn
// over what the control shows; a click gives it without; the ring goes with the focus.
void TestControls::focusRingMarksKeyboardFocusOnly()
{
    QWidget window;
    window.resize(300, 200);
    // A dark, even background, so Contrast can tell whether a ring is drawn over the control.
    window.setStyleSheet(QStringLiteral("background: rgb(40, 40, 40);"));
    auto *first = new Button(QStringLiteral("First"), &window);
    first->setGeometry(10, 10, 120, 40);
    auto *second = new Button(QStringLiteral("Second"), &window);
    second->setGeometry(150, 10, 120, 40);
    auto *field = new TextField(&window);
    field->setGeometry(10, 80, 260, 40);
    window.show();
    // Keyboard focus and Tab moves need the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(second, Qt::LeftButton);
    QVERIFY(second->hasFocus());
    QVERIFY(!second->showsFocusMark());
    // focusRingMissing gives a non-empty reason when no ring shows, and an empty string when one
    // does.
    QVERIFY(!Contrast::focusRingMissing(Contrast::shownOf(second)).isEmpty());

    // Tab moves from the second button to the field with the mark, and the mark leaves the button.
    QTest::keyClick(second, Qt::Key_Tab);
    QVERIFY(field->hasFocus());
    QVERIFY(field->showsFocusMark());
    QCOMPARE(Contrast::focusRingMissing(Contrast::shownOf(field)), QString());
    QVERIFY(!second->showsFocusMark());

    QTest::keyClick(field->lineEdit(), Qt::Key_Backtab);
    QVERIFY(second->hasFocus());
    QVERIFY(second->showsFocusMark());
    QCOMPARE(Contrast::focusRingMissing(Contrast::shownOf(second)), QString());
    QVERIFY(!field->showsFocusMark());

    // Focus given by code, with a reason other than a mouse click, also shows the mark.
    first->setFocus(Qt::OtherFocusReason);
    QVERIFY(first->showsFocusMark());
    QVERIFY(!second->showsFocusMark());
}

// A titled item becomes a button in the toolbar; the flexible space gets no widget; an item with a
// custom view shows that view itself. Clicking the play button runs its action once, inside a
// UserInitiatedScope.
void TestControls::toolbarItemsTriggerTheirActions()
{
    Toolbar bar;
    bar.resize(320, 44);
    QObject owner;
    int plays = 0;
    bool inScope = false;
    auto *play = new BarButtonItem("Play", BarButtonItem::Style::Done, &owner, [&] {
        ++plays;
        inScope = UserInitiatedScope::isActive();
    }, &bar);
    auto *space = BarButtonItem::flexibleSpace(&bar);
    auto *label = new BarButtonItem(new Label("3 movies"), &bar);
    bar.setItems({play, space, label});
    bar.show();
    QCOMPARE(bar.items().size(), 3);
    QVERIFY(!bar.widgetForItem(space));
    QWidget *playButton = bar.widgetForItem(play);
    QVERIFY(playButton);
    QCOMPARE(bar.widgetForItem(label), label->customView());
    QTest::mouseClick(playButton, Qt::LeftButton);
    QCOMPARE(plays, 1);
    QVERIFY(inScope);
    // An item whose target has gone does nothing.
    auto *orphan = new BarButtonItem("Orphan", BarButtonItem::Style::Plain, new QObject, [&] { ++plays; }, &bar);
    delete orphan->target();
    orphan->trigger();
    QCOMPARE(plays, 1);
}

QTEST_MAIN(TestControls)
#include "tst_Controls.moc"
