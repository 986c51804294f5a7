/*
 * Makes tag rows whose checkbox shows a three-way tag state. The state is carried across row
 * copies and cell reuse, and a tap turns it into a plain on or off state.
 */
#include "screens/TagCellController.h"

#include "foundation/CheckBox.h"
#include "screens/style/CheckBoxReelcastStyling.h"

std::shared_ptr<TagCellController> TagCellController::create()
{
    return std::make_shared<TagCellController>();
}

std::shared_ptr<CT_CellController> TagCellController::makeInstance() const
{
    return std::make_shared<TagCellController>();
}

void TagCellController::copyPropertiesTo(CT_CellController &copy) const
{
    CT_CheckboxCellController::copyPropertiesTo(copy);
    // The base class copies its own properties. The tag state is copied only when the copy really
    // is a TagCellController.
    if (auto *row = dynamic_cast<TagCellController *>(&copy))
        row->tagState_ = tagState_;
}

std::shared_ptr<CheckBox> TagCellController::makeCheckbox()
{
    return CheckBoxReelcastStyling::blueCheckbox();
}

TableViewCell *TagCellController::cell()
{
    TableViewCell *made = CT_CheckboxCellController::cell();
    if (made)
        prepareToReuseCell(made);
    return made;
}

void TagCellController::prepareToReuseCell(TableViewCell *cell)
{
    // SomeState is nonzero, so "some" draws as a checked box. Only the alpha below tells it apart
    // from "all".
    setSelected(tagState_ != 0);
    CT_CheckboxCellController::prepareToReuseCell(cell);
    // The alpha is reset to full for any other state, because a reused cell may still carry a
    // faint box.
    checkbox()->setAlpha(tagState_ == SomeState ? SomeAlpha : 1.0);
}

void TagCellController::checkboxTapped()
{
    // The box has flipped already; "some" becomes "all" whatever the flip did.
    if (tagState_ == SomeState)
        checkbox()->setSelected(true);
    // After a tap the state is only ever 1 or 0; a tap never gives back "some".
    tagState_ = checkbox()->isSelected() ? 1 : 0;
    checkbox()->setAlpha(1.0);
    CT_CheckboxCellController::checkboxTapped();
}
