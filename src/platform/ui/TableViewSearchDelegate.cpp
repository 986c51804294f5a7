/*
 * Default answers of a search delegate: every notification does nothing, and the results table
 * reloads for every new search text.
 */
#include "platform/ui/TableViewSearchDelegate.h"

TableViewSearchDelegate::~TableViewSearchDelegate() = default;

void TableViewSearchDelegate::searchWillBegin(TableViewSearchController *) {}

void TableViewSearchDelegate::searchDidBegin(TableViewSearchController *) {}

bool TableViewSearchDelegate::shouldReloadForSearchString(TableViewSearchController *, const QString &)
{
    return true;
}

void TableViewSearchDelegate::searchWillEnd(TableViewSearchController *) {}

void TableViewSearchDelegate::searchDidEnd(TableViewSearchController *) {}
