/*
 * Places a movie row's progress strip by hand: a caption on the left and an image bar to its
 * right, both set by layoutParts whenever a movie is applied or the view is resized.
 * updateWithMovie shows or hides the whole strip according to the movie's showsProgress.
 * intrinsicContentSize reports zero height while the strip is hidden, so the enclosing column
 * closes up around it.
 */
#include "screens/MovieCellProgressView.h"

#include "foundation/QSImageProgress.h"
#include "library/movies/Movie.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "screens/style/UIColorReelcast2Styling.h"

namespace {
constexpr int labelMinWidth = 75;
constexpr int barMinWidth = 100;
constexpr int barHeight = 5;
constexpr int gap = 5;
} // namespace

MovieCellProgressView::MovieCellProgressView(QWidget *parent)
    : View(parent)
    , progressView_(new QSImageProgress(this))
    , label_(new Label(this))
{
    progressView_->setBackgroundImage(Image::named(QStringLiteral("progressBack.png")).stretchable(QMargins(2, 2, 2, 2)));
    progressView_->setProgressImage(Image::named(QStringLiteral("progressBlue.png")).stretchable(QMargins(0, 2, 0, 2)));
    label_->setFont(Fonts::preferredFont(Fonts::TextStyle::Caption1));
    label_->setAdjustsFontSizeToFitWidth(true);
    label_->setMinimumScaleFactor(0.3);
    label_->setTextColor(UIColorReelcast2Styling::blueReelcast());
    // Starts hidden, so a new row takes no height until a movie reports progress.
    hide();
}

void MovieCellProgressView::updateWithMovie(Movie *movie)
{
    if (movie && movie->showsProgress()) {
        label_->setText(movie->progressMessage());
        const float progress = movie->progress();
        // A progress of -1 hides only the bar; the message still shows.
        progressView_->setVisible(progress != -1);
        if (progress != -1)
            progressView_->setProgress(progress);
        show();
    } else {
        hide();
        label_->setText(QString());
    }
    // updateGeometry makes the layout ask again for the intrinsic height, which changes with
    // visibility.
    updateGeometry();
    layoutParts();
}

QSize MovieCellProgressView::intrinsicContentSize() const
{
    // A width of -1 leaves the width to the layout; when hidden, the height is 0.
    if (isHidden())
        return {-1, 0};
    // At least 10 points high, more if the label's font needs it.
    return {-1, qMax(10, label_->intrinsicContentSize().height())};
}

void MovieCellProgressView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    layoutParts();
}

void MovieCellProgressView::layoutParts()
{
    // The message keeps what it needs (at least 75 points), the bar takes the rest (at least 100).
    const int wanted = qMax(labelMinWidth, label_->intrinsicContentSize().width());
    // For a 300-wide strip and a label wanting 120: min(120, 300-5-100=195) gives 120, and the bar
    // starts at 125 with width 175. For a width of 150 the cap is 45 and the floor lifts the label
    // to 75, leaving the bar 70, so the label's minimum wins over the bar's.
    const int labelWidth = qMax(labelMinWidth, qMin(wanted, width() - gap - barMinWidth));
    label_->setGeometry(0, 0, labelWidth, height());
    const int barX = labelWidth + gap;
    // The bar is 5 high and centred vertically; its width is clamped at 0 when the label fills the
    // strip.
    progressView_->setGeometry(barX, (height() - barHeight) / 2, qMax(0, width() - barX), barHeight);
}
