/*
 * Drives a four-item tab bar, 320 points wide, through mouse clicks, arrow keys, programmatic
 * selection, badges and focus drawing. Before each test, init builds a fresh bar and hooks a
 * selection block that appends the chosen item's tag to chosen_; cleanup deletes the bar, so no
 * test sees another's state. Because only the block fills chosen_, tests can tell user choices
 * from setSelectedItem calls. Drawing is checked by grabbing the bar and reading pixels at points
 * worked out from itemRect and badgeRect.
 */
#include "platform/ui/Image.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"

#include <QTest>

class TestTabBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void itemsShareTheWidthAndTheFirstIsChosen();
    void clickChoosesAndTellsTheClosure();
    void arrowsMoveTheChoice();
    void setSelectedItemTellsNoOne();
    void badgesShowOnlyWithText_data();
    void badgesShowOnlyWithText();
    void focusedChoiceIsOutlinedNotFilled();
    void ringShowsOnlyWhileTheKeyboardMovesTheFocus();

private:
    TabBar *bar_ = nullptr;
    // Tags reported by the selection block, in order; cleared in init.
    QList<int> chosen_;
};

void TestTabBar::init()
{
    chosen_.clear();
    bar_ = new TabBar;
    bar_->resize(320, 49);
    bar_->setItems({new TabBarItem("Bandwidth", Image(), 0), new TabBarItem("Advanced", Image(), 1),
                    new TabBarItem("Subtitles", Image(), 2), new TabBarItem("Audio track", Image(), 3)});
    bar_->setSelectionBlock([this](TabBarItem *item) { chosen_ << item->tag(); });
    bar_->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar_));
}

void TestTabBar::cleanup()
{
    delete bar_;
}

void TestTabBar::itemsShareTheWidthAndTheFirstIsChosen()
{
    QCOMPARE(bar_->items().size(), 4);
    QCOMPARE(bar_->selectedItem(), bar_->itemWithTag(0));
    // 320 points shared by four items gives 80 each, so tag 1 spans x 80 to 159 and tag 3 ends at
    // the bar's right edge.
    QCOMPARE(bar_->itemRect(bar_->itemWithTag(1)), QRect(80, 0, 80, 49));
    QCOMPARE(bar_->itemRect(bar_->itemWithTag(3)), QRect(240, 0, 80, 49));
    // A tag that no item carries yields null.
    QVERIFY(!bar_->itemWithTag(9));
}

void TestTabBar::clickChoosesAndTellsTheClosure()
{
    QTest::mouseClick(bar_, Qt::LeftButton, {}, bar_->itemRect(bar_->itemWithTag(2)).center());
    QCOMPARE(bar_->selectedItem(), bar_->itemWithTag(2));
    // x 5 lies inside the first 80-point item, tag 0.
    QTest::mouseClick(bar_, Qt::LeftButton, {}, QPoint(5, 20));
    QCOMPARE(bar_->selectedItem(), bar_->itemWithTag(0));
    QCOMPARE(chosen_, (QList<int>{2, 0}));
}

void TestTabBar::arrowsMoveTheChoice()
{
    bar_->setFocus();
    QTest::keyClick(bar_, Qt::Key_Right);
    QTest::keyClick(bar_, Qt::Key_Right);
    QTest::keyClick(bar_, Qt::Key_Left);
    QTest::keyClick(bar_, Qt::Key_Left);
    QTest::keyClick(bar_, Qt::Key_Left); // already the first
    // The third Left finds the first item already chosen and reports nothing, so four moves are
    // recorded, not five.
    QCOMPARE(chosen_, (QList<int>{1, 2, 1, 0}));
    QCOMPARE(bar_->selectedItem(), bar_->itemWithTag(0));
}

void TestTabBar::setSelectedItemTellsNoOne()
{
    bar_->setSelectedItem(bar_->itemWithTag(1));
    QCOMPARE(bar_->selectedItem(), bar_->itemWithTag(1));
    TabBarItem stranger("Other", Image(), 7);
    // stranger lives on the stack for the rest of the test and is not among the bar's items, so
    // the choice must stay on tag 1.
    bar_->setSelectedItem(&stranger); // not one of the bar's
    QCOMPARE(bar_->selectedItem(), bar_->itemWithTag(1));
    // Neither setSelectedItem call reaches the selection block.
    QVERIFY(chosen_.isEmpty());
}

