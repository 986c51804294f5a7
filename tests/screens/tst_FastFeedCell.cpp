/*
 * Checks FastFeedCell's painting pixel by pixel. Each test sets the main text, sub text and read
 * mark, then builds the expected image from a grab of the cell emptied by prepareForReuse,
 * painting the same texts on it with QPainter in the expected fonts, colours and rectangles, and
 * compares it with a grab of the content view. blank() puts the cell's values back after taking
 * the empty picture, so the next grab shows the cell as set. A last test checks that the content
 * view stops one pixel above the bottom of the cell.
 */
#include "platform/ui/Fonts.h"
#include "screens/FastFeedCell.h"
#include "screens/FastTableViewCellView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTest>

// The drawn news row, checked against the same texts drawn by hand on the cell's empty picture.
class TestFastFeedCell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void drawsTheTextsInTheirFonts_data();
    void drawsTheTextsInTheirFonts();
    void longSubTextIsCutAtTheTail();
    void reuseEmptiesTheCell();
    void contentLeavesTheSeparatorVisible();

private:
    QImage grabContent();
    QImage blank();

    std::unique_ptr<FastFeedCell> cell_;
};

void TestFastFeedCell::init()
{
    // 320×70 on dark blue; the main text is drawn in white and the sub text in light gray on it.
    cell_ = std::make_unique<FastFeedCell>(QStringLiteral("feed"));
    cell_->setBackgroundColor(Qt::darkBlue);
    cell_->resize(320, 70);
    cell_->show();
    QVERIFY(QTest::qWaitForWindowExposed(cell_.get()));
}

void TestFastFeedCell::cleanup()
{
    cell_.reset();
}

QImage TestFastFeedCell::grabContent()
{
    // Grabs only the content view's area, starting at the cell's top left.
    return cell_->grab(QRect(QPoint(0, 0), cell_->fastContentView()->size())).toImage();
}

// Saves the three values, empties the cell with prepareForReuse and grabs it, then sets the values
// back; without the restore, later grabs would show an empty cell.
QImage TestFastFeedCell::blank()
{
    const QString main = cell_->mainText();
    const QString sub = cell_->subText();
    const bool read = cell_->markedRead();
    cell_->prepareForReuse();
    const QImage empty = grabContent();
    cell_->setMainLabel(main);
    cell_->setSubLabel(sub);
    cell_->setMarkedRead(read);
    return empty;
}

void TestFastFeedCell::drawsTheTextsInTheirFonts_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("sub");
    QTest::newRow("unread: bold") << false << QString();
    QTest::newRow("read: regular") << true << QString();
    QTest::newRow("with a sub text") << false << QStringLiteral("Posted today");
}

void TestFastFeedCell::drawsTheTextsInTheirFonts()
{
    QFETCH(bool, read);
    QFETCH(QString, sub);
    const QString main = QStringLiteral("New helper out");
    cell_->setMainLabel(main);
    cell_->setSubLabel(sub);
    cell_->setMarkedRead(read);
    QImage expected = blank();
    {
        QPainter painter(&expected);
        // Unread rows use bold 18-point text, read rows regular 18-point.
        painter.setFont(read ? Fonts::systemFont(18) : Fonts::boldSystemFont(18));
        painter.setPen(Qt::white);
        const QRectF mainRect = FastFeedCell::mainTextRect(main, read);
        // The main text always begins at (6, 4), whatever the weight.
        QCOMPARE(mainRect.topLeft(), QPointF(6, 4));
        painter.drawText(mainRect, Qt::TextWordWrap, main);
        if (!sub.isEmpty()) {
            painter.setFont(Fonts::systemFont(13));
            painter.setPen(QColor(Qt::lightGray));
            // The sub line starts 2 pixels below the main rectangle's height, is 288 wide and one
            // 13-point line high.
            painter.drawText(QRectF(6, mainRect.height() + 2, 288, QFontMetricsF(Fonts::systemFont(13)).height()),
                             Qt::TextSingleLine, sub);
        }
    }
    QCOMPARE(grabContent(), expected);
    // The other weight draws something else.
    cell_->setMarkedRead(!read);
    QVERIFY(grabContent() != expected);
}

void TestFastFeedCell::longSubTextIsCutAtTheTail()
{
    const QString sub = QStringLiteral("A very long line of text that keeps going well past the width of any phone row");
    cell_->setSubLabel(sub);
    QImage expected = blank();
    {
        QPainter painter(&expected);
        painter.setFont(Fonts::systemFont(13));
        painter.setPen(QColor(Qt::lightGray));
        const QFontMetricsF metrics(Fonts::systemFont(13));
        // With the main text empty, the sub text is cut on the right to 288 pixels and ends in an
        // ellipsis (U+2026), starting at y 2.
        const QString elided = metrics.elidedText(sub, Qt::ElideRight, 288);
        QVERIFY(elided.endsWith(QChar(0x2026)));
        painter.drawText(QRectF(6, 2, 288, metrics.height()), Qt::TextSingleLine, elided);
    }
    QCOMPARE(grabContent(), expected);
}

void TestFastFeedCell::reuseEmptiesTheCell()
{
    const QImage empty = grabContent();
    cell_->setMainLabel(QStringLiteral("Title"));
    cell_->setSubLabel(QStringLiteral("Sub"));
    cell_->setMarkedRead(true);
    QVERIFY(grabContent() != empty);
    // prepareForReuse clears both texts and the read mark, and the picture goes back to the empty
    // one grabbed before any text was set.
    cell_->prepareForReuse();
    QCOMPARE(cell_->mainText(), QString());
    QCOMPARE(cell_->subText(), QString());
    QVERIFY(!cell_->markedRead());
    QCOMPARE(grabContent(), empty);
}

void TestFastFeedCell::contentLeavesTheSeparatorVisible()
{
    // A 70-pixel-high cell gets a 69-pixel-high content view, leaving its bottom row of pixels
    // uncovered.
    QCOMPARE(cell_->fastContentView()->geometry(), QRect(0, 0, 320, 69));
    cell_->resize(375, 90);
    // QTRY because the new geometry, 375 wide and 89 high in a 90-high cell, may come after a
    // later layout pass.
    QTRY_COMPARE(cell_->fastContentView()->geometry(), QRect(0, 0, 375, 89));
}

QTEST_MAIN(TestFastFeedCell)
#include "tst_FastFeedCell.moc"
