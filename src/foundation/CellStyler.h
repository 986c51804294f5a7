#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>

class ClassyTable;
class CT_CellController;
class CT_Section;
class QWidget;
class TableViewCell;
class TableViewSearchBar;

// The look of a ClassyTable and its rows. Every operation is optional: the defaults do nothing
// and answer nothing (null, nullopt), which callers take as "the styler does not answer".
class CellStyler
{
public:
    virtual ~CellStyler();

    // At the end of every fill of a row's cell.
    virtual void styleAfterCreate(TableViewCell *cell, CT_CellController *row);
    // Just before the cell is shown.
    virtual void styleBeforeDisplay(TableViewCell *cell, CT_CellController *row);
    // A new view for the section's header (the table takes it); null: the table draws the title.
    virtual QWidget *viewForHeaderInSection(CT_Section *section);
    // New views replacing the cell's standard disclosure chevron and checkmark.
    virtual std::shared_ptr<QWidget> disclosureIndicator();
    virtual std::shared_ptr<QWidget> checkIndicator();
    // Once, when the styler is installed on the table.
    virtual void styleTable(ClassyTable *table);
    // When the table makes its search bar.
    virtual void styleSearchBar(TableViewSearchBar *searchBar);
    // After every reload of the table.
    virtual void tableDidReloadData(ClassyTable *table);
    // The height of the section's header (the section carries its index in the table).
    virtual std::optional<qreal> heightForHeaderInSection(CT_Section *section);
};
