#pragma once

#include "platform/ui/View.h"

// The grip on the right of a movable row while its table edits: three grey lines. The cell
// reports presses on it to the table, which drags the row.
class TableViewCellReorderControl : public View
{
    Q_OBJECT
public:
    static constexpr int width = 40;

    explicit TableViewCellReorderControl(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
