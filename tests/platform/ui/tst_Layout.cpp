/*
 * Exercises the UI layer's layout tools: visual-format strings parsed into constraint lists,
 * constraints installed on containers, size predicates applied to single views, autoresizing
 * masks, frame and value animations, and labels that shrink their font. A format is parsed first
 * and each resulting constraint is then installed; installing a chain gives the container a
 * ConstraintLayout, which must be activated before child geometry is read. Animation tests create
 * a FakeClock and FakeScheduler first, so steps run only when the test calls advance. Widgets live
 * on the stack and are destroyed when each test returns.
 */
#include "platform/ui/Animations.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualFormat.h"
#include "support/FakeScheduler.h"

#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QTest>

namespace {
// A view wanting a fixed size.
class Box : public View
{
public:
    Box(const QSize &size, QWidget *parent = nullptr)
        : View(parent)
        , size_(size)
    {
    }
    // The layout reads this fixed size as the view's natural size: in chainFillsBetweenEdges the
    // container's size hint is the sum of the boxes' sizes plus the gaps.
    QSize intrinsicContentSize() const override { return size_; }

private:
    QSize size_;
};
} // namespace

class TestLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs each slot ending in _data first and then runs the slot of the same name once
    // for every row added there.
    void parsesFormats_data();
    void parsesFormats();
    void refusesBadFormats_data();
    void refusesBadFormats();
    void chainFillsBetweenEdges();
    void weakChainPacksWithoutStretching();
    void centredViewsSitInTheMiddle();
    void sizePredicatesActOnTheViewAndGoWithRemoval();
    void autoresizingSharesTheChange_data();
    void autoresizingSharesTheChange();
    void animationsStepOnTheSchedulerAndComplete();
    void animationsOffApplyAtOnceAndCompleteNextTurn();
    void cancelledAnimationReportsUnfinished();
    void labelShrinksToFit();
    void wrappedLabelShrinksToItsBounds();
};

void TestLayout::parsesFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("chains");
    QTest::addColumn<int>("sizes");
    // Leading and trailing hold the expected edge gaps, with -1 meaning the chain is not pinned to
    // that edge, which is how parsesFormats reads them.
    QTest::addColumn<double>("leading");
    QTest::addColumn<double>("trailing");
    QTest::addColumn<double>("gap");
    // The named metric m is looked up in the metrics map passed in parsesFormats, so the gap
    // between a and b comes out as 12.
    QTest::newRow("pinned pair") << "H:|[a]-(m)-[b]|" << 1 << 0 << 0.0 << 0.0 << 12.0;
    // A bare dash gives the standard spacing: 20 at each superview edge and 8 between the two
    // views.
    QTest::newRow("standard gaps") << "H:|-[a]-[b]-|" << 1 << 0 << 20.0 << 20.0 << 8.0;
    // Nothing follows the last view, so the trailing edge is unpinned and the expected value is
    // -1.
    QTest::newRow("numbers") << "V:|-5-[a]-3-[b]" << 1 << 0 << 5.0 << -1.0 << 3.0;
    // With no H: or V: prefix the chain is expected to be horizontal, because the axis check
    // treats every format not starting with V: as horizontal.
    QTest::newRow("touching") << "[a][b]" << 1 << 0 << -1.0 << -1.0 << 0.0;
    // A single view with only size predicates produces no chain, just two size constraints, so the
    // gap column goes unused here.
    QTest::newRow("lone view sizes") << "V:[a(>=min@750,ideal@10)]" << 0 << 2 << -1.0 << -1.0 << 0.0;
    // A size inside a chain yields both a chain and a separate size constraint; the chain has one
    // element, so no gap is checked.
    QTest::newRow("sized in chain") << "H:|[a(40)]|" << 1 << 1 << 0.0 << 0.0 << 0.0;
}

void TestLayout::parsesFormats()
{
    QFETCH(QString, format);
    QFETCH(int, chains);
    QFETCH(int, sizes);
    QFETCH(double, leading);
    QFETCH(double, trailing);
    QFETCH(double, gap);
    QWidget a, b;
    LayoutConstraintList list;
    QString error;
    // Views are found by name in the views map and metrics in the metrics map; on failure error
    // carries the reason, which QVERIFY2 prints.
    QVERIFY2(VisualFormat::parse(format, {{"m", 12}, {"min", 40}, {"ideal", 78}}, {{"a", &a}, {"b", &b}}, list, &error),
             qPrintable(error));
    // Every constraint whose kind is not Chain is counted as a size constraint.
    int chainCount = 0, sizeCount = 0;
    for (const auto &c : list) {
        if (c->kind() == LayoutConstraint::Kind::Chain) {
            ++chainCount;
            QCOMPARE(c->pinnedLeading() ? c->leadingGap() : -1.0, leading);
            QCOMPARE(c->pinnedTrailing() ? c->trailingGap() : -1.0, trailing);
            // Element 0 is the first view; element 1's gapBefore is the space between a and b, and
            // it exists only when the chain has two or more views.
            if (c->elements().size() > 1)
                QCOMPARE(c->elements().at(1).gapBefore, gap);
            QCOMPARE(c->axis(), format.startsWith("V:") ? Qt::Vertical : Qt::Horizontal);
        } else {
            ++sizeCount;
        }
    }
    QCOMPARE(chainCount, chains);
    QCOMPARE(sizeCount, sizes);
}

