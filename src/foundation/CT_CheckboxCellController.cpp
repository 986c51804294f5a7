/*
 * Keeps one check box per row, with its checked state, and hands that box to whichever
 * CT_CheckboxTableViewCell shows the row. makeNewCellWithIdentifier and configureCell give the
 * cell the box, and configureCell runs on every cell() call and on reuse, so the box always
 * reflects selected_ and showCheckbox_. A tap on the box, or selecting the row while its table
 * edits, ends in checkboxTapped. checkboxTapped reads the box back into selected_ and runs the
 * closure. The tap closure holds the row weakly, so a tap after the row is gone does nothing.
 */
#include "foundation/CT_CheckboxCellController.h"

#include "foundation/CT_CheckboxTableViewCell.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/UIControlQSBlockButton.h"

namespace {
// Side of the square box that makeCheckbox builds.
constexpr int checkboxSide = 20;
}

CT_CheckboxCellController::CT_CheckboxCellController() = default;

CT_CheckboxCellController::~CT_CheckboxCellController() = default;

std::shared_ptr<CT_CheckboxCellController> CT_CheckboxCellController::create()
{
    return std::make_shared<CT_CheckboxCellController>();
}

// A fresh row of the same class; its box is made lazily when first asked for, so it never shares
// this row's widget.
std::shared_ptr<CT_CellController> CT_CheckboxCellController::makeInstance() const
{
    return std::make_shared<CT_CheckboxCellController>();
}

void CT_CheckboxCellController::copyPropertiesTo(CT_CellController &copy) const
{
    // The base's properties come first; when the copy is of another class the cast fails and
    // nothing more is copied.
    CT_CellController::copyPropertiesTo(copy);
    // The copy keeps its own new box, unchecked, shown, without a closure.
    if (auto *row = dynamic_cast<CT_CheckboxCellController *>(&copy))
        row->whenEditingSelectionTogglesCheckbox_ = whenEditingSelectionTogglesCheckbox_;
}

std::shared_ptr<CheckBox> CT_CheckboxCellController::checkbox()
{
    // Made lazily, so a row that is never shown has no widget; a subclass's makeCheckbox decides
    // the kind.
    if (!checkbox_)
        checkbox_ = makeCheckbox();
    return checkbox_;
}

std::shared_ptr<CheckBox> CT_CheckboxCellController::makeCheckbox()
{
    return CheckBox::checkBoxWithFrame(QRect(0, 0, checkboxSide, checkboxSide));
}

TableViewCell *CT_CheckboxCellController::makeNewCellWithIdentifier(const QString &identifier)
{
    // The cell gets the row's box at creation, so it has something to place as soon as it starts
    // editing.
    auto *cell = new CT_CheckboxTableViewCell(style(), identifier);
    cell->setCheckbox(checkbox());
    return cell;
}

bool CT_CheckboxCellController::canEdit() const
{
    return true;
}

void CT_CheckboxCellController::configureCell(TableViewCell *cell)
{
    // checkbox() makes the box if needed; the null check only matters when a subclass's
    // makeCheckbox returns null.
    const std::shared_ptr<CheckBox> box = checkbox();
    if (!box)
        return;
    // The row's state drives the box, not the cell's, so a reused cell shows the row it now shows.
    box->setSelected(selected_);
    box->setBoxHidden(!showCheckbox_);
    if (auto *checkboxCell = dynamic_cast<CT_CheckboxTableViewCell *>(cell))
        checkboxCell->setCheckbox(box);
    // The box's own action flips it first, so the row reads the new state.
    UIControlQSBlockButton::setTapBlock(box.get(), [weak = weakRef()] {
        // If the row is gone the tap is ignored; the static_cast holds because the reference is to
        // this row.
        if (const std::shared_ptr<CT_CellController> row = weak.lock())
            static_cast<CT_CheckboxCellController *>(row.get())->checkboxTapped();
    });
}

TableViewCell *CT_CheckboxCellController::cell()
{
    // A null cell from the base passes straight back, unconfigured.
    TableViewCell *made = CT_CellController::cell();
    if (!made)
        return made;
    configureCell(made);
    // The box may show in another table's cell meanwhile (a search's results): the cell that
    // shows the row now takes it back. (Not on reuse, where the cell still has its last row.)
    auto *checkboxCell = dynamic_cast<CT_CheckboxTableViewCell *>(made);
    // setCheckbox does nothing when the cell already holds this box, so a box that has moved to
    // another cell meanwhile is pulled back here explicitly, and only while editing.
    if (checkboxCell && checkboxCell->isEditing() && checkbox()->parentWidget() != checkboxCell->contentView())
        checkboxCell->positionCheckbox();
    return made;
}

void CT_CheckboxCellController::prepareToReuseCell(TableViewCell *cell)
{
    CT_CellController::prepareToReuseCell(cell);
    // After the base's reuse work, the row gives its box and state again to the cell it last
    // showed in.
    configureCell(cell);
}

void CT_CheckboxCellController::checkboxTapped()
{
    // Reads the box rather than flipping selected_, so the box must change first, as the tap
    // action and toggleCheckbox ensure.
    selected_ = checkbox()->isSelected();
    if (checkboxBlock_) {
        // A copy runs, so the closure may replace or clear checkboxBlock_ while it runs.
        const CheckboxBlock block = checkboxBlock_;
        block(selected_);
    }
}

void CT_CheckboxCellController::toggleCheckbox()
{
    const std::shared_ptr<CheckBox> box = checkbox();
    // Flips the box itself, then syncs the row exactly as a tap would.
    box->setSelected(!box->isSelected());
    checkboxTapped();
}

void CT_CheckboxCellController::didSelect()
{
    ClassyTable *owner = classyTableOwner();
    // With no table, or outside editing, selection behaves as for any row.
    if (!owner || !owner->isEditing()) {
        CT_CellController::didSelect();
        return;
    }
    // Keeps the row alive across the toggle, whose closure may take it out of its table.
    const std::shared_ptr<CT_CellController> self = weakRef().lock();
    toggleCheckbox();
    // Read again, because the closure may have removed the row from its table.
    owner = classyTableOwner();
    if (autoDeselect() && owner) {
        const IndexPath path = indexPath();
        // An invalid path (the row is no longer shown) skips the deselect.
        if (path.isValid())
            owner->currentTable()->deselectRowAtIndexPath(path, true);
    }
}
