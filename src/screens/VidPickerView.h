#pragma once

#include "platform/ui/View.h"

class Label;

// One entry of the play-options pickers: a bold main line over a two-line detail. Main thread only.
class VidPickerView : public View
{
    Q_OBJECT
public:
    explicit VidPickerView(QWidget *parent = nullptr);

    Label *main() const { return main_; }
    Label *detail() const { return detail_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Label *main_;
    Label *detail_;
};
