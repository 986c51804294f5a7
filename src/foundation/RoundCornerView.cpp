/*
 * Clips a widget to a rectangle whose chosen corners are rounded and strokes that outline. Each
 * setter stores its value and schedules a repaint; radius and corner changes also rebuild the mask
 * at once. Every resize and every paint rebuild the mask again, so bezier_ matches the current
 * size before the border is drawn.
 */
#include "foundation/RoundCornerView.h"

#include <QPainter>
#include <QRegion>

RoundCornerView::RoundCornerView(QWidget *parent)
    : View(parent)
{
    setup();
}

void RoundCornerView::setup()
{
    // These repeat the member initialisers, so calling setup later resets a customised view.
    radius_ = 5;
    corners_ = TopLeft | TopRight;
    borderWidth_ = 1;
    update();
}

void RoundCornerView::setRadius(double radius)
{
    radius_ = radius;
    updateRoundedCorners();
    update();
}

void RoundCornerView::setCorners(unsigned corners)
{
    corners_ = corners;
    updateRoundedCorners();
    update();
}

void RoundCornerView::setBorderWidth(double width)
{
    borderWidth_ = width;
    update();
}

QPainterPath RoundCornerView::roundedPath(const QRectF &r) const
{
    // The radius is capped at half the shorter side so opposite arcs cannot overlap: radius 5 on a
    // 6 × 20 rectangle gives 3.
    const double rad = qMin(radius_, qMin(r.width(), r.height()) / 2);
    // A corner whose bit is clear gets radius 0, which keeps it square and skips its arc below.
    auto corner = [this, rad](unsigned bit) { return (corners_ & bit) ? rad : 0.0; };
    QPainterPath path;
    const double tl = corner(TopLeft), tr = corner(TopRight), bl = corner(BottomLeft), br = corner(BottomRight);
    // The path runs clockwise from the end of the top-left curve; each arcTo sweeps −90° through
    // one corner and ends where the next straight edge begins.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void RoundCornerView::maskView(QWidget *view)
{
    if (!view)
        return;
    bezier_ = roundedPath(QRectF(view->rect()));
    // The mask is the path flattened to a polygon of integer points.
    view->setMask(QRegion(bezier_.toFillPolygon().toPolygon()));
}

void RoundCornerView::updateRoundedCorners()
{
    maskView(this);
}

void RoundCornerView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    updateRoundedCorners();
}

void RoundCornerView::paintEvent(QPaintEvent *event)
{
    // Rebuilding here keeps bezier_ in step with the current rect even when no resize event came.
    updateRoundedCorners();
    View::paintEvent(event);
    // A width of 0 skips the outline; the clipped view still paints.
    if (borderWidth_ == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), borderWidth_));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(bezier_);
}
