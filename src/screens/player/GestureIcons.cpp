/*
 * Finds a gesture's icon: a named image when one exists, otherwise a drawing on a 30-point square.
 * shapeOf turns the code into a finger count, a double-tap flag and a swipe direction. paint then
 * draws dots across that direction, a ring for a double tap and an arrow for a swipe. An empty
 * GestureMap icon name gives a null image.
 */
#include "screens/player/GestureIcons.h"

#include "player/overlay/GestureMap.h"

#include <QPainter>
#include <QPainterPath>

namespace GestureIcons {

namespace {
constexpr qreal kSide = 30;

struct Shape
{
    int fingers = 1;
    bool doubleTap = false;
    // A swipe's direction in points (0, 0 for a tap).
    QPointF direction;
};

Shape shapeOf(int gesture)
{
    switch (gesture) {
    case GestureMap::Tap:
        return {1, false, {}};
    case GestureMap::DoubleTap:
        return {1, true, {}};
    case GestureMap::TwoFingerTap:
        return {2, false, {}};
    case GestureMap::ThreeFingerTap:
        return {3, false, {}};
    default:
        break;
    }
    // Swipes: left, right, down, up for one, two and three fingers.
    const int index = gesture - GestureMap::SwipeLeft;
    static const QPointF directions[] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    // Codes from SwipeLeft on run in groups of four. For example, SwipeLeft + 5 gives index 5, so
    // 5 / 4 + 1 = 2 fingers and direction (1, 0): a two-finger right swipe.
    return {index / 4 + 1, false, directions[index % 4]};
}

void paint(QPainter &painter, const Shape &shape)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QPointF centre(kSide / 2, kSide / 2);
    const bool swipe = !shape.direction.isNull();
    // The fingers sit across the direction of travel, behind the middle for a swipe.
    const QPointF across = swipe ? QPointF(-shape.direction.y(), shape.direction.x()) : QPointF(1, 0);
    const QPointF base = swipe ? centre - shape.direction * 6 : centre;
    const qreal radius = shape.fingers == 1 ? 5 : 3.5;
    for (int i = 0; i < shape.fingers; ++i) {
        // Offsets are centred on the base and 8 points apart: three fingers sit at -8, 0 and 8,
        // and two at -4 and 4.
        const qreal offset = (i - (shape.fingers - 1) / 2.0) * 8;
        painter.drawEllipse(base + across * offset, radius, radius);
    }
    if (shape.doubleTap) {
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 10, 10);
    }
    if (swipe) {
        // For a rightward swipe the dots sit at x 9 on the line y 15, and the line runs from (16,
        // 15) to (27, 15). The head's point is at (29, 15) and its back corners at (22, 10) and
        // (22, 20).
        const QPointF tip = centre + shape.direction * 12;
        const QPointF tail = centre + shape.direction * 1;
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(tail, tip);
        QPainterPath head;
        head.moveTo(tip + shape.direction * 2);
        head.lineTo(tip - shape.direction * 5 + across * 5);
        head.lineTo(tip - shape.direction * 5 - across * 5);
        head.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(head);
    }
}
} // namespace

Image iconForGesture(int gesture)
{
    const QString name = GestureMap::iconForGesture(gesture);
    if (name.isEmpty())
        return {};
    const Image named = Image::named(name);
    if (!named.isNull())
        return named;
    const Shape shape = shapeOf(gesture);
    return Image::drawn(QSizeF(kSide, kSide), [shape](QPainter &painter) { paint(painter, shape); });
}

} // namespace GestureIcons
