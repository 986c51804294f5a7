#include "screens/MovieCellContents.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/DotView.h"
#include "screens/MovieCellProgressView.h"

#include <QBoxLayout>

namespace {
constexpr int imageSide = 30;
constexpr int margin = 5;
constexpr int titleToDetail = 2;
} // namespace

MovieCellContents::MovieCellContents(QWidget *parent)
    : View(parent)
    , imageView_(new ImageView(this))
    , textLabel_(new DotView(this))
    , progressView_(new MovieCellProgressView(this))
    , detail2Label_(new Label(this))
    , column_(new QVBoxLayout)
{
    imageView_->setContentMode(ImageView::ContentMode::Center);
    imageView_->setFixedSize(imageSide, imageSide);
    textLabel_->setFont(Fonts::bold(Fonts::preferredFont(Fonts::TextStyle::Subheadline)));
    textLabel_->setAdjustsFontSizeToFitWidth(true);
    textLabel_->setMinimumScaleFactor(0.3);
    detail2Label_->setFont(Fonts::preferredFont(Fonts::TextStyle::Caption1));
    detail2Label_->setAdjustsFontSizeToFitWidth(true);
    detail2Label_->setMinimumScaleFactor(0.3);
    detail2Label_->setNumberOfLines(2);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(margin, 0, 0, 0);
    row->setSpacing(margin);
    row->addWidget(imageView_, 0, Qt::AlignVCenter);
    column_->setContentsMargins(0, margin, 0, margin);
    // The title takes the height the others leave, its text centred in it: alone (no detail, no
    // strip) it sits in the middle of the row.
    column_->addWidget(textLabel_, 1);
    column_->addWidget(progressView_);
    column_->addWidget(detail2Label_);
    row->addLayout(column_, 1);
    updateConstraints();
}

void MovieCellContents::updateConstraints()
{
    // Title and detail 2 points apart; with the strip, the three sit flush.
    column_->setSpacing(progressView_->isHidden() ? titleToDetail : 0);
    column_->invalidate();
}
