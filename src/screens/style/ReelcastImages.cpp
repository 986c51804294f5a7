/*
 * Draws the theme's pictures on demand from a static table that maps each name, without ".png", to
 * a Drawing: a size in points and a function that paints it. The Drawings come from small factory
 * helpers such as bars, plates, patterns and check boxes. named() prefers an image that
 * Image::named() finds under the name and falls back on drawn(). drawn() paints the table's entry
 * once per screen scale through Image::drawn() and keeps the result in a cache keyed by name and
 * scale. drawnNames() lists the table's keys with ".png" added, and resetForTesting() empties only
 * the cache, so the next drawn() paints again.
 */
#include "screens/style/ReelcastImages.h"

#include "platform/ui/UiDevice.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <functional>

namespace ReelcastImages {

namespace {

// One picture: its size in points, and the function that paints it. drawn() always passes the
// function the rectangle QRectF(0, 0, size).
struct Drawing
{
    QSizeF size;
    // Captures its colours and numbers by value, so the table can paint the picture again at
    // another scale long after the factory call.
    std::function<void(QPainter &, const QRectF &)> paint;
};

QColor blue()
{
    return UIColorReelcast2Styling::blueReelcast();
}

// The gradient runs from the rectangle's top edge to its bottom edge, so the colours change only
// downwards.
void verticalGradient(QPainter &painter, const QRectF &r, const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(r, gradient);
}

// A bar: a vertical gradient with a one-point line along the bottom edge.
Drawing bar(const QSizeF &size, const QColor &top, const QColor &bottom, const QColor &line)
{
    // QRectF's bottom() is top plus height, so the line covers the last point row; for a 44-point
    // bar that is y 43 to 44.
    return {size, [top, bottom, line](QPainter &painter, const QRectF &r) {
                verticalGradient(painter, r, top, bottom);
                painter.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), line);
            }};
}

// A dark row's ground: a lighter line along its top and a dark seam along its bottom, all of it
// raised by `lift` in each channel (the hue stays).
Drawing rowGround(int lift)
{
    // Adds lift to each channel of the three greys. With lift 10 the ground is (50, 51, 55), the
    // top line (72, 74, 79) and the seam (30, 30, 32).
    const auto raised = [lift](int red, int green, int blue) { return QColor(red + lift, green + lift, blue + lift); };
    return {QSizeF(1, 9), [ground = raised(40, 41, 45), top = raised(62, 64, 69), seam = raised(20, 20, 22)](
                              QPainter &painter, const QRectF &r) {
                painter.fillRect(r, ground);
                painter.fillRect(QRectF(0, 0, r.width(), 1), top);
                painter.fillRect(QRectF(0, r.bottom() - 1, r.width(), 1), seam);
            }};
}

// Woven threads on a dark ground, the same every time (fixed seed), tiling without seams.
Drawing weave(const QColor &ground, quint32 seed, int lightness)
{
    // Without antialiasing each one-point line fills whole pixels, with no soft edges to blend
    // across the tile's borders.
    return {QSizeF(64, 64), [ground, seed, lightness](QPainter &painter, const QRectF &r) {
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.fillRect(r, ground);
                // The generator is seeded inside the paint function, so each repaint, at any
                // scale, yields the same threads.
                QRandomGenerator random(seed);
                for (int y = 0; y < 64; ++y) {
                    // Shade lies in [-lightness, lightness]: for lightness 10, bounded(21) - 10
                    // gives -10..10. A positive shade is white at that alpha, a negative one black
                    // at -shade alpha, and zero is clear.
                    const int shade = random.bounded(2 * lightness + 1) - lightness;
                    QColor thread = shade >= 0 ? QColor(255, 255, 255, shade) : QColor(0, 0, 0, -shade);
                    // Each row and column spans the whole tile, so opposite edges match and the
                    // tile repeats without seams.
                    painter.fillRect(QRectF(0, y, 64, 1), thread);
                }
                // Every other column gets a black line with alpha 0..lightness, crossing the
                // horizontal threads.
                for (int x = 0; x < 64; x += 2) {
                    const int shade = random.bounded(lightness + 1);
                    painter.fillRect(QRectF(x, 0, 1, 64), QColor(0, 0, 0, shade));
                }
            }};
}

