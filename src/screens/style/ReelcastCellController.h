#pragma once

#include "foundation/CT_CellController.h"

// A row of the gesture screens: blue subtitle, and a blue chevron on disclosure-indicator rows.
// Main thread only.
class ReelcastCellController : public CT_CellController
{
public:
    ReelcastCellController();

    static std::shared_ptr<ReelcastCellController> create();

protected:
    std::shared_ptr<CT_CellController> makeInstance() const override;
};
