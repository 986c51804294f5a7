#pragma once

#include "platform/ui/TableView.h"

#include <QObject>
#include <QPointer>

class TableViewDataSource;
class TableViewDelegate;
class TableViewSearchBar;
class TableViewSearchDelegate;

// Runs a search over a list: editing the search bar's text makes the search active; while it is,
// a results table covers the contents below the bar (once there is text) and reloads as the text
// changes; Cancel ends it. The results table is served by the data source and delegate given here.
class TableViewSearchController : public QObject
{
    Q_OBJECT
public:
    // contents: the view the results table covers (the screen's view, or the searched table).
    TableViewSearchController(TableViewSearchBar *searchBar, QWidget *contents, QObject *parent = nullptr);
    ~TableViewSearchController() override;

    TableViewSearchBar *searchBar() const { return searchBar_; }
    QWidget *contents() const { return contents_; }
    TableView *searchResultsTableView() const { return results_; }

    // None of these is held.
    void setDelegate(TableViewSearchDelegate *delegate) { delegate_ = delegate; }
    TableViewSearchDelegate *delegate() const { return delegate_; }
    void setSearchResultsDataSource(TableViewDataSource *dataSource);
    void setSearchResultsDelegate(TableViewDelegate *delegate);

    bool isActive() const { return active_; }
    void setActive(bool active, bool animated = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textChanged(const QString &text);
    void placeResults();

    QPointer<TableViewSearchBar> searchBar_;
    QPointer<QWidget> contents_;
    QPointer<TableView> results_;
    TableViewSearchDelegate *delegate_ = nullptr;
    bool active_ = false;
};