// Fine specks of light and shade on a ground colour.
Drawing noise(const QColor &ground, quint32 seed)
{
    return {QSizeF(64, 64), [ground, seed](QPainter &painter, const QRectF &r) {
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.fillRect(r, ground);
                QRandomGenerator random(seed);
                // 900 specks at random positions. Two can land on the same pixel, and their alphas
                // then stack.
                for (int i = 0; i < 900; ++i) {
                    const int x = random.bounded(64);
                    const int y = random.bounded(64);
                    const bool light = random.bounded(2) == 0;
                    // The light specks are fainter (alpha 14) than the dark ones (alpha 30).
                    painter.fillRect(QRectF(x, y, 1, 1), light ? QColor(255, 255, 255, 14) : QColor(0, 0, 0, 30));
                }
            }};
}

// A rounded plate with a border and a faint highlight along its top.
Drawing plate(const QSizeF &size, const QColor &top, const QColor &bottom, const QColor &border)
{
    return {size, [top, bottom, border](QPainter &painter, const QRectF &r) {
                // The half-point inset puts a one-point pen on whole pixels at scale 1 and keeps
                // the border inside r.
                const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
                QLinearGradient gradient(r.topLeft(), r.bottomLeft());
                gradient.setColorAt(0, top);
                gradient.setColorAt(1, bottom);
                painter.setPen(QPen(border, 1));
                painter.setBrush(gradient);
                painter.drawRoundedRect(inner, 6, 6);
                painter.setPen(QPen(QColor(255, 255, 255, 50), 1));
                // The highlight sits 1.5 points down and starts 6 points in from each side, so it
                // stays on the straight part of the top edge between the 6-point corners.
                painter.drawLine(QPointF(r.left() + 6, r.top() + 1.5), QPointF(r.right() - 6, r.top() + 1.5));
            }};
}

Drawing checkbox(bool ticked, const QSizeF &size = QSizeF(26, 27))
{
    return {size, [ticked](QPainter &painter, const QRectF &r) {
                // A 20-point box centred in r. The default 26×27 gives the box (3, 3.5, 20, 20);
                // the 40×40 variant gives (10, 10, 20, 20).
                const QRectF box = QRectF(r.center().x() - 10, r.center().y() - 10, 20, 20);
                painter.setPen(QPen(blue(), 2));
                painter.setBrush(ticked ? blue() : QColor(0, 0, 0, 90));
                painter.drawRoundedRect(box, 4, 4);
                // An unticked box keeps its dark translucent fill and gets no tick.
                if (!ticked)
                    return;
                // The tick runs down to a point near the bottom left, then up to the top right,
                // drawn as an open stroke without fill.
                QPainterPath tick;
                tick.moveTo(box.left() + 4.5, box.center().y() + 0.5);
                tick.lineTo(box.left() + 8.5, box.bottom() - 5);
                tick.lineTo(box.right() - 4, box.top() + 5);
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPath(tick);
            }};
}

// Shared by the sides and both ends of a group, so their borders join in one colour.
const QColor groupBorder(86, 89, 95);

// The sides of a grouped row, 25 points of cap on each side of a one-point middle.
Drawing groupSides()
{
    // 51 points wide: a one-point line at x 0 and one at x 50, with clear space between.
    return {QSizeF(51, 10), [](QPainter &painter, const QRectF &r) {
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.fillRect(QRectF(r.left(), r.top(), 1, r.height()), groupBorder);
                painter.fillRect(QRectF(r.right() - 1, r.top(), 1, r.height()), groupBorder);
            }};
}

