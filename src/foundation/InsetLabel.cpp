/*
 * Adds margins to a Label. The intrinsic size grows by the insets and the text is drawn in the
 * rect shrunk by them. setEdgeInsets calls updateGeometry so layouts ask for the new size.
 */
#include "foundation/InsetLabel.h"

#include <QResizeEvent>

InsetLabel::InsetLabel(QWidget *parent)
    : Label(parent)
{
}

InsetLabel::InsetLabel(const QString &text, QWidget *parent)
    : Label(text, parent)
{
}

void InsetLabel::setEdgeInsets(const QMargins &insets)
{
    edgeInsets_ = insets;
    updateGeometry();
    update();
}

QSize InsetLabel::intrinsicContentSize() const
{
    const QSize plain = Label::intrinsicContentSize();
    // A negative base size counts as 0. With a base width of 100 and insets of 8 on each side, the
    // result is 116.
    return QSize(qMax(0, plain.width()) + edgeInsets_.left() + edgeInsets_.right(),
                 qMax(0, plain.height()) + edgeInsets_.top() + edgeInsets_.bottom());
}

void InsetLabel::drawTextInRect(QPainter &painter, const QRect &rect)
{
    Label::drawTextInRect(painter, rect.marginsRemoved(edgeInsets_));
}

void InsetLabel::resizeEvent(QResizeEvent *event)
{
    Label::resizeEvent(event);
    // The wrap width follows the widget's width on every resize.
    setPreferredMaxLayoutWidth(event->size().width());
}
