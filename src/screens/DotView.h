#pragma once

#include "foundation/InsetLabel.h"

class ImageView;

// The title of a movie row: a label that can show a blue dot at its left edge (the movie has not
// been watched), with the text moved right to make room. Main thread only.
class DotView : public InsetLabel
{
    Q_OBJECT
public:
    static constexpr int DotInset = 12;

    explicit DotView(QWidget *parent = nullptr);

    bool showsBlueDot() const;
    void setShowBlueDot(bool show);
    ImageView *dotView() const { return dotView_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeDot();

    ImageView *dotView_;
};
