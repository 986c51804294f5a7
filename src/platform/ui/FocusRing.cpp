/*
 * A child widget covering its parent draws the focus mark: place() matches the parent's rect and
 * raises the widget, and paintEvent strokes a light ring with a dark one inside it.
 */
#include "platform/ui/FocusRing.h"

#include "platform/ui/View.h"

#include <QPainter>

FocusRing::FocusRing(QWidget *widget, bool wash)
    : QWidget(widget)
    , wash_(wash)
{
    // Clicks pass through to the control beneath, and the ring never takes the focus itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::place()
{
    if (QWidget *control = parentWidget())
        setGeometry(control->rect());
    raise();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded as the control is, at least a little.
    const auto *view = qobject_cast<const View *>(parentWidget());
    const qreal radius = qMax<qreal>(4, view ? view->cornerRadius() : 0);
    const QRectF bounds(rect());
    if (wash_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 36));
        painter.drawRoundedRect(bounds, radius, radius);
        painter.setBrush(Qt::NoBrush);
    }
    const qreal lightInset = lightWidth / 2;
    painter.setPen(QPen(Qt::white, lightWidth));
    painter.drawRoundedRect(bounds.adjusted(lightInset, lightInset, -lightInset, -lightInset), radius, radius);
    // The dark line starts where the light one ends, so its centre sits 3 + 0.5 = 3.5 in, and its
    // radius shrinks by 3 to stay concentric.
    const qreal darkInset = lightWidth + darkWidth / 2;
    painter.setPen(QPen(QColor(20, 20, 20), darkWidth));
    painter.drawRoundedRect(bounds.adjusted(darkInset, darkInset, -darkInset, -darkInset), qMax<qreal>(0, radius - lightWidth),
                            qMax<qreal>(0, radius - lightWidth));
}
