#pragma once

#include "foundation/QuellmoorCellStyler.h"

#include <memory>

// The gesture screens' look: the standard rows, their icons tinted the theme's blue.
// Main thread only.
class GestureCellStyler : public QuellmoorCellStyler
{
public:
    // Installs a new styler of this class on the table, set up as the standard styler's.
    static std::shared_ptr<GestureCellStyler> styleClassyTable(ClassyTable *table);

    void styleAfterCreate(TableViewCell *cell, CT_CellController *row) override;
};
