#include "screens/VidPickerView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "screens/style/UIColorReelcast2Styling.h"

namespace {
constexpr int left = 5;
// Both lines shrink to fit their width (a narrow wheel's "Medium", "As original"), down to half.
constexpr double smallestScale = 0.5;
constexpr int designWidth = 190; // the lines are laid out for a view this wide, then follow its width
} // namespace

VidPickerView::VidPickerView(QWidget *parent)
    : View(parent)
    , main_(new Label(this))
    , detail_(new Label(this))
{
    resize(designWidth, 40);
    main_->setGeometry(left, 10, 180, 18);
    main_->setFont(Fonts::boldSystemFont(18));
    main_->setAdjustsFontSizeToFitWidth(true);
    main_->setMinimumScaleFactor(smallestScale);
    main_->setTextColor(Qt::white);
    detail_->setGeometry(left, 30, 180, 26);
    detail_->setFont(Fonts::systemFont(10));
    detail_->setNumberOfLines(2);
    detail_->setAdjustsFontSizeToFitWidth(true);
    detail_->setMinimumScaleFactor(smallestScale);
    detail_->setTextColor(UIColorReelcast2Styling::blueReelcast());
}

void VidPickerView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    // Flexible width: both lines keep their 10-point margin on the right.
    const int w = qMax(0, width() - (designWidth - 180));
    main_->resize(w, main_->height());
    detail_->resize(w, detail_->height());
}
