/*
 * Keeps an 8-point blue dot image at the label's left edge, hidden at first. setShowBlueDot shows
 * or hides it and indents the text by DotInset, and every resize centres the dot vertically again.
 */
#include "screens/DotView.h"

#include "platform/ui/ImageView.h"
#include "screens/style/ReelcastImages.h"

namespace {
constexpr int dotSide = 8;
} // namespace

DotView::DotView(QWidget *parent)
    : InsetLabel(parent)
    , dotView_(new ImageView(ReelcastImages::named(QStringLiteral("blueDot.png")), this))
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
    // The text is inset 12 points only while the dot shows, which leaves 4 points between the
    // 8-point dot and the text.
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
