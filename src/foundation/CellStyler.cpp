/*
 * Gives every styling hook a default that does nothing or answers null or nullopt, so a styler
 * overrides only the hooks it needs.
 */
#include "foundation/CellStyler.h"

CellStyler::~CellStyler() = default;

void CellStyler::styleAfterCreate(TableViewCell *, CT_CellController *) {}

void CellStyler::styleBeforeDisplay(TableViewCell *, CT_CellController *) {}

QWidget *CellStyler::viewForHeaderInSection(CT_Section *)
{
    return nullptr;
}

std::shared_ptr<QWidget> CellStyler::disclosureIndicator()
{
    return nullptr;
}

std::shared_ptr<QWidget> CellStyler::checkIndicator()
{
    return nullptr;
}

void CellStyler::styleTable(ClassyTable *) {}

void CellStyler::styleSearchBar(TableViewSearchBar *) {}

void CellStyler::tableDidReloadData(ClassyTable *) {}

std::optional<qreal> CellStyler::heightForHeaderInSection(CT_Section *)
{
    // nullopt rather than 0, so a zero height stays distinct from no answer.
    return std::nullopt;
}
