#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TableViewCell.h"

// The standard accessories a cell draws on its right: the grey chevron, the checkmark and the
// detail button (the only one that takes taps; the others let them through to the cell).
class TableViewCellAccessory : public Control
{
    Q_OBJECT
public:
    static constexpr int side = 24;

    explicit TableViewCellAccessory(QWidget *parent = nullptr);

    TableViewCell::AccessoryType type() const { return type_; }
    void setType(TableViewCell::AccessoryType type);

    QSize intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TableViewCell::AccessoryType type_ = TableViewCell::AccessoryType::None;
};
