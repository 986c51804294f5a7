#pragma once

#include "foundation/CT_CellController.h"

#include <functional>
#include <memory>

class CheckBox;

// A row with its own check box, shown in the editing gutter while the table edits, for choosing
// several rows. The row keeps the box (one per row, moved to whichever cell shows the row) and its
// checked state, so a reused cell always shows the state of the row it now shows. While the table
// edits, selecting the row flips the box; a tap on the box itself does the same.
class CT_CheckboxCellController : public CT_CellController
{
public:
    using CheckboxBlock = std::function<void(bool selected)>;

    CT_CheckboxCellController();
    ~CT_CheckboxCellController() override;

    static std::shared_ptr<CT_CheckboxCellController> create();

    bool showCheckbox() const { return showCheckbox_; }
    void setShowCheckbox(bool show) { showCheckbox_ = show; }
    // The row's box, made by makeCheckbox() on first use.
    std::shared_ptr<CheckBox> checkbox();
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    // Kept and copied.
    bool whenEditingSelectionTogglesCheckbox() const { return whenEditingSelectionTogglesCheckbox_; }
    void setWhenEditingSelectionTogglesCheckbox(bool toggles) { whenEditingSelectionTogglesCheckbox_ = toggles; }
    // Runs with the new state whenever the user flips the box.
    CheckboxBlock checkboxBlock() const { return checkboxBlock_; }
    void setCheckboxBlock(CheckboxBlock block) { checkboxBlock_ = std::move(block); }

    // A 20 x 20 CheckBox; subclasses make their own kind.
    virtual std::shared_ptr<CheckBox> makeCheckbox();
    TableViewCell *makeNewCellWithIdentifier(const QString &identifier) override;
    // Always: the row takes part in editing whatever its editing style.
    bool canEdit() const override;
    // Gives the cell the row's box showing the row's state, and routes the box's taps to the row.
    void configureCell(TableViewCell *cell);
    TableViewCell *cell() override;
    void prepareToReuseCell(TableViewCell *cell) override;
    // The box was flipped: takes its state and runs the checkbox closure (rows with more states
    // than two adjust the box first).
    virtual void checkboxTapped();
    void toggleCheckbox();
    void didSelect() override;

protected:
    std::shared_ptr<CT_CellController> makeInstance() const override;
    void copyPropertiesTo(CT_CellController &copy) const override;

private:
    bool showCheckbox_ = true;
    std::shared_ptr<CheckBox> checkbox_;
    bool selected_ = false;
    bool whenEditingSelectionTogglesCheckbox_ = false;
    CheckboxBlock checkboxBlock_;
};
