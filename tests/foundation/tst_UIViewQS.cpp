/*
 * Checks the UIViewQS and UIFontQS helpers on plain widget trees: preferred fonts by style, the
 * overshooting frame animation, subview searches and ordering, positioning with autoresizing
 * masks, visual-format constraints, the interface-file registry, snapshots with a fading cover,
 * and the tint, border and background helpers. Animation tests drive a FakeScheduler over a
 * FakeClock by hand, so frames advance only when advance is called. Wherever a test checks that
 * widgets are gone, it first flushes deferred deletions with sendPostedEvents.
 */
#include "foundation/UIFontQS.h"
#include "foundation/UIViewQS.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "support/FakeScheduler.h"
#include "support/LogCapture.h"

#include <QLayout>
#include <QTest>

class TestUIViewQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // init runs before every test, so each test starts with animations on.
    void init() { Animations::setEnabled(true); }
    void preferredFontsByStyle_data();
    void preferredFontsByStyle();
    void unknownStyleIsReported();
    void boldFontKeepsTheSize();
    void naturalAnimationOvershootsThenSettles();
    void naturalAnimationWithoutOverreaction();
    void allSubviewsChildrenFirst();
    void firstViewNamedSearchesDepthFirst();
    void exchangeSwapsTheOrderOrComplains();
    void centreAndBottomSetTheirMasks();
    void removeAllSubviewsDestroysThem();
    void visualFormatInstallsOrReports();
    void nibsComeFromTheRegistry();
    void bringRightToFrontRaisesTheChain();
    void imageOfViewAndFade();
    void looksAndTint();
};

void TestUIViewQS::preferredFontsByStyle_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("size");
    // Style indices 0 to 5 map to the point sizes shown. Index 9 lies past them and is checked
    // separately.
    QTest::newRow("headline") << 0 << 17.0;
    QTest::newRow("body") << 1 << 17.0;
    QTest::newRow("subheadline") << 2 << 15.0;
    QTest::newRow("footnote") << 3 << 13.0;
    QTest::newRow("caption 1") << 4 << 12.0;
    QTest::newRow("caption 2") << 5 << 11.0;
}

void TestUIViewQS::preferredFontsByStyle()
{
    QFETCH(int, style);
    QFETCH(double, size);
    QCOMPARE(Fonts::pointSize(UIFontQS::qsPreferredFontForTextStyle(style)), size);
}

void TestUIViewQS::unknownStyleIsReported()
{
    LogCapture log;
    const QFont font = UIFontQS::qsPreferredFontForTextStyle(9);
    // An unknown style falls back to 17 points, the same size as body, and logs instead of
    // failing.
    QCOMPARE(Fonts::pointSize(font), 17.0);
    QVERIFY(log.contains("no text style"));
}

void TestUIViewQS::boldFontKeepsTheSize()
{
    const QFont bold = UIFontQS::boldFont(Fonts::systemFont(13));
    QVERIFY(bold.bold());
    QCOMPARE(Fonts::pointSize(bold), 13.0);
}

void TestUIViewQS::naturalAnimationOvershootsThenSettles()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    QWidget parent;
    auto *view = new QWidget(&parent);
    view->setGeometry(0, 0, 20, 20);
    // Moves the view from x 0 to 100 with 1.0 and 0.5 as the last two arguments. The loop below
    // runs 75 steps of 16, 1200 ticks in all, and records the largest x seen.
    UIViewQS::naturalAnimateFrame(view, QRect(100, 0, 20, 20), 1.0, 0.5);
    int furthest = 0;
    for (int t = 0; t < 1200; t += 16) {
        scheduler.advance(16);
        furthest = qMax(furthest, view->x());
    }
    QCOMPARE(furthest, 150); // passes x 150 ...
    QCOMPARE(view->geometry(), QRect(100, 0, 20, 20)); // ... before settling at 100
    // Nothing is left scheduled once the view has settled.
    QCOMPARE(scheduler.pendingCount(), 0);
    // The same frame again: nothing happens.
    UIViewQS::naturalAnimateFrame(view, QRect(100, 0, 20, 20), 1.0, 0.5);
    QCOMPARE(scheduler.pendingCount(), 0);
}

void TestUIViewQS::naturalAnimationWithoutOverreaction()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    QWidget view;
    view.setGeometry(0, 0, 20, 20);
    // With 0 as the last argument, the largest x seen must equal the target of 100, never more.
    UIViewQS::naturalAnimateFrame(&view, QRect(100, 50, 20, 20), 0.5, 0);
    int furthest = 0;
    for (int t = 0; t < 700; t += 16) {
        scheduler.advance(16);
        furthest = qMax(furthest, view.x());
    }
    QCOMPARE(furthest, 100);
    QCOMPARE(view.geometry(), QRect(100, 50, 20, 20));
}

