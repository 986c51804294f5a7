#include "foundation/QSImageProgress.h"

#include <QEvent>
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
    progressImage_ = image;
}

void QSImageProgress::setProgress(double progress)
{
    progress_ = progress;
    updateProgressView();
}

void QSImageProgress::updateProgressView()
{
    const QRect bounds = rect();
    progressImageView_->setGeometry(bounds.x(), bounds.y(), qMax(0, int(std::lround(bounds.width() * progress_))),
                                    bounds.height());
}

bool QSImageProgress::event(QEvent *event)
{
    // Qt tells a widget only once it has moved to a parent.
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        progressImageView_->setImage(progressImage_);
        updateProgressView();
    }
    return ImageView::event(event);
}

void QSImageProgress::resizeEvent(QResizeEvent *event)
{
    ImageView::resizeEvent(event);
    updateProgressView();
}
