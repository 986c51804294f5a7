// How the navigation bar lays out what its top item shows: a picture item of its own size whole
// inside the bar, a title whole between the side items where the bar has room for it (the back
// button giving way first), and a title view without a width of its own across the room between
// the side items.
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <QPainter>
#include <QTest>
#include <cmath>

namespace {
QString describe(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The text the label needs, one line at its own font.
int textWidth(Label *label)
{
    return int(std::ceil(label->measure(label->font(), 0).width()));
}

Image square(int side)
{
    return Image::drawn(QSizeF(side, side), [side](QPainter &painter) { painter.fillRect(0, 0, side, side, Qt::blue); });
}

// A view with no width of its own that fills the width it is given, as a two-line title does.
class FlexibleTitle final : public View
{
public:
    FlexibleTitle()
    {
        setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        resize(1024, 44);
    }
    QSize intrinsicContentSize() const override { return {-1, 100}; }
};
} // namespace

class TestNavigationBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pictureItemShowsWhole_data();
    void pictureItemShowsWhole();
    void titleShowsWholeWhereItFits_data();
    void titleShowsWholeWhereItFits();
    void titleViewWithoutWidthTakesTheRoomBetweenTheItems_data();
    void titleViewWithoutWidthTakesTheRoomBetweenTheItems();
};

// A picture larger than the place it is given (a 57-point icon in a 30-point view) on either side
// stays inside the bar, at the size its view keeps.
void TestNavigationBar::pictureItemShowsWhole_data()
{
    QTest::addColumn<bool>("left");
    QTest::newRow("left") << true;
    QTest::newRow("right") << false;
}

void TestNavigationBar::pictureItemShowsWhole()
{
    QFETCH(bool, left);
    NavigationBar bar;
    bar.resize(375, 44);
    NavigationItem item;
    item.setTitle(QStringLiteral("Visible Computers"));
    auto *icon = new ImageView(square(57));
    icon->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    icon->setFixedSize(30, 30);
    if (left)
        item.setLeftBarButtonItem(new BarButtonItem(icon, &item));
    else
        item.setRightBarButtonItem(new BarButtonItem(icon, &item));
    bar.setItems({&item});
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QWidget *shown = left ? bar.leftWidget() : bar.rightWidget();
    QCOMPARE(shown, static_cast<QWidget *>(icon));
    QCOMPARE(icon->size(), QSize(30, 30));
    QVERIFY2(bar.rect().contains(icon->geometry()), qPrintable(describe(icon->geometry())));
    QCOMPARE(icon->y(), (bar.height() - icon->height()) / 2);
    QVERIFY(!icon->geometry().intersects(bar.titleLabel()->geometry()));
}

// A title between a back button and a right item: whole wherever the platform's bar would show it
// whole, the back button saying its screen's name, then "Back", then only its chevron to make the
// room; never over a side item.
void TestNavigationBar::titleShowsWholeWhereItFits_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("back");
    QTest::addColumn<bool>("whole");
    QTest::newRow("tablet") << 1024 << QStringLiteral("‹ Settings") << true;
    QTest::newRow("drawer of a tablet") << 350 << QStringLiteral("‹ Settings") << true;
    QTest::newRow("narrower") << 270 << QStringLiteral("‹ Back") << true;
    QTest::newRow("drawer of a phone") << 250 << QStringLiteral("‹") << true;
    // No room even beside the chevron: the title takes what room there is.
    QTest::newRow("too narrow") << 200 << QStringLiteral("‹") << false;
}

void TestNavigationBar::titleShowsWholeWhereItFits()
{
    QFETCH(int, width);
    QFETCH(QString, back);
    QFETCH(bool, whole);
    NavigationBar bar;
    bar.resize(width, 44);
    NavigationItem below;
    below.setTitle(QStringLiteral("Player Settings"));
    below.setBackBarButtonItem(new BarButtonItem(QStringLiteral("Settings"), BarButtonItem::Style::Plain, nullptr, {},
                                                 &below));
    NavigationItem top;
    top.setTitle(QStringLiteral("Gestures"));
    top.setRightBarButtonItem(new BarButtonItem(QStringLiteral("Reset"), BarButtonItem::Style::Done, nullptr, {}, &top));
    bar.setItems({&below, &top});
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    auto *backButton = qobject_cast<BarItemButton *>(bar.leftWidget());
    QVERIFY(backButton);
    QCOMPARE(backButton->item()->title(), back);
    Label *title = bar.titleLabel();
    QCOMPARE(title->text(), QStringLiteral("Gestures"));
    QCOMPARE(title->width() >= textWidth(title), whole);
    if (!whole)
        QVERIFY(title->width() > 0);
    for (QWidget *side : {bar.leftWidget(), bar.rightWidget()}) {
        QVERIFY2(!title->geometry().intersects(side->geometry()),
                 qPrintable(describe(title->geometry()) + QStringLiteral(" over ") + describe(side->geometry())));
        QVERIFY(bar.rect().contains(side->geometry()));
        QVERIFY(side->width() >= side->sizeHint().width());
    }
    QVERIFY(!bar.leftWidget()->geometry().intersects(bar.rightWidget()->geometry()));

    // Given the room again, the back button says its screen's name, and the title is in the middle.
    bar.resize(1024, 44);
    QCOMPARE(backButton->item()->title(), QStringLiteral("‹ Settings"));
    QVERIFY(qAbs(title->geometry().center().x() - bar.rect().center().x()) <= 1);
}

// A title view that has no width of its own (the movie list's two lines) spans the room between the
// side items, whatever the bar's width, and stays inside the bar.
void TestNavigationBar::titleViewWithoutWidthTakesTheRoomBetweenTheItems_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("phone") << 375;
    QTest::newRow("tablet") << 1024;
}

void TestNavigationBar::titleViewWithoutWidthTakesTheRoomBetweenTheItems()
{
    QFETCH(int, width);
    NavigationBar bar;
    bar.resize(width, 44);
    NavigationItem item;
    auto *titleView = new FlexibleTitle;
    item.setTitleView(titleView);
    item.setLeftBarButtonItem(new BarButtonItem(square(24), BarButtonItem::Style::Plain, nullptr, {}, &item));
    item.setRightBarButtonItem(new BarButtonItem(QStringLiteral("Edit"), BarButtonItem::Style::Plain, nullptr, {}, &item));
    bar.setItems({&item});
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QRect shown = titleView->geometry();
    QVERIFY2(bar.rect().contains(shown), qPrintable(describe(shown)));
    QCOMPARE(shown.height(), bar.height());
    QVERIFY(!shown.intersects(bar.leftWidget()->geometry()));
    QVERIFY(!shown.intersects(bar.rightWidget()->geometry()));
    // All the room: from beside the left item to beside the right one.
    QVERIFY2(shown.left() - bar.leftWidget()->geometry().right() <= 10, qPrintable(describe(shown)));
    QVERIFY2(bar.rightWidget()->geometry().left() - shown.right() <= 10, qPrintable(describe(shown)));
}

QTEST_MAIN(TestNavigationBar)
#include "tst_NavigationBar.moc"