// A rounded end of a group: the border curving round the top (or bottom) corners.
Drawing groupEnd(bool top)
{
    return {QSizeF(51, 7), [top](QPainter &painter, const QRectF &r) {
                const qreal radius = 6;
                // The box is 2 × 6 + 4 = 16 points high against r's 7, so only its rounded corners
                // and the start of its sides fall inside r. For the bottom end the box runs from y
                // -9.5 to 6.5.
                const QRectF box = top ? QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2 * radius + 4)
                                       : QRectF(r.left() + 0.5, r.bottom() - 0.5 - 2 * radius - 4, r.width() - 1,
                                                2 * radius + 4);
                // Keeps only the part of the box inside r, so the box's far edge is never drawn.
                painter.setClipRect(r);
                painter.setPen(QPen(groupBorder, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(box, radius, radius);
            }};
}

Drawing stripes()
{
    // All three lines lie on x + y = 8, 0 and 16, which are 8 apart. In a repeated 8-point tile,
    // each line continues into the neighbouring tile's lines.
    return {QSizeF(8, 8), [](QPainter &painter, const QRectF &r) {
                painter.fillRect(r, QColor(52, 53, 57));
                painter.setPen(QPen(QColor(70, 72, 77), 2));
                painter.drawLine(QPointF(-2, 10), QPointF(10, -2));
                painter.drawLine(QPointF(-2, 2), QPointF(2, -2));
                painter.drawLine(QPointF(6, 10), QPointF(10, 6));
            }};
}

// What the player shows where the picture was while the movie plays on a TV: a dark backdrop with
// a television playing, small enough in the middle to survive any aspect-fill crop.
Drawing externalBackup()
{
    // The set is 300×190 and raised 110 above the centre rather than 95, which leaves room for the
    // stand below it.
    return {QSizeF(1024, 768), [](QPainter &painter, const QRectF &r) {
                verticalGradient(painter, r, QColor(34, 36, 40), QColor(10, 10, 12));
                const QPointF centre = r.center();
                const QRectF set(centre.x() - 150, centre.y() - 110, 300, 190);
                painter.setPen(QPen(blue(), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(QColor(0, 0, 0, 120));
                painter.drawRoundedRect(set, 14, 14);
                // The stand's foot is 80 points wide, 36 below the set. The stem joins it from 4
                // points under the set.
                painter.drawLine(QPointF(centre.x() - 40, set.bottom() + 36), QPointF(centre.x() + 40, set.bottom() + 36));
                painter.drawLine(QPointF(centre.x(), set.bottom() + 4), QPointF(centre.x(), set.bottom() + 36));
                painter.setPen(Qt::NoPen);
                painter.setBrush(blue());
                const QPointF mid = set.center();
                // The play triangle, centred on the set's screen.
                painter.drawPolygon(QPolygonF{mid + QPointF(-26, -36), mid + QPointF(40, 0), mid + QPointF(-26, 36)});
            }};
}

// The add button's picture: a plus on a strip of film, its colours swapped while pressed.
Drawing addMovie(bool pressed)
{
    return {QSizeF(52, 34), [pressed](QPainter &painter, const QRectF &frame) {
                // The pressed state swaps the face and mark colours.
                const QColor face = pressed ? QColor(Qt::white) : blue();
                const QColor mark = pressed ? blue() : QColor(Qt::white);
                painter.setPen(Qt::NoPen);
                painter.setBrush(face);
                painter.drawRoundedRect(frame, 6, 6);
                // The film's perforations along the top and bottom edges.
                painter.setBrush(mark);
                // Holes every 8 points from x 5 while a 4-point hole still fits. On the 52-point
                // width that gives x 5, 13, 21, 29, 37 and 45: six holes along each edge.
                for (qreal x = 5; x + 4 < frame.width(); x += 8) {
                    painter.drawRect(QRectF(x, 2.5, 4, 3));
                    // The bottom row sits at height - 5.5, which is 28.5 on the 34-point frame.
                    painter.drawRect(QRectF(x, frame.height() - 5.5, 4, 3));
                }
                painter.setPen(QPen(mark, 3.5, Qt::SolidLine, Qt::RoundCap));
                const QPointF centre = frame.center();
                painter.drawLine(centre + QPointF(-8, 0), centre + QPointF(8, 0));
                painter.drawLine(centre + QPointF(0, -8), centre + QPointF(0, 8));
            }};
}

// The application's own icon (as app/reelcast.svg draws it): a play mark in a ring on a blue tile.
Drawing appIcon()
{
    return {QSizeF(57, 57), [](QPainter &painter, const QRectF &r) {
                // Draws in a 64-unit square scaled to r's width, so at 57 points each unit is
                // 57/64 ≈ 0.89 points.
                const qreal unit = r.width() / 64;
                painter.scale(unit, unit);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0x1f, 0x6f, 0xb2));
                painter.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
                painter.setPen(QPen(Qt::white, 4));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(QPointF(32, 32), 18, 18);
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::white);
                painter.drawPolygon(QPolygonF{QPointF(27, 22), QPointF(44, 32), QPointF(27, 42)});
            }};
}

