/*
 * Sits between the platform cell and the row it shows, forwarding reuse, editing and highlighting
 * to the held row, and letting the row's styler supply accessory indicators. While the owning
 * table edits and the row's editingStyleAdditions is 1, the text, the detail and the image fade to
 * EditingAlpha. They get their earlier alphas back when editing ends. previousTableEditing_ makes
 * each fade and restore happen once per change of the table's mode. With
 * letAccessoryButtonWorkNormally set, a button accessory is kept out of the cell's own highlight
 * and selection.
 */
#include "foundation/CT_TableViewCell.h"

#include "foundation/CT_CellController.h"
#include "foundation/CT_CellStyler.h"
#include "foundation/ClassyTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

CT_TableViewCell::CT_TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
}

CT_TableViewCell::~CT_TableViewCell() = default;

void CT_TableViewCell::prepareForReuse()
{
    // Resets the saved alphas and the editing flag, so the next row starts fully opaque and
    // undimmed.
    TableViewCell::prepareForReuse();
    textAlphaBeforeEdit_ = 1;
    detailAlphaBeforeEdit_ = 1;
    imageAlphaBeforeEdit_ = 1;
    previousTableEditing_ = false;
    textLabel()->setAlpha(1);
    detailTextLabel()->setAlpha(1);
    imageView()->setAlpha(1);
    // The row shown until now, which may re-attach its own views.
    if (const std::shared_ptr<CT_CellController> row = cellController_)
        row->prepareToReuseCell(this);
}

void CT_TableViewCell::setEditing(bool editing, bool animated)
{
    // A local copy keeps the row alive through the calls below.
    const std::shared_ptr<CT_CellController> row = cellController_;
    if (row)
        row->setCellEditing(editing);
    TableViewCell::setEditing(editing, animated);
    ClassyTable *owner = row ? row->classyTableOwner() : nullptr;
    // Only the table's editing mode dims; one cell's own editing (a swipe) does not.
    const bool tableEditing = owner && owner->isEditing();
    // Reacts only to changes of the table's mode, so a repeated call cannot save the dimmed alphas
    // as the earlier ones.
    if (tableEditing == previousTableEditing_)
        return;
    previousTableEditing_ = tableEditing;
    // Only rows whose editingStyleAdditions is 1 dim; for the rest the mode is still recorded
    // above.
    if (!row || row->editingStyleAdditions() != 1)
        return;
    if (tableEditing) {
        // Saves the current alphas so a styler's own values come back; e.g. a label at 0.7 dims to
        // 0.4, then returns to 0.7.
        textAlphaBeforeEdit_ = textLabel()->alpha();
        detailAlphaBeforeEdit_ = detailTextLabel()->alpha();
        imageAlphaBeforeEdit_ = imageView()->alpha();
        textLabel()->setAlpha(EditingAlpha);
        detailTextLabel()->setAlpha(EditingAlpha);
        imageView()->setAlpha(EditingAlpha);
    } else {
        textLabel()->setAlpha(textAlphaBeforeEdit_);
        detailTextLabel()->setAlpha(detailAlphaBeforeEdit_);
        imageView()->setAlpha(imageAlphaBeforeEdit_);
    }
}

void CT_TableViewCell::setAccessoryType(AccessoryType type)
{
    // Without a row or a styler, the platform's own accessory is used.
    const std::shared_ptr<CT_CellStyler> styler = cellController_ ? cellController_->styler() : nullptr;
    if (styler && (type == AccessoryType::DisclosureIndicator || type == AccessoryType::Checkmark)) {
        std::shared_ptr<QWidget> indicator =
            type == AccessoryType::DisclosureIndicator ? styler->disclosureIndicator() : styler->checkIndicator();
        // A styler that answers null for that kind falls back to the platform's accessory.
        if (indicator) {
            setAccessoryView(std::move(indicator));
            return;
        }
    }
    TableViewCell::setAccessoryType(type);
}

void CT_TableViewCell::setHighlighted(bool highlighted, bool animated)
{
    // dynamic_cast yields null when the accessory is not a Button, which takes the plain path.
    auto *button = letAccessoryButtonWorkNormally_ ? dynamic_cast<Button *>(accessoryView().get()) : nullptr;
    if (button) {
        const bool showsTouch = button->showsTouchWhenHighlighted();
        // The touch glow is switched off during the cell's change and the button's highlight is
        // cleared, then the glow setting is restored, so the row's highlight never shows on the
        // button.
        button->setShowsTouchWhenHighlighted(false);
        TableViewCell::setHighlighted(highlighted, animated);
        button->setHighlighted(false);
        button->setShowsTouchWhenHighlighted(showsTouch);
    } else {
        TableViewCell::setHighlighted(highlighted, animated);
    }
    // The row is told after the cell's own state has changed.
    if (const std::shared_ptr<CT_CellController> row = cellController_)
        row->setCell(this, highlighted, animated);
}

void CT_TableViewCell::setSelected(bool selected, bool animated)
{
    auto *button = letAccessoryButtonWorkNormally_ ? dynamic_cast<Button *>(accessoryView().get()) : nullptr;
    // Shields the button as setHighlighted does, and also clears its selection; unlike
    // setHighlighted, the row is not told.
    if (!button) {
        TableViewCell::setSelected(selected, animated);
        return;
    }
    const bool showsTouch = button->showsTouchWhenHighlighted();
    button->setShowsTouchWhenHighlighted(false);
    TableViewCell::setSelected(selected, animated);
    button->setSelected(false);
    button->setHighlighted(false);
    button->setShowsTouchWhenHighlighted(showsTouch);
}
