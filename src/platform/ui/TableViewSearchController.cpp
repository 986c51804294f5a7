/*
 * Drives a search from a search bar and a results table it creates over a contents view. Focus in
 * the bar starts the search and Cancel ends it. Text changes, once active, place the results below
 * the bar, show them only while there is text and reload them unless the search delegate says not
 * to. Resizes of the contents re-place the results while the search is active. The search delegate
 * is told before and after the search begins and ends.
 */
#include "platform/ui/TableViewSearchController.h"

#include "platform/ui/TableViewSearchBar.h"
#include "platform/ui/TableViewSearchDelegate.h"

#include <QEvent>
#include <algorithm>

TableViewSearchController::TableViewSearchController(TableViewSearchBar *searchBar, QWidget *contents, QObject *parent)
    : QObject(parent), searchBar_(searchBar), contents_(contents)
{
    // A child of the contents, so it can cover them; hidden until there is text.
    results_ = new TableView(TableView::Style::Plain, contents);
    results_->hide();
    connect(searchBar, &TableViewSearchBar::textDidBeginEditing, this, [this] { setActive(true); });
    connect(searchBar, &TableViewSearchBar::textChanged, this, &TableViewSearchController::textChanged);
    connect(searchBar, &TableViewSearchBar::cancelButtonClicked, this, [this] { setActive(false); });
    // Watches the contents' resizes to keep the results fitted below the bar.
    if (contents)
        contents->installEventFilter(this);
}

TableViewSearchController::~TableViewSearchController()
{
    // The QPointer is null when the contents were deleted first and took the results table with
    // them.
    if (results_) {
        // The table is detached from the data source and delegate before it is deleted.
        results_->setDataSource(nullptr);
        results_->setDelegate(nullptr);
        delete results_.data();
    }
}

void TableViewSearchController::setSearchResultsDataSource(TableViewDataSource *dataSource)
{
    results_->setDataSource(dataSource);
}

void TableViewSearchController::setSearchResultsDelegate(TableViewDelegate *delegate)
{
    results_->setDelegate(delegate);
}

// Repeated calls with the current state return at once, so the delegate is told only of real
// changes.
void TableViewSearchController::setActive(bool active, bool)
{
    if (active == active_)
        return;
    if (active) {
        if (delegate_)
            delegate_->searchWillBegin(this);
        // Set before textChanged, which ignores text while the search is inactive; this shows
        // results for text already in the bar.
        active_ = true;
        if (searchBar_)
            searchBar_->setShowsCancelButton(true);
        textChanged(searchBar_ ? searchBar_->text() : QString());
        if (delegate_)
            delegate_->searchDidBegin(this);
        return;
    }
    if (delegate_)
        delegate_->searchWillEnd(this);
    active_ = false;
    results_->hide();
    // The next search starts with no row chosen.
    results_->deselectRowAtIndexPath(results_->indexPathForSelectedRow(), false);
    if (searchBar_) {
        // Blocks the bar's signals while its text is cleared and its focus given up, so nothing
        // listening to the bar sees the clearing or a new begin or cancel.
        const QSignalBlocker blocker(searchBar_);
        searchBar_->setText(QString());
        searchBar_->setShowsCancelButton(false);
        searchBar_->resignFirstResponder();
    }
    if (delegate_)
        delegate_->searchDidEnd(this);
}

void TableViewSearchController::textChanged(const QString &text)
{
    if (!active_)
        return;
    // Asked before placing, but even when the delegate declines, the table is still placed and
    // shown or hidden for the text.
    const bool reload = !delegate_ || delegate_->shouldReloadForSearchString(this, text);
    placeResults();
    // An empty text leaves the contents visible under the bar.
    results_->setVisible(!text.isEmpty());
    if (reload)
        results_->reloadData();
}

void TableViewSearchController::placeResults()
{
    if (!contents_ || !searchBar_)
        return;
    const QPoint barBottom = searchBar_->mapToGlobal(QPoint(0, searchBar_->height()));
    // The bar's bottom edge in the contents' coordinates: a 44-high bar at the contents' top gives
    // top 44, and the table fills the height below it; a bar below the contents clamps the height
    // to 0.
    const int top = std::max(0, contents_->mapFromGlobal(barBottom).y());
    results_->setGeometry(0, top, contents_->width(), std::max(0, contents_->height() - top));
    // Kept above the contents' other children.
    results_->raise();
}

bool TableViewSearchController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == contents_ && event->type() == QEvent::Resize && active_)
        placeResults();
    return QObject::eventFilter(watched, event);
}