void TestTabBar::badgesShowOnlyWithText_data()
{
    QTest::addColumn<QString>("badge");
    QTest::addColumn<bool>("shown");
    // A null string and an empty string both count as no badge and give an empty rect.
    QTest::newRow("none") << QString() << false;
    QTest::newRow("empty") << QString("") << false;
    QTest::newRow("one digit") << QString("2") << true;
    QTest::newRow("two digits") << QString("12") << true;
}

void TestTabBar::badgesShowOnlyWithText()
{
    QFETCH(QString, badge);
    QFETCH(bool, shown);
    TabBarItem *subtitles = bar_->itemWithTag(2);
    subtitles->setBadgeValue(badge);
    QCOMPARE(subtitles->badgeValue(), badge);
    const QRect r = bar_->badgeRect(subtitles);
    QCOMPARE(!r.isEmpty(), shown);
    if (shown) {
        // Over the item's top right, inside the bar.
        QVERIFY(bar_->itemRect(subtitles).contains(r.center()));
        QVERIFY(r.center().x() > bar_->itemRect(subtitles).center().x());
        QVERIFY(bar_->rect().contains(r));
        // Drawn in the badge's red.
        const QImage grab = bar_->grab().toImage();
        // Sampled three points in from the badge's left edge, at mid height.
        const QColor pixel = grab.pixelColor(r.left() + 3, r.center().y());
        QVERIFY2(pixel.red() > 200 && pixel.green() < 120, qPrintable(pixel.name()));
    }
}

// The ring round the chosen item of a bar with the focus is a line: an earlier item's badge once
// left its red to fill it.
void TestTabBar::focusedChoiceIsOutlinedNotFilled()
{
    bar_->itemWithTag(2)->setBadgeValue(QStringLiteral("1"));
    bar_->itemWithTag(3)->setBadgeValue(QStringLiteral("2"));
    bar_->setFocus(Qt::TabFocusReason);
    // After Tab, QTRY_VERIFY below waits until the bar holds the focus; the three Rights then walk
    // from tag 0 to tag 3, whose neighbour tag 2 also carries a badge.
    QTest::keyClick(bar_, Qt::Key_Tab);
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(bar_, Qt::Key_Right);
    QTRY_VERIFY(bar_->hasFocus());
    QCOMPARE(bar_->selectedItem(), bar_->itemWithTag(3));
    const QRect item = bar_->itemRect(bar_->itemWithTag(3));
    const QImage grab = bar_->grab().toImage();
    // Below the badge and beside the title, inside the ring.
    const QColor pixel = grab.pixelColor(item.left() + 8, item.bottom() - 8);
    // A red channel under 120 rules out the badge red, which the badge test expects to read above
    // 200.
    QVERIFY2(pixel.red() < 120, qPrintable(pixel.name()));
}

// As desktops draw focus: a ring round the chosen item after Tab, none after a click.
void TestTabBar::ringShowsOnlyWhileTheKeyboardMovesTheFocus()
{
    const auto ringed = [this] {
        // The chosen item's left edge against the same place of an item not chosen.
        const QImage grab = bar_->grab().toImage();
        const QRect chosen = bar_->itemRect(bar_->selectedItem());
        // Compares against tag 1 when tag 0 is chosen and against tag 0 otherwise, so the
        // reference item is never the chosen one.
        const QRect other = bar_->itemRect(bar_->itemWithTag(bar_->selectedItem()->tag() == 0 ? 1 : 0));
        // Two points inside the left edge at mid height, a difference in colour means a ring is
        // drawn on the chosen item.
        return grab.pixelColor(chosen.left() + 2, chosen.center().y())
            != grab.pixelColor(other.left() + 2, other.center().y());
    };
    QTest::mouseClick(bar_, Qt::LeftButton, {}, bar_->itemRect(bar_->itemWithTag(1)).center());
    // A click gives the bar the focus, yet no ring may show.
    QVERIFY(bar_->hasFocus());
    QVERIFY(!ringed());
    QTest::keyClick(bar_, Qt::Key_Tab);
    QTRY_VERIFY(bar_->hasFocus());
    QVERIFY(ringed());
    // A second click, on another item, must take the ring away again.
    QTest::mouseClick(bar_, Qt::LeftButton, {}, bar_->itemRect(bar_->itemWithTag(2)).center());
    QVERIFY(!ringed());
}

QTEST_MAIN(TestTabBar)
#include "tst_TabBar.moc"
