#pragma once

#include "platform/ui/View.h"

class Label;

// The two-line title of the movie list's bar: a headline over a caption half its height, both
// centred and shrinking to fit. No width of its own, 100 points high. Main thread only.
class ConstraintTitleView : public View
{
    Q_OBJECT
public:
    explicit ConstraintTitleView(QWidget *parent = nullptr);

    Label *titleView() const { return titleView_; }
    Label *subtitleView() const { return subtitleView_; }

    QSize intrinsicContentSize() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Label *titleView_;
    Label *subtitleView_;
};
