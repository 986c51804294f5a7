#include "foundation/QSBlockButtonBlockHolder.h"
#include "foundation/UIControlQSBlockButton.h"
#include "foundation/UIGestureRecognizerQSBlockButton.h"
#include "platform/UserInitiatedScope.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QTest>

class TestUIControlQSBlockButton : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Animations::setEnabled(false); }
    void secondTapClosureReplacesTheFirst();
    void oneClosurePerExactMask();
    void tapClosureRunsInUserInitiatedScope();
    void holderAnswersDoEventOperations_data();
    void holderAnswersDoEventOperations();
    void holderIsAttachedOnce();
    void closureMayDeleteItsButton();
    void gestureClosureRunsOnRecognition();
};

void TestUIControlQSBlockButton::secondTapClosureReplacesTheFirst()
{
    Button button("Go");
    button.resize(60, 30);
    button.show();
    QStringList ran;
    UIControlQSBlockButton::setTapBlock(&button, [&] { ran << "first"; });
    UIControlQSBlockButton::setTapBlock(&button, [&] { ran << "second"; });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(ran, QStringList{"second"});
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(ran, (QStringList{"second", "second"})); // one run per tap
    // The replaced closure leaves one target on the button, not one per setTapBlock call.
    QCOMPARE(button.targetCount(), 1);
}

void TestUIControlQSBlockButton::oneClosurePerExactMask()
{
    Button button("Go");
    button.resize(60, 30);
    button.show();
    QStringList ran;
    UIControlQSBlockButton::setBlock(&button, [&] { ran << "down"; }, ControlEvent::TouchDown);
    UIControlQSBlockButton::setBlock(&button, [&] { ran << "down or up"; },
                                     ControlEvent::TouchDown | ControlEvent::TouchUpInside);
    UIControlQSBlockButton::setTapBlock(&button, [&] { ran << "up"; });
    QTest::mouseClick(&button, Qt::LeftButton);
    // The press fires the TouchDown closures and the release fires the TouchUpInside ones, so the
    // closure with the combined mask runs twice in one click.
    QCOMPARE(ran, (QStringList{"down", "down or up", "down or up", "up"}));
    const QStringList keys = UIControlQSBlockButton::associatedObject(&button)->keys();
    // TouchDown is stored under 1 and the combined mask under 65. The tap closure sits under 64,
    // so TouchUpInside is 64 and setTapBlock uses that mask.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()), (QSet<QString>{"1", "65", "64"}));
}

void TestUIControlQSBlockButton::tapClosureRunsInUserInitiatedScope()
{
    Button button("Go");
    button.resize(60, 30);
    button.show();
    bool inScope = false;
    UIControlQSBlockButton::setTapBlock(&button, [&] { inScope = UserInitiatedScope::isActive(); });
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(inScope);
    // The scope is active only while the closure runs and is gone once the click returns.
    QVERIFY(!UserInitiatedScope::isActive());
}

void TestUIControlQSBlockButton::holderAnswersDoEventOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("runs");
    QTest::newRow("stored mask") << "doEvent64:" << true << 1;
    QTest::newRow("without colon") << "doEvent64" << true << 1;
    // A mask with nothing stored under it is still answered but runs nothing, as is an operation
    // with no number.
    QTest::newRow("mask with nothing stored") << "doEvent4096:" << true << 0;
    QTest::newRow("no number") << "doEventX:" << true << 0;
    QTest::newRow("other operation") << "description" << false << 0;
}

void TestUIControlQSBlockButton::holderAnswersDoEventOperations()
{
    QFETCH(QString, operation);
    QFETCH(bool, answered);
    QFETCH(int, runs);
    Button button;
    int count = 0;
    UIControlQSBlockButton::setTapBlock(&button, [&] { ++count; });
    QCOMPARE(UIControlQSBlockButton::associatedObject(&button)->performAction(operation, &button), answered);
    QCOMPARE(count, runs);
}

void TestUIControlQSBlockButton::holderIsAttachedOnce()
{
    Button button;
    QSBlockButtonBlockHolder *holder = UIControlQSBlockButton::associatedObject(&button);
    // The holder is a QObject child of the button, so it goes away with the button. A second
    // lookup returns the same holder instead of adding another child.
    QCOMPARE(holder->parent(), &button);
    QCOMPARE(UIControlQSBlockButton::associatedObject(&button), holder);
    QCOMPARE(button.findChildren<QSBlockButtonBlockHolder *>().size(), 1);
}

void TestUIControlQSBlockButton::closureMayDeleteItsButton()
{
    QWidget parent;
    auto *button = new Button("Close", &parent);
    button->resize(60, 30);
    parent.show();
    QPointer<Button> guard(button);
    // The closure deletes the button in the middle of its click, and the click must return without
    // using it. The QPointer turning null confirms the deletion.
    UIControlQSBlockButton::setTapBlock(button, [&] { delete guard.data(); });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!guard);
}

void TestUIControlQSBlockButton::gestureClosureRunsOnRecognition()
{
    QWidget view;
    view.resize(100, 100);
    view.show();
    auto *tap = new TapGestureRecognizer(&view);
    QStringList ran;
    UIGestureRecognizerQSBlockButton::setTargetActionBlock(tap, [&] { ran << "first"; });
    UIGestureRecognizerQSBlockButton::setTargetActionBlock(tap, [&] { ran << "second"; });
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(ran, QStringList{"second"});
    // The recognizer reports the click point in the view's coordinates.
    QCOMPARE(tap->locationInView(), QPointF(50, 50));
    QCOMPARE(tap->targetCount(), 1);
    // A press dragged away is no tap.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(60, 60));
    QCOMPARE(ran.size(), 1);
}

QTEST_MAIN(TestUIControlQSBlockButton)
#include "tst_UIControlQSBlockButton.moc"
