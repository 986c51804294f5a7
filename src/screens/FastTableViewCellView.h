#pragma once

#include "platform/ui/View.h"

class FastTableViewCell;

// The content view of a FastTableViewCell: its painting is the cell's own drawing of its rectangle.
// Not opaque. Main thread only.
class FastTableViewCellView final : public View
{
    Q_OBJECT
public:
    FastTableViewCellView(FastTableViewCell *cell, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FastTableViewCell *cell_;
};