// A movie row's copy progress: a dark groove, and the blue bar that fills it.
Drawing progressGroove()
{
    // A 9×9 rounded groove with a dark one-point border, inset half a point so the border lands on
    // pixels.
    return {QSizeF(9, 9), [](QPainter &painter, const QRectF &r) {
                painter.setPen(QPen(QColor(20, 21, 24), 1));
                painter.setBrush(QColor(48, 50, 55));
                painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            }};
}

Drawing progressBar()
{
    return {QSizeF(1, 9), [](QPainter &painter, const QRectF &r) {
                painter.setRenderHint(QPainter::Antialiasing, false);
                // Inset 2 points top and bottom, so on the 9-point height the bar is a 5-point
                // band from y 2 to 7, inside the groove's border.
                verticalGradient(painter, r.adjusted(0, 2, 0, -2), blue().lighter(115), blue().darker(110));
            }};
}

// An address book: a card with a person's head and shoulders, and the tabs along its right edge.
Drawing addressBook()
{
    // Ignores the rectangle and draws in fixed coordinates meant for its own 24×24 size.
    return {QSizeF(24, 24), [](QPainter &painter, const QRectF &) {
                painter.setPen(QPen(blue(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(QRectF(3, 2.5, 16, 19), 2, 2);
                painter.setPen(Qt::NoPen);
                painter.setBrush(blue());
                for (const qreal y : {5.0, 10.0, 15.0})
                    painter.drawRect(QRectF(19.5, y, 2.5, 3));
                painter.drawEllipse(QPointF(11, 9), 3, 3);
                QPainterPath shoulders;
                shoulders.moveTo(5.5, 18.5);
                // The curve arches from (5.5, 18.5) over to (16.5, 18.5). closeSubpath() adds the
                // straight bottom line, so the shoulders fill as a solid shape.
                shoulders.cubicTo(6, 13.5, 16, 13.5, 16.5, 18.5);
                shoulders.closeSubpath();
                painter.drawPath(shoulders);
            }};
}

// The set-up screen's rule under its heading: a grey line fading out towards both ends, over a
// dark line that sinks it into the background.
Drawing fadingLine()
{
    return {QSizeF(280, 2), [](QPainter &painter, const QRectF &r) {
                painter.setRenderHint(QPainter::Antialiasing, false);
                // Both rows use the same horizontal gradient, clear at the ends. It is built with
                // the row's colour and then filled one point high at y.
                const auto line = [&painter, &r](qreal y, const QColor &colour) {
                    QLinearGradient gradient(r.topLeft(), r.topRight());
                    QColor clear = colour;
                    clear.setAlpha(0);
                    gradient.setColorAt(0, clear);
                    // Full colour from 20% to 80% of the width: on 280 points, the first and last
                    // 56 points fade out.
                    gradient.setColorAt(0.2, colour);
                    gradient.setColorAt(0.8, colour);
                    gradient.setColorAt(1, clear);
                    painter.fillRect(QRectF(r.left(), y, r.width(), 1), gradient);
                };
                line(r.top(), UIColorReelcast2Styling::greyReelcast());
                // The second row, one point lower, is the dark line that sinks the grey one.
                line(r.top() + 1, QColor(0, 0, 0, 120));
            }};
}

const QHash<QString, Drawing> &drawings()
{
    // Built once, on the first call, and never changed afterwards. Its keys carry no ".png"; key()
    // strips it from callers' names.
    static const QHash<QString, Drawing> table = [] {
        // Shades of the theme blue that several entries share: one 12% lighter, one darker by the
        // factor 130.
        const QColor lightBlue = blue().lighter(112);
        const QColor darkBlue = blue().darker(130);
        QHash<QString, Drawing> t;
        t.insert(QStringLiteral("NavbarBackground7"), bar(QSizeF(21, 44), QColor(58, 61, 66), QColor(36, 38, 42), blue()));
        t.insert(QStringLiteral("ToolBackground"), bar(QSizeF(1, 44), QColor(46, 48, 52), QColor(29, 30, 33), QColor(0, 0, 0)));
        t.insert(QStringLiteral("linen_pattern"), weave(QColor(48, 49, 52), 1151, 10));
        t.insert(QStringLiteral("blue_noise"), noise(QColor(29, 62, 82), 2207));
        t.insert(QStringLiteral("blue_navbar7"), bar(QSizeF(41, 44), lightBlue, blue().darker(115), darkBlue));
        t.insert(QStringLiteral("blue_navbar6"), bar(QSizeF(41, 44), lightBlue.lighter(110), blue().darker(120), darkBlue));
        t.insert(QStringLiteral("blue_button2"), plate(QSizeF(61, 34), lightBlue, blue().darker(118), darkBlue));
        // The pressed plate uses darker blues and a darker border, so it reads as pushed in.
        t.insert(QStringLiteral("blue_button2_pressed"),
                 plate(QSizeF(61, 34), blue().darker(125), blue().darker(150), darkBlue.darker(120)));
        t.insert(QStringLiteral("GreyButton"), plate(QSizeF(61, 34), QColor(78, 80, 85), QColor(52, 54, 58), QColor(30, 31, 34)));
        t.insert(QStringLiteral("GreyButtonPressed"),
                 plate(QSizeF(61, 34), QColor(40, 41, 44), QColor(28, 29, 31), QColor(20, 20, 22)));
        t.insert(QStringLiteral("blue_checkbox"), checkbox(false));
        t.insert(QStringLiteral("blue_checkbox_selected"), checkbox(true));
        t.insert(QStringLiteral("darkBackground"), rowGround(0));
        // The watched share of a movie row: its ground, a shade lighter, so it never reads as a
        // selected row.
        t.insert(QStringLiteral("lightBackground"), rowGround(10));
        // Drawn inset 3.5 points vertically: the 41×30 picture holds a 23-point-high rounded field
        // with clear margins above and below.
        t.insert(QStringLiteral("searchBackground"), {QSizeF(41, 30), [](QPainter &painter, const QRectF &r) {
                                                          painter.setPen(QPen(QColor(78, 80, 86), 1));
                                                          painter.setBrush(QColor(24, 25, 28));
                                                          painter.drawRoundedRect(r.adjusted(0.5, 3.5, -0.5, -3.5), 8, 8);
                                                      }});
        t.insert(QStringLiteral("blue_header"), bar(QSizeF(320, 34), lightBlue, blue().darker(118), darkBlue));
        t.insert(QStringLiteral("greyHeader"), bar(QSizeF(4, 34), QColor(60, 62, 66), QColor(42, 43, 47), QColor(22, 22, 24)));
        t.insert(QStringLiteral("GROuter"), groupSides());
        t.insert(QStringLiteral("GRTop"), groupEnd(true));
        t.insert(QStringLiteral("GRBottom"), groupEnd(false));
        t.insert(QStringLiteral("GRMid"), {QSizeF(1, 44), [](QPainter &painter, const QRectF &r) {
                                               verticalGradient(painter, r, QColor(58, 60, 65), QColor(44, 46, 50));
                                           }});
        t.insert(QStringLiteral("GRMidPressed"), {QSizeF(1, 44), [lightBlue](QPainter &painter, const QRectF &r) {
                                                      verticalGradient(painter, r, lightBlue, blue().darker(125));
                                                  }});
        t.insert(QStringLiteral("GRMidPattern"), stripes());
        t.insert(QStringLiteral("externalBackup"), externalBackup());
        t.insert(QStringLiteral("add-movie"), addMovie(false));
        t.insert(QStringLiteral("add-movie-selected"), addMovie(true));
        t.insert(QStringLiteral("blueDot"), {QSizeF(8, 8), [](QPainter &painter, const QRectF &r) {
                                                 painter.setPen(Qt::NoPen);
                                                 painter.setBrush(QColor(84, 175, 216));
                                                 painter.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
                                             }});
        // AppIcon and icon-57 are the same drawing under two names.
        t.insert(QStringLiteral("AppIcon"), appIcon());
        t.insert(QStringLiteral("icon-57"), appIcon());
        t.insert(QStringLiteral("progressBack"), progressGroove());
        t.insert(QStringLiteral("progressBlue"), progressBar());
        // A faint white one-point line, inset 6 points at each end of its 37-point height.
        t.insert(QStringLiteral("actionSegmentSeparator"), {QSizeF(1, 37), [](QPainter &painter, const QRectF &r) {
                                                                painter.setRenderHint(QPainter::Antialiasing, false);
                                                                painter.fillRect(r.adjusted(0, 6, 0, -6), QColor(255, 255, 255, 60));
                                                            }});
        t.insert(QStringLiteral("setupLine"), fadingLine());
        // The set-up screen's e-mail panel.
        const QColor greyTop(78, 80, 85), greyBottom(52, 54, 58), greyBorder(30, 31, 34);
        t.insert(QStringLiteral("EmailCancel"), plate(QSizeF(94, 47), greyTop, greyBottom, greyBorder));
        t.insert(QStringLiteral("EmailCancelPressed"), plate(QSizeF(94, 47), lightBlue, blue().darker(118), darkBlue));
        t.insert(QStringLiteral("EmailSend"), plate(QSizeF(183, 47), greyTop, greyBottom, greyBorder));
        t.insert(QStringLiteral("EmailSendPressed"), plate(QSizeF(183, 47), lightBlue, blue().darker(118), darkBlue));
        // The same check box as blue_checkbox, on a 40-point square; the box stays 20 points, at
        // (10, 10).
        t.insert(QStringLiteral("emailCheckBack"), checkbox(false, QSizeF(40, 40)));
        // Drawn over the back when ticked.
        t.insert(QStringLiteral("emailCheckSelected"), checkbox(true, QSizeF(40, 40)));
        t.insert(QStringLiteral("ContactsBack"), plate(QSizeF(44, 36), greyTop, greyBottom, greyBorder));
        t.insert(QStringLiteral("Contacts"), addressBook());
        return t;
    }();
    return table;
}

QString key(const QString &name)
{
    // "blue_noise.png" and "blue_noise" both give "blue_noise". The match is case-sensitive, so
    // ".PNG" is not stripped.
    return name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name;
}

QHash<QString, Image> &cache()
{
    // Gains one entry for each name and scale first drawn. Only resetForTesting() empties it.
    static QHash<QString, Image> images;
    return images;
}

} // namespace

Image named(const QString &name)
{
    // An image found by that name wins, so an image file of the same name replaces the drawing.
    const Image own = Image::named(name);
    return own.isNull() ? drawn(name) : own;
}

Image drawn(const QString &name)
{
    // Looks the name up without ".png". A name the table lacks returns a null image before
    // anything is cached.
    const auto drawing = drawings().constFind(key(name));
    if (drawing == drawings().constEnd())
        return Image();
    // The key joins the picture and the current scale, e.g. "GRTop@2", so a scale change draws
    // anew instead of reusing pixels made for another density.
    const QString cacheKey = key(name) + QLatin1Char('@') + QString::number(UiDevice::screenScale());
    auto cached = cache().constFind(cacheKey);
    if (cached == cache().constEnd()) {
        const Drawing &d = *drawing;
        // d refers into the static table, which lives for the rest of the program, so the
        // reference stays valid.
        cached = cache().insert(cacheKey, Image::drawn(d.size, [&d](QPainter &painter) {
                                    d.paint(painter, QRectF(QPointF(0, 0), d.size));
                                }));
    }
    // The cache entry is shared by "x" and "x.png"; the image is returned under the name the
    // caller asked for.
    return cached->withName(name);
}

QStringList drawnNames()
{
    QStringList names;
    // ".png" is added so the listed names match the ones screens pass in. Sorting gives a fixed
    // order, since QHash iteration order is unspecified.
    for (auto it = drawings().constBegin(); it != drawings().constEnd(); ++it)
        names.append(it.key() + QStringLiteral(".png"));
    names.sort();
    return names;
}

void resetForTesting()
{
    // The table of drawings stays; only the painted images are forgotten.
    cache().clear();
}

} // namespace ReelcastImages
