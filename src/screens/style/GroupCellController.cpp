/*
 * Rows built here load their cell from GroupTableViewCell's nib, and each row has its own
 * GroupStyler. cell() asks the base for the cell, then applies the row's disabled flag and swaps a
 * platform disclosure indicator for the cell's custom chevron before laying it out again. Copies
 * made through makeInstance and copyPropertiesTo carry the disabled flag.
 */
#include "screens/style/GroupCellController.h"

#include "foundation/CustomColouredDisclosure.h"
#include "foundation/UIFontQS.h"
#include "platform/QsFormat.h"
#include "screens/style/GroupStyler.h"
#include "screens/style/GroupTableViewCell.h"
#include "screens/style/UIColorReelcast2Styling.h"

GroupCellController::GroupCellController()
{
    // Registers the nib on every construction, before its name is set for the base to load.
    GroupTableViewCell::registerNib();
    setNibName(GroupTableViewCell::NibName);
    setStyler(std::make_shared<GroupStyler>());
    setTitleFont(UIFontQS::qsPreferredFontForTextStyle(2));
    setTitleColour(UIColorReelcast2Styling::greyReelcast());
}

std::shared_ptr<GroupCellController> GroupCellController::create()
{
    return std::make_shared<GroupCellController>();
}

QString GroupCellController::description() const
{
    return qsFormat("%@ %@", CT_CellController::description(), title());
}

TableViewCell *GroupCellController::cell()
{
    TableViewCell *made = CT_CellController::cell();
    auto *group = dynamic_cast<GroupTableViewCell *>(made);
    // A cell of any other class is returned untouched, without the disabled plate or the chevron
    // handling.
    if (!group)
        return made;
    group->setDisabled(disabled_);
    // The platform accessory is cleared so that only the custom chevron shows; any other accessory
    // type hides the chevron and keeps its own accessory.
    if (accessoryType() == TableViewCell::AccessoryType::DisclosureIndicator) {
        group->setAccessoryType(TableViewCell::AccessoryType::None);
        group->disclosure()->show();
    } else {
        group->disclosure()->hide();
    }
    // Lays the cell out again after the plate and the chevron change.
    group->layoutSubviews();
    return made;
}

std::shared_ptr<CT_CellController> GroupCellController::makeInstance() const
{
    return std::make_shared<GroupCellController>();
}

void GroupCellController::copyPropertiesTo(CT_CellController &copy) const
{
    CT_CellController::copyPropertiesTo(copy);
    // The disabled flag is copied only when the copy is a GroupCellController.
    if (auto *row = dynamic_cast<GroupCellController *>(&copy))
        row->disabled_ = disabled_;
}
