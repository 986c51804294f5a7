/*
 * Checks a bar that splits its width among segments, each a Button that runs its own closure. The
 * first test lays out three segments, presses them by mouse and by Return, and reads back the
 * order in which the closures ran. The second checks that a colour pair set on the bar reaches one
 * segment's highlighted and selected states.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/SegmentedBar.h"

#include <QTest>

class TestSegmentedBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void segmentsShareTheBarAndRunTheirActions();
    void titleColoursFollowTheState();
};

void TestSegmentedBar::segmentsShareTheBarAndRunTheirActions()
{
    SegmentedBar bar;
    bar.resize(250, 37);
    QStringList ran;
    for (const char *title : {"Tag", "Copy", "Delete"})
        bar.addSegment(title, Image(), Image(), [&ran, title] { ran << title; });
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QList<Button *> segments = bar.segments();
    QCOMPARE(segments.size(), 3);
    // 250 less two 1-point separators shared by three.
    QCOMPARE(segments[0]->geometry(), QRect(0, 0, 82, 37));
    // The 248 points left over give widths of 82, 83 and 83, with the narrower segment first; the
    // separators take x 82 and x 166.
    QCOMPARE(segments[1]->geometry(), QRect(83, 0, 83, 37));
    QCOMPARE(segments[2]->geometry(), QRect(167, 0, 83, 37));
    QTest::mouseClick(segments[2], Qt::LeftButton);
    QTest::mouseClick(segments[0], Qt::LeftButton);
    segments[1]->setFocus();
    QTest::keyClick(segments[1], Qt::Key_Return);
    // Each closure appends its own title, so the list follows the order of the presses, not the
    // order in which the segments were added.
    QCOMPARE(ran, (QStringList{"Delete", "Tag", "Copy"}));
    QCOMPARE(bar.intrinsicContentSize(), QSize(250, 37));
}

void TestSegmentedBar::titleColoursFollowTheState()
{
    SegmentedBar bar;
    bar.addSegment("Tag", Image(), Image(), nullptr);
    bar.setTitleColors(Qt::blue, Qt::white);
    Button *tag = bar.segments().constFirst();
    QCOMPARE(tag->currentTitleColor(), QColor(Qt::blue));
    tag->setHighlighted(true);
    QCOMPARE(tag->currentTitleColor(), QColor(Qt::white));
    tag->setHighlighted(false);
    // Highlight is cleared first, so the white checked below comes from selection alone.
    tag->setSelected(true);
    QCOMPARE(tag->currentTitleColor(), QColor(Qt::white));
}

QTEST_MAIN(TestSegmentedBar)
#include "tst_SegmentedBar.moc"
