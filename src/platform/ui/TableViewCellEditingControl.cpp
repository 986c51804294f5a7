/*
 * Paints the round red delete button of a row's editing gutter. It is a fixed square of side
 * points that never takes the keyboard focus. Its look follows two states: highlighted, while it
 * is pressed, darkens the fill; selected turns the white bar from across to upright.
 */
#include "platform/ui/TableViewCellEditingControl.h"

#include <QPainter>

TableViewCellEditingControl::TableViewCellEditingControl(QWidget *parent) : Control(parent)
{
    resize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Delete"));
}

QSize TableViewCellEditingControl::intrinsicContentSize() const
{
    return {side, side};
}

void TableViewCellEditingControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one point so the antialiased edge of the circle is not cut off at the widget's
    // border.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isHighlighted() ? QColor(190, 30, 25) : QColor(255, 59, 48));
    painter.drawEllipse(circle);
    painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = circle.center();
    // The bar spans 0.56 of the circle's width: with side 22 the circle is 20 wide, so half is 5.6
    // and the bar is 11.2 long.
    const qreal half = circle.width() * 0.28;
    // Turned upright while the row asks for the deletion to be confirmed.
    if (isSelected())
        painter.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
    else
        painter.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
}
