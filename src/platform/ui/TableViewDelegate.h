#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"

#include <optional>

class QWidget;
class TableViewCell;

// What a TableView tells and asks about looks and interaction. Every operation has a default:
// heights that are not answered (nullopt) are the table's standard ones.
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate();

    // Not answered: the table's rowHeight().
    virtual std::optional<qreal> heightForRowAtIndexPath(TableView *tableView, const IndexPath &path);
    // Not answered: sectionHeaderHeight() for a titled section, else 0.
    virtual std::optional<qreal> heightForHeaderInSection(TableView *tableView, int section);
    // A new view for the section's header, given to the table (it deletes the view once the
    // header leaves the screen); null: the table draws the title.
    virtual QWidget *viewForHeaderInSection(TableView *tableView, int section);

    virtual void willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &path);
    virtual void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &path);
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView *tableView, const IndexPath &path);
    // The delete style unless answered (for rows the data source lets edit).
    virtual TableView::EditingStyle editingStyleForRowAtIndexPath(TableView *tableView, const IndexPath &path);
    // Where a row dragged from `from` over `proposed` lands; `proposed` unless answered.
    virtual IndexPath targetIndexPathForMove(TableView *tableView, const IndexPath &from, const IndexPath &proposed);
};
