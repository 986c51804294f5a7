/*
 * Tests LazyPagedScrollView, which asks its data source to create page views and fill them for a
 * page number, keeps only the views near the current page, and lays them out side by side one
 * frame-width apart. RecordingSource logs every callback so the tests can check which pages were
 * filled, reported or zoomed; SilentSource answers only the required calls. init builds a fresh
 * clock, scheduler, source and 300 × 200 shown scroller before every test, and cleanup destroys
 * them in reverse order. Animated scrolling therefore moves only when a test calls
 * scheduler->advance.
 */
#include "platform/ui/Animations.h"
#include "platform/ui/LazyPagedScrollView.h"
#include "platform/ui/LazyPagedScrollViewDataSource.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"

#include <QTest>
#include <algorithm>

namespace {

// Makes plain views and records every question of the scroller.
class RecordingSource final : public LazyPagedScrollViewDataSource
{
public:
    // The scroller receives the new widget; made counts creations so tests can see whether views
    // are being recycled.
    QWidget *lPScrollViewNewView(LazyPagedScroller *) override
    {
        ++made;
        return new QWidget;
    }
    void lPScrollViewUpdateView(LazyPagedScroller *, QWidget *view, int page) override
    {
        filled << page;
        // Naming the view after its page lets a test confirm which page a view currently shows.
        view->setObjectName(QStringLiteral("page %1").arg(page));
    }
    void lPScrollViewSwitchedToPage(LazyPagedScroller *, int page) override { switched << page; }
    void lPScrollViewUserSwitchedToPage(LazyPagedScroller *, int page, bool finished) override
    {
        // Each user-driven switch is logged as the page plus final or moving, for example "2
        // final".
        userSwitched << QStringLiteral("%1 %2").arg(page).arg(finished ? "final" : "moving");
    }
    std::optional<QSize> lPScrollViewNaturalSizeOfViewForPage(LazyPagedScroller *, int page) override
    {
        // Pages without an entry return nullopt, so the scroller can tell that no size is known.
        if (!naturalSizes.contains(page))
            return std::nullopt;
        return naturalSizes.value(page);
    }
    void lPScrollViewIsZoomingView(LazyPagedScroller *, QWidget *view, int page) override { zooming.append({view, page}); }
    // Only the per-call logs are cleared; made, naturalSizes and zooming keep their contents.
    void clear()
    {
        filled.clear();
        switched.clear();
        userSwitched.clear();
    }

    int made = 0;
    QList<int> filled;
    QList<int> switched;
    QStringList userSwitched;
    QHash<int, QSize> naturalSizes;
    QList<QPair<QWidget *, int>> zooming;
};

// Answers only what a data source must.
class SilentSource final : public LazyPagedScrollViewDataSource
{
public:
    QWidget *lPScrollViewNewView(LazyPagedScroller *) override { return new QWidget; }
    void lPScrollViewUpdateView(LazyPagedScroller *, QWidget *, int) override {}
    void lPScrollViewSwitchedToPage(LazyPagedScroller *, int) override {}
};

// Scans three pages beyond each end so that any view kept out of range would also show up; a page
// counts only if the view's tag matches it and the view is visible.
QList<int> keptPages(const LazyPagedScrollView &scroller, int pages)
{
    QList<int> kept;
    for (int i = -3; i < pages + 3; ++i) {
        if (QWidget *view = scroller.viewForPage(i)) {
            if (LazyPagedScrollView::tagOf(view) == i && view->isVisible())
                kept << i;
        }
    }
    return kept;
}

} // namespace

