/*
 * Default answers of a table's delegate. Heights return nullopt so the table uses its standard
 * ones; header views are null so the table draws the title. Notifications do nothing, editable
 * rows get the delete style, and a dragged row lands where it is proposed.
 */
#include "platform/ui/TableViewDelegate.h"

TableViewDelegate::~TableViewDelegate() = default;

std::optional<qreal> TableViewDelegate::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return std::nullopt;
}

std::optional<qreal> TableViewDelegate::heightForHeaderInSection(TableView *, int)
{
    return std::nullopt;
}

QWidget *TableViewDelegate::viewForHeaderInSection(TableView *, int)
{
    return nullptr;
}

void TableViewDelegate::willDisplayCell(TableView *, TableViewCell *, const IndexPath &) {}

void TableViewDelegate::didSelectRowAtIndexPath(TableView *, const IndexPath &) {}

void TableViewDelegate::accessoryButtonTappedForRowWithIndexPath(TableView *, const IndexPath &) {}

TableView::EditingStyle TableViewDelegate::editingStyleForRowAtIndexPath(TableView *, const IndexPath &)
{
    // Only asked for rows that canEditRowAtIndexPath lets edit.
    return TableView::EditingStyle::Delete;
}

IndexPath TableViewDelegate::targetIndexPathForMove(TableView *, const IndexPath &, const IndexPath &proposed)
{
    // Accepting the proposal lets a row be dropped at any place it is dragged over.
    return proposed;
}