void TestUIViewQS::allSubviewsChildrenFirst()
{
    QWidget root;
    auto *a = new QWidget(&root);
    auto *b = new QWidget(&root);
    auto *a1 = new QWidget(a);
    auto *b1 = new QWidget(b);
    auto *a11 = new QWidget(a1);
    // The expected order lists the direct children a and b first, then each child's descendants in
    // turn: a1 and a11 under a, then b1 under b.
    QCOMPARE(UIViewQS::allSubviews(&root), (QList<QWidget *>{a, b, a1, a11, b1}));
    // A null root gives an empty list.
    QVERIFY(UIViewQS::allSubviews(nullptr).isEmpty());
}

void TestUIViewQS::firstViewNamedSearchesDepthFirst()
{
    QWidget root;
    auto *plain = new QWidget(&root);
    auto *deep = new Label(plain);
    auto *shallow = new Label(&root);
    // plain is the first child, so the Label inside it is found before the sibling Label shallow.
    // The search goes deep into each child before moving on to the next.
    QCOMPARE(UIViewQS::firstViewNamed(&root, "Label"), deep);
    Q_UNUSED(shallow)
    QVERIFY(!UIViewQS::firstViewNamed(&root, "Button"));
}

void TestUIViewQS::exchangeSwapsTheOrderOrComplains()
{
    QWidget root;
    auto *a = new QWidget(&root);
    auto *b = new QWidget(&root);
    auto *c = new QWidget(&root);
    UIViewQS::exchangeSubview(&root, a, c);
    // Exchanging the first and last children swaps only their places, and b stays in the middle.
    QCOMPARE(root.findChildren<QWidget *>(Qt::FindDirectChildrenOnly), (QList<QWidget *>{c, b, a}));
    QWidget stranger;
    // QTest::ignoreMessage also fails the test if this exact info message is not printed, so the
    // call with a view from outside root must report it.
    QTest::ignoreMessage(QtInfoMsg, "couldn't exchange views, one isn't there");
    UIViewQS::exchangeSubview(&root, a, &stranger);
}

void TestUIViewQS::centreAndBottomSetTheirMasks()
{
    QWidget root;
    root.resize(200, 100);
    auto *view = new View(&root);
    view->resize(40, 20);
    UIViewQS::centreInSuperview(view);
    // Centred in 200 by 100: x = (200 - 40) / 2 = 80 and y = (100 - 20) / 2 = 40.
    QCOMPARE(view->geometry(), QRect(80, 40, 40, 20));
    QCOMPARE(view->autoresizingMask(), 45u);
    auto *bar = new View;
    bar->setGeometry(5, 0, 200, 30);
    bar->setParent(&root);
    UIViewQS::positionViewAtBottom(&root, bar);
    // x 5 and width 200 are kept, and only y changes, to 100 - 30 = 70.
    QCOMPARE(bar->geometry(), QRect(5, 70, 200, 30));
    QCOMPARE(bar->autoresizingMask(), 8u);
    // The flexible view follows its parent.
    View *flexible = UIViewQS::flexibleViewWithFrame(QRect(0, 0, 200, 100));
    flexible->setParent(&root);
    // Shown before the resize, so the resize event is delivered at once. The flexible view then
    // fills 300 by 150, and the bar keeps to the bottom at y = 150 - 30 = 120.
    root.show();
    root.resize(300, 150);
    QCOMPARE(flexible->geometry(), QRect(0, 0, 300, 150));
    QCOMPARE(bar->geometry(), QRect(5, 120, 200, 30));
}

void TestUIViewQS::removeAllSubviewsDestroysThem()
{
    QWidget root;
    QPointer<QWidget> a = new QWidget(&root);
    QPointer<QWidget> b = new QWidget(&root);
    UIViewQS::removeAllSubviews(&root);
    // The children leave root at once, but their deletion waits until the posted DeferredDelete
    // events are sent.
    QVERIFY(root.findChildren<QWidget *>().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!a && !b);
}