class tst_LazyPagedScrollView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, so each test starts from a new scroller and
    // source.
    void init()
    {
        clock = std::make_unique<FakeClock>();
        scheduler = std::make_unique<FakeScheduler>(*clock);
        source = std::make_unique<RecordingSource>();
        scroller = std::make_unique<LazyPagedScrollView>();
        scroller->resize(300, 200);
        scroller->setDataSource(source.get());
        scroller->show();
        // The window must be exposed before geometry, visibility and mouse input behave as they
        // will in real use.
        QVERIFY(QTest::qWaitForWindowExposed(scroller.get()));
    }
    void cleanup()
    {
        // The scroller is destroyed before the source it holds a pointer to.
        scroller.reset();
        source.reset();
        scheduler.reset();
        clock.reset();
    }

    void keepsPagesNearTheCurrentOne_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("kept");
        // With five pages the scroller keeps the current page and one on each side; at an end only
        // two remain.
        QTest::newRow("middle") << 3 << QList<int>{2, 3, 4};
        QTest::newRow("first") << 0 << QList<int>{0, 1};
        QTest::newRow("last") << 4 << QList<int>{3, 4};
        // A page past the end is clamped to page 4.
        QTest::newRow("beyond the end clamps") << 7 << QList<int>{3, 4};
        QTest::newRow("before the start clamps") << -2 << QList<int>{0, 1};
    }
    void keepsPagesNearTheCurrentOne()
    {
        QFETCH(int, page);
        QFETCH(QList<int>, kept);
        scroller->setPages(5);
        scroller->setPage(2, false);
        // The scroller first goes to page 2, so moving to the row's page exercises reusing
        // existing views rather than only creating new ones.
        scroller->setPage(page, false);
        QCOMPARE(keptPages(*scroller, 5), kept);
        QCOMPARE(scroller->page(), kept.contains(page) ? page : (page < 0 ? 0 : 4));
        // The offset is the page times the frame width, for example page 3 at 3 × 300 = 900.
        QCOMPARE(scroller->contentOffset().x(), scroller->page() * 300);
        // Views are recycled, never more than three made.
        QVERIFY(source->made <= 4);
        // Five pages of 300 give a content width of 1500; the height matches the frame.
        QCOMPARE(scroller->contentSize(), QSize(1500, 200));
    }

    // Without setPages every call is a no-op: no views are created, no switch is reported and the
    // page stays 0.
    void withoutPagesNothingHappens()
    {
        scroller->setPage(3, false);
        scroller->incrementPage(1);
        scroller->redrawViews();
        QCOMPARE(scroller->page(), 0);
        QCOMPARE(source->made, 0);
        QVERIFY(source->switched.isEmpty());
    }

    // Every call here runs with a zero frame width, which would divide by zero if the page were
    // derived by dividing the offset by the width.
    void zeroWidthNeverDividesByZero()
    {
        scroller->resize(0, 200);
        scroller->setPages(5);
        scroller->setPage(3, false);
        scroller->incrementPage(1);
        scroller->reloadViews();
        scroller->setPages(0);
        scroller->reloadViews();
        scroller->resize(300, 200);
        // After setPages(0) the content has no width even once the frame is widened again.
        QCOMPARE(scroller->contentSize(), QSize(0, 200));
        QVERIFY(!scroller->viewForPage(0));
    }

    void forwardJumpsAreNeverAnimated()
    {
        scroller->setPages(5);
        // Despite the animate flag, a forward jump lands at once at 3 × 300 = 900.
        scroller->setPage(3, true);
        QCOMPARE(scroller->contentOffset().x(), 900);
        QCOMPARE(scroller->page(), 3);
        scroller->setPage(0, true);
        QCOMPARE(scroller->page(), 0);
        // Going back, the page number changes at once while the offset glides; after 400 ms of
        // scheduler time it has reached 0.
        QCOMPARE(scroller->contentOffset().x(), 900); // gliding back
        scheduler->advance(400);
        QCOMPARE(scroller->contentOffset().x(), 0);
        QCOMPARE(scroller->page(), 0);
        QCOMPARE(keptPages(*scroller, 5), (QList<int>{0, 1}));
    }

    void reloadRefillsEveryKeptPageAndReportsThePageOnce()
    {
        scroller->setPages(5);
        scroller->setPage(2, false);
        source->clear();
        scroller->reloadViews();
        // The fill order is not fixed, so the list is sorted before comparing.
        QList<int> filled = source->filled;
        std::sort(filled.begin(), filled.end());
        QCOMPARE(filled, (QList<int>{1, 2, 3}));
        // reloadViews reports the current page once; redrawViews below refills the same pages
        // without reporting it.
        QCOMPARE(source->switched, QList<int>{2});
        source->clear();
        scroller->redrawViews();
        std::sort(source->filled.begin(), source->filled.end());
        QCOMPARE(source->filled, (QList<int>{1, 2, 3}));
        QVERIFY(source->switched.isEmpty());
    }

    void dragEndingBetweenPagesSettlesOnTheNearer_data()
    {
        QTest::addColumn<int>("dragBy");
        QTest::addColumn<bool>("manualLock");
        QTest::addColumn<int>("page");
        // Each row starts on page 1 at offset 300, and the content moves opposite to the pointer:
        // a drag of -120 leaves offset 420, and that row expects it to settle on page 2 at 600.
        QTest::newRow("short drag left stays") << -40 << false << 1;
        QTest::newRow("long drag left goes on") << -120 << false << 2;
        QTest::newRow("long drag right goes back") << 120 << false << 0;
        QTest::newRow("past half a page, manual lock") << -200 << true << 2;
    }
    void dragEndingBetweenPagesSettlesOnTheNearer()
    {
        QFETCH(int, dragBy);
        QFETCH(bool, manualLock);
        QFETCH(int, page);
        scroller->setPages(5);
        scroller->setPage(1, false);
        scroller->setManuallyLockToPageOnDidEndDecelerating(manualLock);
        QWidget *pageView = scroller->viewForPage(1);
        QVERIFY(pageView);
        source->clear();
        const QPoint start(150, 100);
        // Pressed on the page, then moved over the scroller (the page moves under the pointer).
        QTest::mousePress(pageView, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(scroller.get(), start + QPoint(dragBy * step / 4, 0));
        QVERIFY(scroller->trackingOrDecelerating());
        // Content follows the pointer exactly during tracking: 300 - (-40) = 340 for the first
        // row.
        QCOMPARE(scroller->contentOffset().x(), 300 - dragBy);
        QTest::mouseRelease(scroller.get(), Qt::LeftButton, {}, start + QPoint(dragBy, 0));
        // A full second of scheduler time lets deceleration and snapping finish.
        scheduler->advance(1000);
        QCOMPARE(scroller->contentOffset().x(), page * 300);
        QCOMPARE(scroller->page(), page);
        QVERIFY(!scroller->trackingOrDecelerating());
        QCOMPARE(source->userSwitched.last(), QStringLiteral("%1 final").arg(page));
        // A page switch is reported to the source only when the page actually changed.
        if (page != 1)
            QCOMPARE(source->switched, QList<int>{page});
    }

    void newSizeKeepsThePageInView()
    {
        scroller->setPages(5);
        scroller->setPage(2, false);
        // At a new frame size the current page stays in view: the offset becomes 2 × 500 = 1000,
        // and the content becomes 5 × 500 by 400.
        scroller->resize(500, 400);
        QCOMPARE(scroller->contentOffset().x(), 1000);
        QCOMPARE(scroller->page(), 2);
        QCOMPARE(scroller->contentSize(), QSize(2500, 400));
        for (int i : {1, 2, 3})
            QCOMPARE(scroller->viewForPage(i)->geometry(), QRect(500 * i, 0, 500, 400));
    }

    void horizontalWheelTurnsOnePage()
    {
        scroller->setPages(5);
        scroller->setPage(1, false);
        // A horizontal angle delta of -120 is one standard wheel step in Qt's units; this test
        // expects it to advance exactly one page.
        QWheelEvent wheel(QPointF(150, 100), scroller->mapToGlobal(QPointF(150, 100)), QPoint(), QPoint(-120, 0),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The event is sent to the page view rather than the scroller itself, so the test covers a
        // wheel turned over a page's content.
        QApplication::sendEvent(scroller->viewForPage(1), &wheel);
        scheduler->advance(400);
        QCOMPARE(scroller->page(), 2);
    }

    void zoomingViewIsTheCurrentPagesAndTheDataSourceIsAsked()
    {
        // Nothing to zoom without pages.
        QVERIFY(!scroller->viewForZoomingInScrollView());
        // With no pages there is no view to zoom, so the source is not told about one.
        scroller->beginZooming();
        QVERIFY(source->zooming.isEmpty());
        scroller->setPages(5);
        scroller->setPage(3, false);
        QWidget *current = scroller->viewForZoomingInScrollView();
        QCOMPARE(current, scroller->viewForPage(3));
        QCOMPARE(current->objectName(), QStringLiteral("page 3"));
        scroller->beginZooming();
        QCOMPARE(source->zooming, (QList<QPair<QWidget *, int>>{{current, 3}}));
        // A data source that gives sizes is asked for the page's; one that does not, gives none.
        source->naturalSizes.insert(3, QSize(640, 360));
        // The scroller passes on whatever size the source gives, and passes on nothing where the
        // source has no entry for that page.
        QVERIFY(scroller->naturalSizeOfViewForPage(3) == QSize(640, 360));
        QVERIFY(!scroller->naturalSizeOfViewForPage(2));
        SilentSource silent;
        // SilentSource gives no natural sizes and ignores zooming, so after the reload nothing is
        // recorded.
        scroller->setDataSource(&silent);
        scroller->reloadViews();
        QVERIFY(!scroller->naturalSizeOfViewForPage(3));
        scroller->beginZooming(); // not answered: nothing to hear it
        QCOMPARE(source->zooming.size(), 1);
        // The silent source is a local about to be destroyed, so the recording source is restored
        // before the test returns.
        scroller->setDataSource(source.get());
    }

private:
    // These are recreated by init and destroyed by cleanup around each test function.
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<FakeScheduler> scheduler;
    std::unique_ptr<RecordingSource> source;
    std::unique_ptr<LazyPagedScrollView> scroller;
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(tst_LazyPagedScrollView)
#include "tst_LazyPagedScrollView.moc"
