#pragma once

#include "platform/ui/Button.h"

#include <memory>

// A check box: an image button whose checked state is its selected state, flipped by each tap
// before any other tap action runs. Its looks are the images "glossy.png" (background) and
// "glossyChecked.png" (the tick, shown while selected).
class CheckBox : public Button
{
    Q_OBJECT
public:
    explicit CheckBox(QWidget *parent = nullptr);

    static std::shared_ptr<CheckBox> checkBoxWithFrame(const QRect &frame);

    // Flips the checked state.
    void checkboxPressed();

    // Whether the box stays hidden when placed in a cell (a row that shows no box).
    bool isBoxHidden() const { return boxHidden_; }
    void setBoxHidden(bool hidden);

    // The background image's size; none without one.
    QSize intrinsicContentSize() const override;

private:
    void setup();

    bool boxHidden_ = false;
};