void TestUIViewQS::visualFormatInstallsOrReports()
{
    QWidget root;
    auto *a = new QWidget(&root);
    // m is 10 and root will be 100 wide, so a is expected at left 10 with width 100 - 10 - 10 =
    // 80. One entry is returned, and it is active.
    const auto installed = UIViewQS::addConstraintsWithVisualFormat(&root, "H:|-(m)-[a]-(m)-|", 0, {{"m", 10}}, {{"a", a}});
    QCOMPARE(installed.size(), 1);
    QVERIFY(installed.first()->isActive());
    root.resize(100, 50);
    // The layout is activated by hand, so the geometry is set without showing root.
    root.layout()->activate();
    QCOMPARE(a->geometry().left(), 10);
    QCOMPARE(a->width(), 80);
    LogCapture log;
    // A format that names a view missing from the map installs nothing and logs.
    QVERIFY(UIViewQS::addConstraintsWithVisualFormat(&root, "H:|[missing]|", 0, {}, {{"a", a}}).isEmpty());
    QVERIFY(log.contains("cannot use the layout"));
}

void TestUIViewQS::nibsComeFromTheRegistry()
{
    LogCapture log;
    QVERIFY(!UIViewQS::viewFromNib("NoSuchNib"));
    QVERIFY(log.contains("no interface file NoSuchNib"));
    // Factories are registered by name. The view made here has no parent, so the test deletes it
    // itself.
    UIViewQS::registerNib("Row", [] { return new Label("made"); });
    QWidget *made = UIViewQS::viewFromNib("Row");
    QCOMPARE(qobject_cast<Label *>(made)->text(), QString("made"));
    delete made;
}

void TestUIViewQS::bringRightToFrontRaisesTheChain()
{
    QWidget root;
    auto *a = new QWidget(&root);
    auto *a1 = new QWidget(a);
    auto *a2 = new QWidget(a);
    auto *b = new QWidget(&root);
    // Raising a1 also raises its parent a, so each ends up last in its parent's child list, the
    // order that stacking follows.
    UIViewQS::bringRightToFront(a1);
    QCOMPARE(a->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).last(), a1);
    QCOMPARE(root.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).last(), a);
    Q_UNUSED(a2)
    Q_UNUSED(b)
}

void TestUIViewQS::imageOfViewAndFade()
{
    FakeClock clock;
    FakeScheduler scheduler(clock);
    QWidget parent;
    parent.resize(100, 100);
    auto *view = new View(&parent);
    view->setGeometry(10, 10, 40, 20);
    view->setBackgroundColor(Qt::red);
    parent.show();
    const Image picture = UIViewQS::imageOfView(view);
    // The picture has the view's own size, 40 by 20, not the parent's, and its centre pixel (20,
    // 10) must be red.
    QCOMPARE(picture.size(), QSizeF(40, 20));
    QCOMPARE(picture.pixels().pixelColor(20, 10), QColor(Qt::red));
    // The old look lies over the view and fades away.
    UIViewQS::useFadeToAnimateLayerChangeDuration(view, 0.5);
    view->setBackgroundColor(Qt::blue);
    auto *cover = parent.findChildren<ImageView *>().value(0);
    QVERIFY(cover);
    QCOMPARE(cover->geometry(), view->geometry());
    // At 250 ticks the cover is partly transparent. After 550 in all, and once deferred deletes
    // run, no cover remains.
    scheduler.advance(250);
    QVERIFY(cover->alpha() < 1 && cover->alpha() > 0);
    scheduler.advance(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(parent.findChildren<ImageView *>().isEmpty());
}

void TestUIViewQS::looksAndTint()
{
    QWidget plain;
    View parent;
    auto *child = new View(&parent);
    UIViewQS::safeSetTintColor(&plain, Qt::red); // no tint to set: nothing happens
    UIViewQS::safeSetTintColor(&parent, Qt::red);
    QCOMPARE(child->tintColor(), QColor(Qt::red)); // inherited
    UIViewQS::setBorderWidth(child, 2, Qt::green);
    QCOMPARE(child->borderWidth(), 2.0);
    child->setBackgroundColor(Qt::yellow);
    UIViewQS::clearBackground(child);
    QCOMPARE(child->backgroundColor().alpha(), 0);
    child->move(3, 4);
    UIViewQS::alignToPixelBoundaries(child);
    // A position already on whole pixels stays at (3, 4).
    QCOMPARE(child->pos(), QPoint(3, 4));
    UIViewQS::setTopLeftX(child, 7, 8);
    QCOMPARE(child->pos(), QPoint(7, 8));
    // No widget here has focus, so no first responder is found.
    QVERIFY(!UIViewQS::findFirstResponder(&parent));
}

// Widgets are made here, so the full application main is used rather than the GUI-less one.
QTEST_MAIN(TestUIViewQS)
#include "tst_UIViewQS.moc"
