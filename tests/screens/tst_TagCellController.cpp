/*
 * Checks that a tag row's checkbox shows each of three tag states as a tick and an alpha, and that
 * one click moves the state on and reports it once through the checkbox block. The row sits in a
 * real table in editing mode, shown on screen and clicked with the mouse. A copied row must keep
 * the tag state.
 */
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "platform/ui/Animations.h"
#include "screens/TagCellController.h"
#include "support/TempDataRoot.h"

#include <QTest>

class TestTagCellController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Animations are switched off so the alpha and tick read right after a click are already the
    // final values.
    void initTestCase() { Animations::setEnabled(false); }
    void statesShowAndTapsMoveOn_data();
    void statesShowAndTapsMoveOn();
    void copiesKeepTheState();
};

void TestTagCellController::statesShowAndTapsMoveOn_data()
{
    QTest::addColumn<unsigned>("state");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<unsigned>("afterTap");
    QTest::addColumn<bool>("told");
    QTest::newRow("none") << 0u << false << 1.0 << 1u << true;
    QTest::newRow("all") << 1u << true << 1.0 << 0u << false;
    // The partial state shows ticked but at SomeAlpha, and a tap moves it to state 1, like the
    // empty state does.
    QTest::newRow("some") << TagCellController::SomeState << true << TagCellController::SomeAlpha << 1u << true;
}

void TestTagCellController::statesShowAndTapsMoveOn()
{
    QFETCH(unsigned, state);
    QFETCH(bool, checked);
    QFETCH(double, alpha);
    QFETCH(unsigned, afterTap);
    QFETCH(bool, told);
    TempDataRoot root;
    ClassyTable table(QRect(0, 0, 375, 300), TableView::Style::Plain);
    auto row = TagCellController::create();
    row->setTitle(QStringLiteral("TV Shows"));
    row->setTagState(state);
    QList<bool> closure;
    row->setCheckboxBlock([&closure](bool selected) { closure << selected; });
    table.addSection(QStringLiteral("Tags"));
    table.addRow(row);
    table.reloadData();
    // The box is checked for visibility only after editing is turned on, without animation.
    table.TableView::setEditing(true, false);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    CheckBox *box = row->checkbox().get();
    QCOMPARE(box->isSelected(), checked);
    QCOMPARE(box->alpha(), alpha);
    QVERIFY(box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(row->tagState(), afterTap);
    QCOMPARE(box->isSelected(), afterTap == 1);
    QCOMPARE(box->alpha(), 1.0);
    // Exactly one block call per click, carrying the new selection.
    QCOMPARE(closure, QList<bool>{told});
}

void TestTagCellController::copiesKeepTheState()
{
    auto row = TagCellController::create();
    row->setTagState(TagCellController::SomeState);
    auto copy = std::dynamic_pointer_cast<TagCellController>(row->copy());
    QVERIFY(copy);
    QCOMPARE(copy->tagState(), TagCellController::SomeState);
}

QTEST_MAIN(TestTagCellController)
#include "tst_TagCellController.moc"
