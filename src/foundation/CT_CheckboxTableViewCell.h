#pragma once

#include "foundation/CT_TableViewCell.h"

#include <memory>

class CheckBox;

// The cell of a check box row: the row's box sits in the editing gutter while the table edits.
// The box belongs to the row and moves to whichever cell shows the row.
class CT_CheckboxTableViewCell : public CT_TableViewCell
{
    Q_OBJECT
public:
    // How far left of the content's left edge the box begins.
    static constexpr int CheckboxOffset = 25;

    CT_CheckboxTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    ~CT_CheckboxTableViewCell() override;

    std::shared_ptr<CheckBox> checkbox() const { return checkbox_; }
    // Takes the box; the one it replaces leaves this cell (unless another cell shows it by now).
    // While editing, the new box is placed at once.
    void setCheckbox(std::shared_ptr<CheckBox> box);
    // Puts the box in the content view, centred vertically, CheckboxOffset left of the content.
    void positionCheckbox();

    void setEditing(bool editing, bool animated) override;
    void layoutSubviews() override;

private:
    void placeCheckbox();

    std::shared_ptr<CheckBox> checkbox_;
};
