/*
 * Draws the three-line grip of a movable row and lets every mouse event pass through it to the
 * cell below.
 */
#include "platform/ui/TableViewCellReorderControl.h"

#include <QPainter>

TableViewCellReorderControl::TableViewCellReorderControl(QWidget *parent) : View(parent)
{
    // Presses fall through to the cell, which reports them to the table for dragging.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TableViewCellReorderControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(160, 160, 165), 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(rect()).center();
    for (int i = -1; i <= 1; ++i)
        painter.drawLine(QPointF(c.x() - 8, c.y() + i * 5), QPointF(c.x() + 8, c.y() + i * 5));
}
