/*
 * Each test shows a MinSizeScrollView and waits for its window to be exposed, then sets a frame
 * size or minimum and checks the resulting content size and scroll bar policies. QTRY_COMPARE is
 * used wherever these settle only after pending events have been processed; contentSize after
 * setMinContentSize is compared at once.
 */
#include "platform/ui/MinSizeScrollView.h"

#include <QScrollBar>
#include <QTest>

// A scroll view whose content never shrinks below its minimum, with scroll bars only in the
// directions the view is smaller than that.
class TestMinSizeScrollView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Before any layout has run, the minimum is 0 × 0, yet the horizontal bar policy is always on
    // and the vertical one always off.
    void startsWithOnlyTheHorizontalBar()
    {
        MinSizeScrollView view;
        QCOMPARE(view.minContentSize(), QSize(0, 0));
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    void contentAndBarsFollowTheSize_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("content");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        // The minimum is 400 x 300.
        QTest::newRow("narrower") << QSize(320, 480) << QSize(400, 480) << true << false;
        QTest::newRow("lower") << QSize(500, 200) << QSize(500, 300) << false << true;
        QTest::newRow("smaller both ways") << QSize(200, 100) << QSize(400, 300) << true << true;
        QTest::newRow("larger") << QSize(800, 600) << QSize(800, 600) << false << false;
        // A frame exactly at the minimum needs no bars: a bar appears only where the frame is
        // strictly smaller.
        QTest::newRow("exactly the minimum") << QSize(400, 300) << QSize(400, 300) << false << false;
    }
    void contentAndBarsFollowTheSize()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, content);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        MinSizeScrollView view;
        // Each row starts from a frame larger than the minimum and first waits for the horizontal
        // bar to turn off, so every row begins without bars.
        view.resize(640, 640);
        view.setMinContentSize(QSize(400, 300));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        view.resize(frame);
        QTRY_COMPARE(view.contentSize(), content);
        QTRY_COMPARE(view.horizontalScrollBarPolicy(), horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QTRY_COMPARE(view.verticalScrollBarPolicy(), vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QCOMPARE(view.horizontalScrollBar()->isVisible(), horizontal);
        QCOMPARE(view.verticalScrollBar()->isVisible(), vertical);
        // The content scrolls as far as it is larger than what shows.
        QCOMPARE(view.horizontalScrollBar()->maximum() > 0, content.width() > view.viewport()->width());
    }

    void newMinimumLaysTheContentOutAgain()
    {
        MinSizeScrollView view;
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.contentSize(), QSize(300, 200));
        // 350 is wider than the 300 frame, so the content width becomes 350; a minimum height of
        // 100 is below 200, so the height stays at 200.
        view.setMinContentSize(QSize(350, 100));
        QCOMPARE(view.contentSize(), QSize(350, 200));
        QTRY_COMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Lowering the minimum below the frame returns the content to the frame size and turns the
        // horizontal bar off again.
        view.setMinContentSize(QSize(100, 100));
        QCOMPARE(view.contentSize(), QSize(300, 200));
        QTRY_COMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
};

QTEST_MAIN(TestMinSizeScrollView)
#include "tst_MinSizeScrollView.moc"
