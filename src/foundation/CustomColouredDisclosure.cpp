/*
 * Draws a Side × Side disclosure accessory: a chevron, or a tick when check is set, stroked in a
 * colour that follows the highlight state. Each setter stores its value and calls update(), so the
 * next paint uses it. stateDidChange also repaints, so a change of highlight swaps the stroke
 * colour. The widget takes no focus and no mouse events, so taps reach whatever lies beneath it.
 */
#include "foundation/CustomColouredDisclosure.h"

#include <QPainter>
#include <QPainterPath>

CustomColouredDisclosure::CustomColouredDisclosure(QWidget *parent) : Control(parent)
{
    setBackgroundColor(QColor());
    setFocusPolicy(Qt::NoFocus);
    // Taps belong to the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::shared_ptr<CustomColouredDisclosure> CustomColouredDisclosure::accessoryWithColor(const QColor &colour)
{
    auto disclosure = std::make_shared<CustomColouredDisclosure>();
    // The drawing coordinates in drawChevron and drawCheck assume this Side × Side size.
    disclosure->resize(Side, Side);
    disclosure->setAccessoryColor(colour);
    return disclosure;
}

QColor CustomColouredDisclosure::accessoryColor() const
{
    // An invalid colour, whether never set or set to QColor(), reads back as black.
    return accessoryColor_.isValid() ? accessoryColor_ : QColor(Qt::black);
}

void CustomColouredDisclosure::setAccessoryColor(const QColor &colour)
{
    accessoryColor_ = colour;
    update();
}

QColor CustomColouredDisclosure::highlightedColor() const
{
    return highlightedColor_.isValid() ? highlightedColor_ : QColor(Qt::white);
}

void CustomColouredDisclosure::setHighlightedColor(const QColor &colour)
{
    highlightedColor_ = colour;
    update();
}

void CustomColouredDisclosure::setCheck(bool check)
{
    check_ = check;
    update();
}

QSize CustomColouredDisclosure::intrinsicContentSize() const
{
    return {Side, Side};
}

void CustomColouredDisclosure::stateDidChange()
{
    Control::stateDidChange();
    // strokeColour depends on isHighlighted(), so any state change needs a fresh paint.
    update();
}

QColor CustomColouredDisclosure::strokeColour() const
{
    return isHighlighted() ? highlightedColor() : accessoryColor();
}

void CustomColouredDisclosure::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the stroke is drawn on top of it.
    Control::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (check_)
        drawCheck(painter);
    else
        drawChevron(painter);
}

void CustomColouredDisclosure::drawChevron(QPainter &painter)
{
    const QRectF bounds = rect();
    // As a QRectF the 15-wide rect has right() = 15, so the tip sits at (10, 7.5) and the arms
    // start at (5.5, 3) and (5.5, 12).
    const qreal x = bounds.right() - 5;
    const qreal y = bounds.center().y();
    QPainterPath path;
    path.moveTo(x - 4.5, y - 4.5);
    path.lineTo(x, y);
    path.lineTo(x - 4.5, y + 4.5);
    // Square caps and a miter join keep the chevron's ends and point sharp, while the tick uses
    // round ones.
    painter.setPen(QPen(strokeColour(), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(path);
}

void CustomColouredDisclosure::drawCheck(QPainter &painter)
{
    // Only x follows the width; the y values are fixed for a 15-high widget. With width 15 the
    // path runs (12, 3) → (5.7, 13.5) → (2.55, 10).
    const qreal x = QRectF(rect()).right() - 3;
    QPainterPath path;
    path.moveTo(x, 3);
    path.lineTo(x - 6.3, 13.5);
    path.lineTo(x - 9.45, 10);
    painter.setPen(QPen(strokeColour(), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}
