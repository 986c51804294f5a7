/*
 * Draws a twelve-spoke activity indicator and turns it with a repeating Scheduler task. Start,
 * stop, show and hide can each change whether it should turn, and each one ends in
 * updateTicking(). updateTicking() keeps the task running only while the spinner is animating and
 * visible and animations are enabled, and cancels it otherwise. Each tick advances step_ and
 * repaints. paintEvent() fades every spoke by how far it lies behind step_.
 */
#include "platform/ui/Spinner.h"

#include "platform/ui/Animations.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr int spokes = 12;
// Integer division gives 83 ms per step, so one full turn takes about a second.
constexpr qint64 stepMs = 1000 / spokes;
} // namespace

Spinner::Spinner(Style style, QWidget *parent)
    : View(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyle(style);
    resize(intrinsicContentSize());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Starts hidden; startAnimating() shows it once it has a parent.
    QWidget::setVisible(false);
}

Spinner::~Spinner()
{
    // Cancels the repeating tick, whose callback captures this.
    Scheduler::current().cancel(tick_);
}

void Spinner::setStyle(Style style)
{
    style_ = style;
    colour_ = style == Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white);
    updateGeometry();
    update();
}

void Spinner::setColor(const QColor &colour)
{
    colour_ = colour;
    update();
}

void Spinner::startAnimating()
{
    if (animating_)
        return;
    animating_ = true;
    showInParent();
    updateTicking();
}

void Spinner::stopAnimating()
{
    if (!animating_)
        return;
    animating_ = false;
    // hide() leads to hideEvent(), which already calls updateTicking(). The explicit call covers a
    // spinner that stays visible when stopped.
    if (hidesWhenStopped_)
        hide();
    updateTicking();
}

void Spinner::setHidesWhenStopped(bool hides)
{
    hidesWhenStopped_ = hides;
    // While animating the spinner stays shown whatever the setting; the setting takes effect at
    // the next stop.
    if (animating_)
        return;
    if (hides)
        hide();
    else
        showInParent();
}

void Spinner::showInParent()
{
    // Shown without a parent, a widget is a window of its own, which takes the activation from the
    // application's window. Whoever places it in a view later shows it there, as with any widget
    // given a new parent.
    if (parentWidget())
        show();
}

QSize Spinner::intrinsicContentSize() const
{
    return style_ == Style::WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void Spinner::updateTicking()
{
    // isVisible() is false while any ancestor is hidden, so a spinner inside a hidden view does
    // not tick.
    const bool shouldTick = animating_ && isVisible() && Animations::enabled();
    if (shouldTick && !tick_) {
        tick_ = Scheduler::current().scheduleRepeating(
            stepMs,
            [this] {
                step_ = (step_ + 1) % spokes;
                update();
            },
            this);
    } else if (!shouldTick && tick_) {
        Scheduler::current().cancel(tick_);
        tick_ = 0;
    }
}

void Spinner::showEvent(QShowEvent *event)
{
    View::showEvent(event);
    updateTicking();
}

void Spinner::hideEvent(QHideEvent *event)
{
    View::hideEvent(event);
    updateTicking();
}

void Spinner::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    const qreal thickness = qMax<qreal>(1.5, side / 12);
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < spokes; ++i) {
        // The brightest spoke is the current step; the ones behind it fade.
        const int age = (step_ - i + spokes) % spokes;
        QColor c = colour_;
        c.setAlphaF(float(colour_.alphaF() * (1.0 - 0.75 * age / double(spokes - 1))));
        painter.save();
        painter.rotate(i * 360.0 / spokes);
        painter.setPen(QPen(c, thickness, Qt::SolidLine, Qt::RoundCap));
        // Each spoke runs from 45% of the radius outward and stops half a thickness short of the
        // edge, so the round cap stays inside the widget.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + thickness / 2));
        painter.restore();
    }
}
