/*
 * Draws one news row straight into the cell's drawn view. Each setter stores its value and asks
 * for a redraw. drawContentView then paints the background picture, the wrapped main text and the
 * single sub-text line. mainTextRect is static, so the main text's frame can be measured for any
 * text and read state without a cell.
 */
#include "screens/FastFeedCell.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal textLeft = 6;
constexpr qreal mainTop = 4;
constexpr qreal subGap = 2;
} // namespace

FastFeedCell::FastFeedCell(const QString &reuseIdentifier, QWidget *parent)
    : FastTableViewCell(reuseIdentifier, parent)
{
}

// Each font is built on its first call and then shared by every cell for the life of the process.
const QFont &FastFeedCell::boldMainFont()
{
    static const QFont font = Fonts::boldSystemFont(18);
    return font;
}

const QFont &FastFeedCell::mainFont()
{
    static const QFont font = Fonts::systemFont(18);
    return font;
}

const QFont &FastFeedCell::subFont()
{
    static const QFont font = Fonts::systemFont(13);
    return font;
}

// Each setter only stores its value and asks for a repaint; the drawing happens in
// drawContentView.
void FastFeedCell::setMainLabel(const QString &text)
{
    mainText_ = text;
    setNeedsDisplay();
}

void FastFeedCell::setSubLabel(const QString &text)
{
    subText_ = text;
    setNeedsDisplay();
}

void FastFeedCell::setMarkedRead(bool read)
{
    markedRead_ = read;
    setNeedsDisplay();
}

void FastFeedCell::prepareForReuse()
{
    mainText_.clear();
    subText_.clear();
    markedRead_ = false;
    setNeedsDisplay();
}

// Measures the text word-wrapped within 288 by 200 and clamps the result to that box, so very long
// text is cut off at 200 high; the frame always starts at (6, 4). Read text is measured in the
// regular font and unread text in the bold one, matching how it is drawn.
QRectF FastFeedCell::mainTextRect(const QString &text, bool read)
{
    const QFontMetricsF metrics(read ? mainFont() : boldMainFont());
    const QRectF bounds(0, 0, TextWidth, MainTextMaxHeight);
    const QSizeF size = metrics.boundingRect(bounds, Qt::TextWordWrap, text).size().boundedTo(bounds.size());
    return QRectF(QPointF(textLeft, mainTop), size);
}

void FastFeedCell::drawContentView(QPainter &painter, const QRectF &rect)
{
    Image::named(QStringLiteral("newsRowBackground.png")).draw(painter, rect);
    qreal mainHeight = 0;
    // With no main text, mainHeight stays 0 and the sub text moves up to y 2.
    if (!mainText_.isEmpty()) {
        const QRectF target = mainTextRect(mainText_, markedRead_);
        mainHeight = target.height();
        painter.setFont(markedRead_ ? mainFont() : boldMainFont());
        painter.setPen(Qt::white);
        painter.drawText(target, Qt::TextWordWrap, mainText_);
    }
    if (!subText_.isEmpty()) {
        painter.setFont(subFont());
        painter.setPen(QColor(Qt::lightGray));
        const QFontMetricsF metrics(subFont());
        const QString shown = metrics.elidedText(subText_, Qt::ElideRight, TextWidth);
        // The sub text's top is the main text's height plus 2: a main text 44 high puts it at y
        // 46.
        painter.drawText(QRectF(textLeft, mainHeight + subGap, TextWidth, metrics.height()), Qt::TextSingleLine, shown);
    }
}
