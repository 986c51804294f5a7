#pragma once

#include "platform/ui/ImageView.h"

// A progress bar of two images: the background (the bar's own image) and the progress image,
// drawn from the left edge over the progress's share of the width.
class QSImageProgress : public ImageView
{
    Q_OBJECT
public:
    explicit QSImageProgress(QWidget *parent = nullptr);

    void setBackgroundImage(const Image &image);
    Image progressImage() const { return progressImage_; }
    // Shown by the progress view at once, however and whenever the bar was put in a parent.
    void setProgressImage(const Image &image);
    // 0 to 1 by convention; not clamped.
    double progress() const { return progress_; }
    void setProgress(double progress);
    void updateProgressView();
    ImageView *progressImageView() const { return progressImageView_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Image progressImage_;
    double progress_ = 0;
    ImageView *progressImageView_;
};
