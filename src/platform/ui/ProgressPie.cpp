/*
 * A fixed 37-point indicator: a white outline ring with a faint fill, and inside it a solid pie
 * whose sweep is the progress, clamped to 0..1. Mouse events pass through it, and each
 * setProgress() repaints it.
 */
#include "platform/ui/ProgressPie.h"

#include <QPainter>

ProgressPie::ProgressPie(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(37, 37);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressPie::setProgress(double progress)
{
    progress_ = qBound(0.0, progress, 1.0);
    update();
}

void ProgressPie::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(255, 255, 255, 25));
    painter.drawEllipse(ring);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Inset three points further, which leaves a gap between the ring and the pie; the negative
    // span sweeps clockwise, so 0.25 gives -1440, from twelve o'clock to three.
    const QRectF pie = ring.adjusted(3, 3, -3, -3);
    // Qt's angles run anticlockwise from three o'clock in sixteenths of a degree.
    painter.drawPie(pie, 90 * 16, -int(progress_ * 360 * 16));
}
