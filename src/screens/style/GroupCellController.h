#pragma once

#include "foundation/CT_CellController.h"

// A row of the grouped look: its cell is a GroupTableViewCell ("GroupCell") styled by its own
// GroupStyler, its title in the subheadline font and the theme's grey; a disclosure-indicator row
// shows the cell's own grey chevron instead of the platform's. A disabled row shows a striped
// plate. Main thread only.
class GroupCellController : public CT_CellController
{
public:
    GroupCellController();

    static std::shared_ptr<GroupCellController> create();

    // "<inherited description> <title>".
    QString description() const;

    bool disabled() const { return disabled_; }
    void setDisabled(bool disabled) { disabled_ = disabled; }

    TableViewCell *cell() override;

protected:
    std::shared_ptr<CT_CellController> makeInstance() const override;
    void copyPropertiesTo(CT_CellController &copy) const override;

private:
    bool disabled_ = false;
};
