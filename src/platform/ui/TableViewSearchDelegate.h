#pragma once

#include <QString>

class TableViewSearchController;

// What a search controller tells about a search. Every operation has a default that does nothing
// (and reloads the results for every text).
class TableViewSearchDelegate
{
public:
    virtual ~TableViewSearchDelegate();

    virtual void searchWillBegin(TableViewSearchController *controller);
    virtual void searchDidBegin(TableViewSearchController *controller);
    // Whether the results table should reload for the new text.
    virtual bool shouldReloadForSearchString(TableViewSearchController *controller, const QString &text);
    virtual void searchWillEnd(TableViewSearchController *controller);
    virtual void searchDidEnd(TableViewSearchController *controller);
};
