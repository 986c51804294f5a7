/*
 * Keeps the on state apart from a thumb position from 0 to 1. paintEvent() uses that position both
 * to place the thumb and to blend the track from grey to the tint. setOn() moves the thumb, either
 * at once or through an animation, and emits toggled. A tap, through touchEndedInside(), also
 * sends value-changed.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/Animations.h"

#include <QPainter>

Switch::Switch(QWidget *parent)
    : Control(parent)
{
    resize(intrinsicContentSize());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Switch::setOn(bool on, bool animated)
{
    // Setting the same state moves nothing and emits no toggled signal.
    if (on == on_)
        return;
    on_ = on;
    moveThumb(animated);
    emit toggled(on_);
}

void Switch::setOnTintColor(const QColor &colour)
{
    onTint_ = colour;
    update();
}

QSize Switch::intrinsicContentSize() const
{
    return QSize(51, 31);
}

void Switch::touchEndedInside()
{
    setOn(!on_, true);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Switch::moveThumb(bool animated)
{
    // A running animation is cancelled first, so two animations never drive thumb_ at once. The
    // new one starts from wherever the thumb is now, even halfway.
    Animations::cancel(animation_);
    animation_ = 0;
    const qreal target = on_ ? 1.0 : 0.0;
    if (!animated) {
        thumb_ = target;
        update();
        return;
    }
    animation_ = Animations::animate(this, thumb_, target, 0.2, [this](const QVariant &value) {
        thumb_ = value.toReal();
        update();
    });
}

void Switch::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    const QColor off(229, 229, 234);
    // Each channel moves linearly with thumb_; for example, thumb_ 0.5 gives the colour halfway
    // between the off grey and the tint.
    QColor fill = QColor::fromRgbF(float(off.redF() + (onTint_.redF() - off.redF()) * thumb_),
                                   float(off.greenF() + (onTint_.greenF() - off.greenF()) * thumb_),
                                   float(off.blueF() + (onTint_.blueF() - off.blueF()) * thumb_));
    if (!isEnabled())
        fill.setAlphaF(0.5f);
    painter.setPen(QPen(QColor(0, 0, 0, 30), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    const qreal d = track.height() - 4;
    // The thumb's diameter is the track height less 4, inset 2 from the track. At 51 x 31 the
    // track is 50 x 30 and d is 26, so x runs from 2.5 (off) to 22.5 (on).
    const qreal x = track.left() + 2 + (track.width() - 4 - d) * thumb_;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(isHighlighted() ? QColor(245, 245, 245) : QColor(Qt::white));
    painter.drawEllipse(QRectF(x, track.top() + 2, d, d));
}