void TestLayout::refusesBadFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("unknown view") << "H:|[zz]|";
    QTest::newRow("unknown metric") << "H:|-(nope)-[a]|";
    // Sizes relative to another view are rejected even though b is a known view name.
    QTest::newRow("relative size") << "H:[a(==b)]";
    QTest::newRow("unclosed") << "H:|[a";
    QTest::newRow("no view") << "H:||";
    QTest::newRow("trailing text") << "H:[a]x";
}

void TestLayout::refusesBadFormats()
{
    QFETCH(QString, format);
    QWidget a, b;
    LayoutConstraintList list;
    QString error;
    // An empty metrics map is passed, so a named metric can never resolve.
    QVERIFY(!VisualFormat::parse(format, {}, {{"a", &a}, {"b", &b}}, list, &error));
    // A failed parse must leave the list empty, not partly filled.
    QVERIFY(list.isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestLayout::chainFillsBetweenEdges()
{
    QWidget container;
    auto *a = new Box(QSize(40, 20), &container);
    auto *b = new Box(QSize(30, 20), &container);
    // Only b is made fixed, so b keeps its 30 and a, with its default policy, absorbs all the
    // spare width.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    LayoutConstraintList list;
    QVERIFY(VisualFormat::parse("H:|-10-[a]-8-[b]-10-|", {}, {{"a", a}, {"b", b}}, list));
    for (const auto &c : list)
        QVERIFY(c->install(&container));
    // Installing a chain on a container without a layout gives it a ConstraintLayout.
    QVERIFY(qobject_cast<ConstraintLayout *>(container.layout()));
    container.resize(200, 50);
    container.layout()->activate();
    // b keeps its size; a takes the rest.
    QCOMPARE(a->geometry().left(), 10);
    // 200 minus the gaps 10, 8 and 10 and b's 30 leaves 142 for a.
    QCOMPARE(a->width(), 200 - 10 - 8 - 30 - 10);
    // QRect::right() is left plus width minus one, so a spans 10 to 151 and b starts at 151 + 1 +
    // 8 = 160.
    QCOMPARE(b->geometry().left(), a->geometry().right() + 1 + 8);
    QCOMPARE(b->width(), 30);
    // The size hint adds the intrinsic widths to the gaps: 10 + 40 + 8 + 30 + 10 = 98.
    QCOMPARE(container.layout()->sizeHint().width(), 10 + 40 + 8 + 30 + 10);
    // A container with a layout of another kind refuses chains.
    QWidget other;
    new QHBoxLayout(&other);
    // A chain refuses a container that already has a different layout, and install reports this by
    // returning false.
    QVERIFY(!list.first()->install(&other));
}

void TestLayout::weakChainPacksWithoutStretching()
{
    QWidget container;
    auto *a = new Box(QSize(40, 40), &container);
    auto *b = new Box(QSize(40, 30), &container);
    LayoutConstraintList list;
    QVERIFY(VisualFormat::parse("V:|[a]-(8)-[b]|", {}, {{"a", a}, {"b", b}}, list));
    for (const auto &c : list) {
        // At priority 50 the chain no longer forces its views to fill the height: a keeps 40, b
        // sits at 40 + 8 = 48 with its own 30, and the space below is left empty.
        c->setPriority(50);
        c->install(&container);
    }
    container.resize(100, 200);
    container.layout()->activate();
    // Only the top and the height are checked; the x and width are copied from a itself.
    QCOMPARE(a->geometry(), QRect(a->x(), 0, a->width(), 40));
    QCOMPARE(b->y(), 48);
    QCOMPARE(b->height(), 30);
}

void TestLayout::centredViewsSitInTheMiddle()
{
    QWidget container;
    auto *a = new Box(QSize(40, 20), &container);
    auto centre = LayoutConstraint::centre(a, Qt::Vertical);
    QVERIFY(centre->install(&container));
    container.resize(100, 100);
    container.layout()->activate();
    // Centred vertically in a 100-high container, a 20-high box starts at (100 - 20) / 2 = 40.
    QCOMPARE(a->y(), 40);
    QCOMPARE(a->height(), 20);
    // constraintsOf lists what is installed on the container; remove takes the constraint off that
    // list and leaves it inactive.
    QCOMPARE(LayoutConstraint::constraintsOf(&container).size(), 1);
    centre->remove();
    QVERIFY(LayoutConstraint::constraintsOf(&container).isEmpty());
    QVERIFY(!centre->isActive());
}

void TestLayout::sizePredicatesActOnTheViewAndGoWithRemoval()
{
    QWidget parent;
    auto *view = new Box(QSize(50, 20), &parent);
    LayoutConstraintList list;
    // This format gives one predicate of at least 40 at priority 750 and another of exactly 78 at
    // priority 10.
    QVERIFY(VisualFormat::parse("V:[v(>=40@750,78@10)]", {}, {{"v", view}}, list));
    for (const auto &c : list)
        QVERIFY(c->install(&parent));
    // The stronger at-least predicate becomes the widget's minimum height, while the maximum stays
    // unbounded.
    QCOMPARE(view->minimumHeight(), 40);
    QCOMPARE(view->sizeHint().height(), 78); // a weak wish becomes the preferred height
    QCOMPARE(view->maximumHeight(), QWIDGETSIZE_MAX);
    // Removing the constraints restores the minimum to 0 and the size hint to the intrinsic 20.
    LayoutConstraint::removeAll(list);
    QCOMPARE(view->minimumHeight(), 0);
    QCOMPARE(view->sizeHint().height(), 20);
    // A required exact size fixes it.
    QVERIFY(VisualFormat::parse("H:[v(60)]", {}, {{"v", view}}, list));
    // A bare 60 is an exact size at full priority, so the minimum and maximum width are both set
    // to 60; the return value of install is not checked here.
    list.first()->install(&parent);
    QCOMPARE(view->minimumWidth(), 60);
    QCOMPARE(view->maximumWidth(), 60);
}

void TestLayout::autoresizingSharesTheChange_data()
{
    // The mask is handed to setAutoresizingMask unchanged; the row names say which edges and sizes
    // are flexible.
    QTest::addColumn<unsigned>("mask");
    QTest::addColumn<QRect>("expected");
    // A 20 x 20 view at (40, 40) in a 100 x 100 parent grown to 200 x 150.
    QTest::newRow("fixed") << 0u << QRect(40, 40, 20, 20);
    // The extra 100 of width and 50 of height all go into the view's size: 20 + 100 = 120 and 20 +
    // 50 = 70.
    QTest::newRow("flexible size") << 18u << QRect(40, 40, 120, 70);
    // The growth is split between the two margins on each axis: x = 40 + 100 / 2 = 90 and y = 40 +
    // 50 / 2 = 65.
    QTest::newRow("flexible margins") << 45u << QRect(90, 65, 20, 20);
    QTest::newRow("flexible top margin") << 8u << QRect(40, 90, 20, 20);
    // The left margin (40) and the width (20) share the 100 in proportion: 40 + 66.7 rounds to 107
    // and 20 + 33.3 rounds to 53, so the right margin stays at 200 - 160 = 40.
    QTest::newRow("flexible left and width") << 3u << QRect(107, 40, 53, 20);
}

void TestLayout::autoresizingSharesTheChange()
{
    QFETCH(unsigned, mask);
    QFETCH(QRect, expected);
    QWidget parent;
    parent.resize(100, 100);
    auto *view = new View(&parent);
    view->setGeometry(40, 40, 20, 20);
    view->setAutoresizingMask(mask);
    // The parent is shown before it is resized, and events are processed before geometry is read,
    // so the view has already responded to the resize when it is checked.
    parent.show();
    parent.resize(200, 150);
    QCoreApplication::processEvents();
    QCOMPARE(view->geometry(), expected);
}

void TestLayout::animationsStepOnTheSchedulerAndComplete()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    QWidget widget;
    widget.setGeometry(0, 0, 10, 10);
    QList<bool> completions;
    // The frame moves 100 points along x over 1.0 second with linear easing, so the x position is
    // proportional to the elapsed time.
    Animations::animateFrame(&widget, QRect(100, 0, 10, 10), 1.0, [&](bool finished) { completions << finished; },
                             QEasingCurve::Linear);
    scheduler.advance(496);
    // At 496 ms a linear animation has covered about half its distance; the tolerance of one point
    // allows for where the scheduler's steps land.
    QVERIFY(qAbs(widget.x() - 50) <= 1);
    QVERIFY(completions.isEmpty());
    // The total time is now 1096 ms, past the one-second duration, so the frame reaches its end
    // and completion is reported once with true.
    scheduler.advance(600);
    QCOMPARE(widget.x(), 100);
    QCOMPARE(completions, QList<bool>{true});
    // Nothing is left scheduled once the animation has completed.
    QCOMPARE(scheduler.pendingCount(), 0);
}

void TestLayout::animationsOffApplyAtOnceAndCompleteNextTurn()
{
    Animations::setEnabled(false);
    QWidget widget;
    QList<bool> completions;
    // With animations off the two-second duration is ignored and the target frame is applied
    // before animateFrame returns.
    const auto id = Animations::animateFrame(&widget, QRect(5, 6, 7, 8), 2.0, [&](bool finished) { completions << finished; });
    QCOMPARE(widget.geometry(), QRect(5, 6, 7, 8));
    QVERIFY(completions.isEmpty()); // not before the next turn of the loop
    // The id still counts as running until the queued completion is delivered on the next pass of
    // the event loop.
    QVERIFY(Animations::isRunning(id));
    QCoreApplication::processEvents();
    QCOMPARE(completions, QList<bool>{true});
    QVERIFY(!Animations::isRunning(id));
    Animations::setEnabled(true);
}

void TestLayout::cancelledAnimationReportsUnfinished()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    QList<bool> completions;
    QList<double> values;
    // With no context the animation is stopped only by cancel; each step hands its value to the
    // first callback.
    const auto id = Animations::animate(nullptr, 0.0, 1.0, 1.0, [&](const QVariant &v) { values << v.toDouble(); },
                                        [&](bool finished) { completions << finished; });
    scheduler.advance(100);
    Animations::cancel(id);
    const qsizetype seen = values.size();
    scheduler.advance(2000);
    // After cancel no further values arrive, however far the clock moves on.
    QCOMPARE(values.size(), seen);
    // A cancelled animation reports completion exactly once, with false.
    QCOMPARE(completions, QList<bool>{false});
    // Its context going stops it without a word.
    auto *context = new QObject;
    Animations::animate(context, 0.0, 1.0, 1.0, {}, [&](bool finished) { completions << finished; });
    // Deleting the context stops its animation without calling its completion, so the list still
    // holds only the earlier false.
    delete context;
    scheduler.advance(2000);
    QCOMPARE(completions, QList<bool>{false});
}

