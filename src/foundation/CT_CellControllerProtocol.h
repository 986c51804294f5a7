#pragma once

class TableViewCell;

// What the table's cell tells the row it shows. Both operations are optional: the defaults do
// nothing, which is what a row that does not answer gets.
class CT_CellControllerProtocol
{
public:
    virtual ~CT_CellControllerProtocol();

    // After the cell's highlight changed.
    virtual void setCell(TableViewCell *cell, bool highlighted, bool animated);
    // The cell is about to be handed out for reuse; a row re-attaches its own views here.
    virtual void prepareToReuseCell(TableViewCell *cell);
};
