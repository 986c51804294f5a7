#pragma once

#include "platform/ui/Control.h"

// The round red button in a deletable row's editing gutter; a tap asks for the row's deletion,
// which the row then offers to confirm. Selected, its bar stands upright.
class TableViewCellEditingControl : public Control
{
    Q_OBJECT
public:
    static constexpr int side = 22;

    explicit TableViewCellEditingControl(QWidget *parent = nullptr);

    QSize intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
