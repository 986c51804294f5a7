/*
 * Draws a table row's standard accessory in a fixed square. setType stores the kind, lets the
 * control take clicks only when it is a DetailDisclosureButton, hides it for None and repaints.
 * paintEvent draws a gray chevron, a checkmark in the tint colour, or a circled "i" that lightens
 * while highlighted, each inside the square inset by 2 px.
 */
#include "platform/ui/TableViewCellAccessory.h"

#include <QPainter>
#include <QPainterPath>

TableViewCellAccessory::TableViewCellAccessory(QWidget *parent) : Control(parent)
{
    resize(side, side);
    setFocusPolicy(Qt::NoFocus);
}

void TableViewCellAccessory::setType(TableViewCell::AccessoryType type)
{
    type_ = type;
    // Other types let clicks through to the cell beneath, so tapping a chevron or checkmark
    // reaches the row.
    setAttribute(Qt::WA_TransparentForMouseEvents, type != TableViewCell::AccessoryType::DetailDisclosureButton);
    setVisible(type != TableViewCell::AccessoryType::None);
    update();
}

QSize TableViewCellAccessory::intrinsicContentSize() const
{
    return {side, side};
}

void TableViewCellAccessory::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Each path is laid out as offsets from the inset box's centre.
    const QPointF c = box.center();
    switch (type_) {
    case TableViewCell::AccessoryType::None:
        return;
    case TableViewCell::AccessoryType::DisclosureIndicator: {
        QPen pen(QColor(199, 199, 204), 2.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter.setPen(pen);
        QPainterPath path;
        path.moveTo(c.x() - 2, c.y() - 6);
        path.lineTo(c.x() + 4, c.y());
        path.lineTo(c.x() - 2, c.y() + 6);
        painter.drawPath(path);
        return;
    }
    case TableViewCell::AccessoryType::Checkmark: {
        QPen pen(tintColor(), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        QPainterPath path;
        path.moveTo(c.x() - 6, c.y());
        path.lineTo(c.x() - 2, c.y() + 5);
        path.lineTo(c.x() + 6, c.y() - 6);
        painter.drawPath(path);
        return;
    }
    case TableViewCell::AccessoryType::DetailDisclosureButton: {
        QColor colour = tintColor();
        // Lightened while pressed, the only type with a pressed look.
        if (isHighlighted())
            colour = colour.lighter(150);
        painter.setPen(QPen(colour, 1.5));
        painter.drawEllipse(box);
        QFont font = painter.font();
        // The glyph is 70% of the box height, in pixels.
        font.setPixelSize(int(box.height() * 0.7));
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("i"));
        return;
    }
    }
}