void TestLayout::labelShrinksToFit()
{
    Label label("A rather long title for a row");
    label.setFont(Fonts::systemFont(17));
    label.resize(120, 30);
    // Until setAdjustsFontSizeToFitWidth is turned on, the displayed font keeps the 17 points even
    // though the text overflows 120.
    QCOMPARE(Fonts::pointSize(label.displayedFont()), 17.0); // no shrinking asked for
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(0.6);
    const double shrunk = Fonts::pointSize(label.displayedFont());
    QVERIFY(shrunk < 17);
    // With a minimum scale of 0.6 the floor is 17 × 0.6 = 10.2, rounded down to 10, so the shrunk
    // size must stay at 10 or above.
    QVERIFY(shrunk >= qFloor(17 * 0.6));
    label.resize(1000, 30); // fits at full size
    QCOMPARE(Fonts::pointSize(label.displayedFont()), 17.0);
    label.setText("");
    // Empty text has no intrinsic size in either direction.
    QCOMPARE(label.intrinsicContentSize(), QSize(0, 0));
}

void TestLayout::wrappedLabelShrinksToItsBounds()
{
    Label label("Tap on the edit button, or the info button to delete me.");
    label.setFont(Fonts::systemFont(12));
    label.setNumberOfLines(2);
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(0.3);
    // Two lines of 12 points fit this box: the font stays.
    label.resize(300, 40);
    QCOMPARE(Fonts::pointSize(label.displayedFont()), 12.0);
    // A box too low for two lines: the font shrinks until the wrapped text fits its height.
    label.resize(300, 20);
    const QFont shrunk = label.displayedFont();
    QVERIFY(Fonts::pointSize(shrunk) < 12);
    // The wrapped height is measured at the label's width of 300 with an effectively unlimited
    // height, using the font the label actually displays.
    const QRectF wrapped = QFontMetricsF(shrunk).boundingRect(QRectF(0, 0, 300, 1e6), Qt::TextWordWrap, label.text());
    // The extra half point allows for rounding in font metrics against the 20-high box.
    QVERIFY2(wrapped.height() <= 20.5, qPrintable(QString::number(wrapped.height())));
    // Too narrow for the text in two lines at 12 points: it shrinks to keep within the line limit.
    label.resize(150, 200);
    const QFont narrow = label.displayedFont();
    QVERIFY(Fonts::pointSize(narrow) < 12);
    const QFontMetricsF metrics(narrow);
    QVERIFY(metrics.boundingRect(QRectF(0, 0, 150, 1e6), Qt::TextWordWrap, label.text()).height()
            <= 2 * metrics.lineSpacing() + 0.5);
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestLayout)
#include "tst_Layout.moc"
