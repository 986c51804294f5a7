/*
 * Shows a progress bar as the widget's own background image with a child image view, scaled to
 * fill, laid over it from the left edge. setProgress() and resizeEvent() both recompute the
 * child's frame from the current width.
 */
#include "foundation/QSImageProgress.h"

#include <cmath>

QSImageProgress::QSImageProgress(QWidget *parent)
    : ImageView(parent)
    , progressImageView_(new ImageView(this))
{
    setContentMode(ContentMode::ScaleToFill);
    progressImageView_->setContentMode(ContentMode::ScaleToFill);
    progressImageView_->setGeometry(rect());
}

void QSImageProgress::setBackgroundImage(const Image &image)
{
    setImage(image);
}

void QSImageProgress::setProgressImage(const Image &image)
{
    // Not only when the bar moves to a parent: Qt tells that to no bar made inside its parent.
    progressImage_ = image;
    progressImageView_->setImage(image);
}

void QSImageProgress::setProgress(double progress)
{
    progress_ = progress;
    updateProgressView();
}

void QSImageProgress::updateProgressView()
{
    const QRect bounds = rect();
    // A 200-pixel-wide bar at 0.333 gives a 67-pixel child; a negative progress floors the width
    // at 0.
    progressImageView_->setGeometry(bounds.x(), bounds.y(), qMax(0, int(std::lround(bounds.width() * progress_))),
                                    bounds.height());
}

void QSImageProgress::resizeEvent(QResizeEvent *event)
{
    ImageView::resizeEvent(event);
    updateProgressView();
}
