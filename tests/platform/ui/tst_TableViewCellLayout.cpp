// How a cell of the subtitle style stacks its two lines: each as tall as the font it is drawn in at
// the width it has now, the subtitle under the title, also after the cell was first laid out
// narrower (a row shown before its table had its width).
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <QFontMetricsF>
#include <QTest>
#include <cmath>

class TestTableViewCellLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void subtitleLinesStayApart_data();
    void subtitleLinesStayApart();
};

void TestTableViewCellLayout::subtitleLinesStayApart_data()
{
    QTest::addColumn<int>("firstWidth");
    QTest::newRow("laid out at its width") << 320;
    QTest::newRow("laid out narrower first") << 50;
}

void TestTableViewCellLayout::subtitleLinesStayApart()
{
    QFETCH(int, firstWidth);
    TableViewCell cell(TableViewCell::Style::Subtitle, QStringLiteral("row"));
    for (Label *label : {cell.textLabel(), cell.detailTextLabel()}) {
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.6);
    }
    cell.resize(firstWidth, 44);
    cell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cell));
    cell.textLabel()->setText(QStringLiteral("Tap"));
    cell.detailTextLabel()->setText(QStringLiteral("Show / hide controls"));
    cell.resize(320, 44);

    const QRect title = cell.textLabel()->geometry();
    const QRect subtitle = cell.detailTextLabel()->geometry();
    QVERIFY2(!title.intersects(subtitle), qPrintable(QStringLiteral("title %1 high at %2, subtitle at %3")
                                                         .arg(title.height())
                                                         .arg(title.y())
                                                         .arg(subtitle.y())));
    // At the full width the title is drawn at its own size.
    QCOMPARE(QFontMetricsF(cell.textLabel()->displayedFont()).height(), QFontMetricsF(cell.textLabel()->font()).height());
    QVERIFY(title.height() >= std::ceil(QFontMetricsF(cell.textLabel()->displayedFont()).height()));
    QVERIFY(subtitle.height() >= std::ceil(QFontMetricsF(cell.detailTextLabel()->displayedFont()).height()));
    QVERIFY(cell.contentView()->rect().contains(title));
    QVERIFY(cell.contentView()->rect().contains(subtitle));
}

QTEST_MAIN(TestTableViewCellLayout)
#include "tst_TableViewCellLayout.moc"
