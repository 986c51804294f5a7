#pragma once

#include "platform/ui/View.h"

class DotView;
class ImageView;
class Label;
class MovieCellProgressView;
class QBoxLayout;

// What a movie row shows inside its cell: the image on the left, then the title (with its
// unwatched dot), the progress strip while it shows, and the detail text, stacked. Main thread only.
class MovieCellContents : public View
{
    Q_OBJECT
public:
    explicit MovieCellContents(QWidget *parent = nullptr);

    ImageView *imageView() const { return imageView_; }
    DotView *textLabel() const { return textLabel_; }
    MovieCellProgressView *progressView() const { return progressView_; }
    Label *detail2Label() const { return detail2Label_; }

    // The vertical arrangement follows whether the progress strip shows.
    void updateConstraints();

private:
    ImageView *imageView_;
    DotView *textLabel_;
    MovieCellProgressView *progressView_;
    Label *detail2Label_;
    QBoxLayout *column_;
};
