#include "screens/DotView.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <QPainter>

namespace {
constexpr int dotSide = 8;

Image blueDot()
{
    const Image named = Image::named(QStringLiteral("blueDot.png"));
    if (!named.isNull())
        return named;
    // No icon of the theme means "not watched yet": a dot of our own.
    return Image::drawn(QSizeF(dotSide, dotSide), [](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(84, 175, 216));
        painter.drawEllipse(QRectF(0.5, 0.5, dotSide - 1, dotSide - 1));
    });
}
} // namespace

DotView::DotView(QWidget *parent)
    : InsetLabel(parent)
    , dotView_(new ImageView(blueDot(), this))
{
    dotView_->hide();
    placeDot();
}

bool DotView::showsBlueDot() const
{
    return !dotView_->isHidden();
}

void DotView::setShowBlueDot(bool show)
{
    dotView_->setVisible(show);
    setEdgeInsets(show ? QMargins(DotInset, 0, 0, 0) : QMargins());
}

void DotView::resizeEvent(QResizeEvent *event)
{
    InsetLabel::resizeEvent(event);
    placeDot();
}

void DotView::placeDot()
{
    // Pinned to the left edge, centred vertically.
    dotView_->setGeometry(0, (height() - dotSide) / 2, dotSide, dotSide);
}
