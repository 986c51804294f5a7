#pragma once

#include "platform/ui/View.h"

#include <memory>

class Label;
class Movie;
class QSImageProgress;

// The progress strip of a movie row: a message and a thin bar, shown while the movie reports
// progress (a copy or an import); hidden it takes no height. Main thread only.
class MovieCellProgressView : public View
{
    Q_OBJECT
public:
    explicit MovieCellProgressView(QWidget *parent = nullptr);

    void updateWithMovie(Movie *movie);
    QSImageProgress *progressView() const { return progressView_; }
    Label *label() const { return label_; }

    QSize intrinsicContentSize() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    QSImageProgress *progressView_;
    Label *label_;
};
