#include "screens/ConstraintTitleView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "screens/style/UIColorReelcast2Styling.h"

namespace {
constexpr int margin = 2;
constexpr int overlap = 4; // the subtitle tucks 4 points under the title
} // namespace

ConstraintTitleView::ConstraintTitleView(QWidget *parent)
    : View(parent)
    , titleView_(new Label(this))
    , subtitleView_(new Label(this))
{
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    titleView_->setFont(Fonts::preferredFont(Fonts::TextStyle::Headline));
    titleView_->setTextColor(UIColorReelcast2Styling::blueReelcast());
    subtitleView_->setFont(Fonts::preferredFont(Fonts::TextStyle::Caption2));
    subtitleView_->setTextColor(UIColorReelcast2Styling::greyReelcast());
    for (Label *label : {titleView_, subtitleView_}) {
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.6);
        label->setTextAlignment(Qt::AlignHCenter);
    }
}

QSize ConstraintTitleView::intrinsicContentSize() const
{
    return {-1, 100};
}

void ConstraintTitleView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    // Title on top, the subtitle half its height below it (tucked up by 4), 2 points above the
    // bottom: title + title/2 - 4 + 2 = height.
    const int titleHeight = qMax(0, (height() + overlap - margin) * 2 / 3);
    const int subtitleHeight = titleHeight / 2;
    titleView_->setGeometry(0, 0, width(), titleHeight);
    subtitleView_->setGeometry(0, titleHeight - overlap, width(), subtitleHeight);
}
