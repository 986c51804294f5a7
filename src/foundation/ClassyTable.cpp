/*
 * Keeps a screen's sections of rows and answers every data-source and delegate question, both for
 * this table view and for the search results table, by turning visible index paths into rows
 * through a cached visible structure. Two caches exist: every shown row, and the rows matching the
 * running search. Each is rebuilt lazily after invalidateStructure(), which structural changes and
 * the start and end of a search call. While searching, only the results table is served from the
 * search cache (servesSearch), and search text reaches the rows through searchChanged. The table
 * also stores a zoomable font size in user defaults, follows its parent's size through an event
 * filter, and watches touch starts through an application-wide filter.
 */
#include "foundation/ClassyTable.h"

#include "foundation/CT_CellController.h"
#include "foundation/CT_CellStyler.h"
#include "foundation/CT_Section.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/UIViewMostlyScroller.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewSearchBar.h"
#include "platform/ui/TableViewSearchController.h"

#include <QApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

QS_DEFINE_LOGGING(ClassyTable, 7)

ClassyTable::ClassyTable(const QRect &frame, Style style, QWidget *parent) : TableView(style, parent)
{
    setGeometry(frame);
    // The same object answers as data source and delegate, and later for the search results table
    // too (setSearchableWithController).
    setDataSource(this);
    setDelegate(this);
    setSectionIndexMinimumDisplayRowCount(SectionIndexMinimumRows);
    // Check box rows toggle on selection while the table edits.
    setAllowsSelectionDuringEditing(true);
}

ClassyTable::~ClassyTable()
{
    // The application-wide filter is installed only while a non-scroll mask is set; qApp is null
    // once no application object exists, hence the check.
    if (relevantNonScrollDirection_ && qApp)
        qApp->removeEventFilter(this);
    setDataSource(nullptr);
    setDelegate(nullptr);
    // Deleted explicitly; a QPointer reads null if the controller is already gone, and deleting
    // null does nothing.
    delete searchController_.data();
    // Rows outlive the table in the cells it still holds for a moment: none may point at it.
    for (const Section &section : std::as_const(sections_)) {
        // Each section drops its back pointer before releasing its rows.
        section->setTable(nullptr);
        section->releaseRows();
    }
}

ClassyTable *ClassyTable::fillingView(QWidget *view, Style style)
{
    // The table starts at the view's full rect; the zero-margin layout then keeps it filling the
    // view as the view resizes.
    auto *table = new ClassyTable(view->rect(), style, view);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    return table;
}

ClassyTable *ClassyTable::flexibleClassyTable(const QRect &frame, Style style, QWidget *parent)
{
    auto *table = new ClassyTable(frame, style, parent);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (parent) {
        table->flexible_ = true;
        // Margins run from the frame to the parent's edges; QRect right() and bottom() are
        // inclusive, hence the -1. Example: parent 320×480, frame (10,20,300,400): right() 309
        // gives a right margin of 320-309-1 = 10, bottom() 419 gives 480-419-1 = 60.
        table->flexibleMargins_ = QMargins(frame.left(), frame.top(), parent->width() - frame.right() - 1,
                                           parent->height() - frame.bottom() - 1);
        // The table filters its parent's events so eventFilter can reapply the margins on each
        // resize; without a parent nothing is followed.
        parent->installEventFilter(table);
    }
    return table;
}

QString ClassyTable::description() const
{
    return QStringLiteral("<ClassyTable: 0x%1>").arg(quintptr(this), 0, 16);
}

void ClassyTable::logStructure() const
{
    QSLogInfo("sections");
    for (const VisibleSection &section : visibleStructure())
        QSLogInfo("%ld", section.rows.size());
    QSLogInfo("cells");
    for (const Section &section : sections_)
        section->logStructure();
}

// ---- the structure

void ClassyTable::invalidateStructure()
{
    // Only flags are cleared; each cache is rebuilt on the next visibleStructure() call for its
    // mode.
    visibleValid_ = false;
    searchVisibleValid_ = false;
}

const std::vector<ClassyTable::VisibleSection> &ClassyTable::visibleStructure(bool search) const
{
    // Two caches, so the main table and the results table, asked in turn while searching, do not
    // rebuild each other's lists.
    std::vector<VisibleSection> &visible = search ? searchVisible_ : visible_;
    bool &valid = search ? searchVisibleValid_ : visibleValid_;
    if (valid)
        return visible;
    visible.clear();
    for (const Section &section : sections_) {
        // A hidden section hides all its rows; in search mode a whole section can also be left out
        // through shouldShowInSearch.
        if (section->hidden() || (search && !section->shouldShowInSearch()))
            continue;
        // The cache holds raw pointers into the rows held by sections_, so it is only good until
        // those change; every such change must invalidate it.
        VisibleSection shown{section.get(), {}};
        for (const Row &row : section->rows()) {
            if (!row->hidden() && (!search || row->shouldShowInSearch()))
                shown.rows.push_back(row.get());
        }
        // Search results show no heading over nothing.
        if (search && shown.rows.empty())
            continue;
        visible.push_back(std::move(shown));
    }
    valid = true;
    return visible;
}

const ClassyTable::VisibleSection *ClassyTable::visibleSection(int section, bool search) const
{
    const std::vector<VisibleSection> &sections = visibleStructure(search);
    if (section < 0 || section >= int(sections.size()))
        return nullptr;
    return &sections[size_t(section)];
}

CT_CellController *ClassyTable::visibleRowAt(const IndexPath &path, bool search) const
{
    const VisibleSection *section = visibleSection(path.section(), search);
    if (!section || path.row() < 0 || path.row() >= int(section->rows.size()))
        return nullptr;
    return section->rows[size_t(path.row())];
}

ClassyTable::Row ClassyTable::rowAt(const IndexPath &path, bool search) const
{
    CT_CellController *row = visibleRowAt(path, search);
    // Turns the cached raw pointer back into shared ownership, so the row stays alive through a
    // caller that removes it (commitEditingStyle removes it, then calls wasDeleted).
    return row ? row->weak_from_this().lock() : nullptr;
}

int ClassyTable::numberOfSectionsIncludingHidden(bool includingHidden) const
{
    return includingHidden ? int(sections_.size()) : int(visibleStructure().size());
}

ClassyTable::Section ClassyTable::sectionAtIndex(int index, bool includingHidden) const
{
    // Counts every section, hidden ones too; an index out of range gives null.
    if (includingHidden)
        return index >= 0 && index < sections_.size() ? sections_.at(index) : nullptr;
    const VisibleSection *section = visibleSection(index);
    if (!section)
        return nullptr;
    // Maps the visible entry back to its owning pointer by identity.
    for (const Section &candidate : sections_) {
        if (candidate.get() == section->section)
            return candidate;
    }
    return nullptr;
}

void ClassyTable::calculateIndexPathForController(CT_CellController *row)
{
    QSLogInfo("calculating index path for %@", row ? row->description() : QString());
    const std::vector<VisibleSection> &sections = visibleStructure();
    // Each visible section whose full list holds row gets all its shown rows renumbered, since an
    // insertion or a hidden row shifts the neighbours too. A hidden row is found in the full list
    // but gets no path. The structure used is that of the current mode.
    for (int s = 0; s < int(sections.size()); ++s) {
        const QList<Row> &all = sections[size_t(s)].section->rows();
        const bool holds = std::any_of(all.begin(), all.end(), [row](const Row &r) { return r.get() == row; });
        if (!holds)
            continue;
        const std::vector<CT_CellController *> &shown = sections[size_t(s)].rows;
        for (int r = 0; r < int(shown.size()); ++r)
            shown[size_t(r)]->setIndexPath(IndexPath(s, r));
    }
}

ClassyTable::Row ClassyTable::cellControllerAtIndexPath(const IndexPath &path, bool search) const
{
    Row row = rowAt(path, search);
    if (!row)
        QSLogError("bad cell at s:%ld r:%ld , %@", path.section(), path.row(), description());
    return row;
}

void ClassyTable::warnIfSearching() const
{
    if (searching_)
        QSLogError("shouldn't change table content while searching");
}

void ClassyTable::clearContents()
{
    // Clearing while a search runs only warns; it still goes ahead.
    warnIfSearching();
    for (const Section &section : std::as_const(sections_)) {
        // Rows are detached before the list drops its hold, so a row kept alive elsewhere does not
        // point at this table.
        section->setTable(nullptr);
        section->releaseRows();
    }
    sections_.clear();
    invalidateStructure();
}

ClassyTable::Section ClassyTable::addSection(const QString &title)
{
    warnIfSearching();
    auto section = std::make_shared<CT_Section>();
    section->setTitle(title);
    section->setTable(this);
    sections_.append(section);
    invalidateStructure();
    return section;
}

void ClassyTable::addRow(const Row &row)
{
    if (!row)
        return;
    warnIfSearching();
    if (sections_.isEmpty()) {
        // The row stays out of the table, and so must not point at it.
        QSLogWarn("adding row without a section");
        return;
    }
    // The row learns its table only once it is sure to be added.
    row->setClassyTableOwner(this);
    // A row added while a search runs (a rebuild meanwhile) is found as the others were.
    if (searching_)
        row->searchChanged(searchText_);
    sections_.last()->addRow(row);
}

void ClassyTable::insertRow(const Row &row, const IndexPath &path, RowAnimation animation)
{
    // Positions are read from the structure of the current mode, searching or not.
    const VisibleSection *shown = visibleSection(path.section());
    if (!row || !shown) {
        QSLogError("no visible section %ld to insert a row into", path.section());
        return;
    }
    CT_Section *section = shown->section;
    // The visible position counts visible rows only: insert before the row shown there, or
    // after the last one shown.
    const int visibleRow = std::clamp(path.row(), 0, int(shown->rows.size()));
    int fullIndex = int(section->rows().size());
    // Example: full rows [A, B(hidden), C, D], shown [A, C, D]. Row 1 names C, full index 2, so
    // the new row goes between B and C. Row 3 (past the shown rows) goes after D, at full index 4,
    // the end. Row 7 clamps to 3. With nothing shown it goes at the end.
    if (visibleRow < int(shown->rows.size())) {
        CT_CellController *before = shown->rows[size_t(visibleRow)];
        fullIndex = int(std::find_if(section->rows().begin(), section->rows().end(),
                                     [before](const Row &r) { return r.get() == before; })
                        - section->rows().begin());
    } else if (!shown->rows.empty()) {
        CT_CellController *last = shown->rows.back();
        fullIndex = int(std::find_if(section->rows().begin(), section->rows().end(),
                                     [last](const Row &r) { return r.get() == last; })
                        - section->rows().begin())
                    + 1;
    }
    row->setClassyTableOwner(this);
    if (searching_)
        row->searchChanged(searchText_);
    section->addRow(row, fullIndex);
    // A row that is hidden or does not match the search is only added to its section; just a row
    // the current mode shows is announced to the view.
    const bool visible = !row->hidden() && (!searching_ || row->shouldShowInSearch());
    if (visible)
        insertRowsAtIndexPaths({IndexPath(path.section(), visibleRow)}, animation);
}

QList<ClassyTable::Row> ClassyTable::allCells() const
{
    QList<Row> rows;
    // Sections in order, each section's rows in order.
    for (const Section &section : sections_)
        rows.append(section->rows());
    return rows;
}

// ---- looks

void ClassyTable::setStyler(std::shared_ptr<CT_CellStyler> styler)
{
    styler_ = std::move(styler);
    // A new styler styles the table at once; null only clears it.
    if (styler_)
        styler_->styleTable(this);
}

void ClassyTable::setUseCustomRowHeights(bool use)
{
    useCustomRowHeights_ = use;
    // The table asks its height questions afresh.
    setDelegate(nullptr);
    setDelegate(this);
}

void ClassyTable::reloadData()
{
    TableView::reloadData();
    // The results show the same rows: a rebuild while searching reaches them too.
    if (searching_ && searchController_)
        searchController_->searchResultsTableView()->reloadData();
    // The styler hears of the reload after both tables have reloaded.
    if (styler_)
        styler_->tableDidReloadData(this);
}

// ---- editing

void ClassyTable::setEditing(bool editing)
{
    QSLogVerbose("setting %d", int(editing));
    TableView::setEditing(editing, false);
}

void ClassyTable::setCellEditing(bool editing)
{
    // Posts only on a real change, so repeated calls with the same value stay silent.
    if (editing == cellEditing_)
        return;
    cellEditing_ = editing;
    NSNotificationCenterQS::postNotificationName(QString::fromLatin1(CellEditingChangedNotification), this);
}

// ---- section index

void ClassyTable::indexOnSection(int section)
{
    // Stored even when no index results, so sectionForSectionIndexTitle keeps using this section
    // number.
    indexOfSectionForIndex_ = section;
    const Section indexed = sectionAtIndex(section, false);
    QStringList letters;
    if (indexed) {
        indexed->sortRowsForIndex();
        // Hidden rows are included. Consecutive equal letters are dropped and null letters
        // skipped: letters A, A, B, null, C give [A, B, C].
        for (const Row &row : indexed->rows()) {
            const QString letter = row->titleOfSectionForIndex();
            if (!letter.isNull() && (letters.isEmpty() || letters.last() != letter))
                letters.append(letter);
        }
    }
    // Fewer than two letters make no index: one or none clears it.
    if (letters.size() < 2)
        clearSectionIndex();
    else
        sectionIndexTitles_ = letters;
    updateSectionIndex();
}

void ClassyTable::clearSectionIndex()
{
    sectionIndexTitles_.clear();
    updateSectionIndex();
}

// ---- text zoom

int ClassyTable::fontSize()
{
    const qint64 stored = NSUserDefaultsQS::integerForKey(QString::fromLatin1(FontSizePrefKey));
    // Zero is read as nothing stored: the default is written back, which also resizes every row's
    // title font and reloads, and is returned.
    if (stored == 0) {
        setFontSize(DefaultFontSize);
        return DefaultFontSize;
    }
    return int(stored);
}

void ClassyTable::setFontSize(int size)
{
    NSUserDefaultsQS::setInteger(size, QString::fromLatin1(FontSizePrefKey));
    for (const Row &row : allCells()) {
        const std::optional<QFont> font = row->titleFont();
        // A row without a title font of its own gets the bold system font at that size.
        row->setTitleFont(font ? Fonts::withSize(*font, size) : Fonts::boldSystemFont(size));
    }
    // Reloads whichever table shows the rows now, the results while searching.
    currentTable()->reloadData();
}

void ClassyTable::enableTextZoom()
{
    setPinchHandler([this](Qt::GestureState state, qreal scale) { pinch(state, scale); });
}

void ClassyTable::pinch(Qt::GestureState state, qreal scale)
{
    if (state == Qt::GestureStarted)
        fontSizeAtStartOfGesture_ = fontSize();
    // The scale applies to the size at the gesture's start, so updates do not compound. Example:
    // start 17, scale 1.5 gives 25; 0.3 gives 5, raised to 8; 3 gives 51, cut to 40.
    int size = int(fontSizeAtStartOfGesture_ * scale);
    if (size <= MinimumFontSize)
        size = MinimumFontSize;
    if (size > MaximumFontSize)
        size = MaximumFontSize;
    // Stores and reloads only when the size really changes; fontSize() reads the stored value each
    // time.
    if (size != fontSize())
        setFontSize(size);
}

// ---- search

TableViewSearchBar *ClassyTable::searchBar() const
{
    return searchBar_.data();
}

TableViewSearchController *ClassyTable::searchController() const
{
    return searchController_.data();
}

TableView *ClassyTable::currentTable()
{
    if (searching_ && searchController_)
        return searchController_->searchResultsTableView();
    return this;
}

void ClassyTable::setSearchBarVisible(bool visible)
{
    // The bar is shown as the table header; hiding takes it out of the header, while searchBar_
    // still points at it.
    setTableHeaderView(visible ? searchBar_.data() : nullptr);
    searchBarVisible_ = visible;
}

void ClassyTable::addSearchBar()
{
    // Parented to the viewport; sized to the bar's default before styling.
    auto *bar = new TableViewSearchBar(viewport());
    bar->resize(TableViewSearchBar::defaultWidth, TableViewSearchBar::defaultHeight);
    bar->setBarStyle(TableViewSearchBar::BarStyle::Black);
    if (styler_)
        styler_->styleSearchBar(bar);
    searchBar_ = bar;
    setSearchBarVisible(true);
}

void ClassyTable::setSearchableWithController(QWidget *contents)
{
    if (!contents) {
        setSearchBarVisible(false);
        return;
    }
    // A table given a bar of its own earlier keeps it: a new controller goes on the same bar.
    if (!searchBar_)
        addSearchBar();
    else
        setSearchBarVisible(true);
    // Any earlier controller is deleted before a new one is made on the same bar.
    delete searchController_.data();
    auto *controller = new TableViewSearchController(searchBar_, contents, this);
    // This object answers for the results table as well; servesSearch tells the two table views
    // apart.
    controller->setDelegate(this);
    controller->setSearchResultsDataSource(this);
    controller->setSearchResultsDelegate(this);
    searchController_ = controller;
}

void ClassyTable::setSearchActive(bool active, bool animated)
{
    if (searchController_)
        searchController_->setActive(active, animated);
}

void ClassyTable::searchWillBegin(TableViewSearchController *controller)
{
    // The outside delegate hears each start before the table's own state changes.
    if (ctSearchDelegate_)
        ctSearchDelegate_->searchWillBegin(controller);
    // Every row is told of an empty search first, so all titled rows match when the results first
    // show.
    searchText_.clear();
    for (const Row &row : allCells())
        row->searchChanged(QString());
    TableView *results = controller->searchResultsTableView();
    results->setBackgroundColor(QColor(Qt::gray));
    results->setSeparatorStyle(separatorStyle());
    // Set before invalidating and reloading, so the rebuilt structure and the reload, which also
    // reloads the results table, see search mode.
    searching_ = true;
    invalidateStructure();
    NSNotificationCenterQS::postNotificationName(QString::fromLatin1(SearchChangedNotification), this);
    reloadData();
}

bool ClassyTable::shouldReloadForSearchString(TableViewSearchController *controller, const QString &text)
{
    if (ctSearchDelegate_)
        ctSearchDelegate_->shouldReloadForSearchString(controller, text);
    QSLogVerbose("new search: %@ - %@", text, description());
    // An emptied field is no text: every titled row shows again, as when the search began.
    searchText_ = text.isEmpty() ? QString() : text;
    for (const Row &row : allCells())
        row->searchChanged(searchText_);
    return true;
}

void ClassyTable::searchWillEnd(TableViewSearchController *controller)
{
    // Cleared before reloading, so this table rebuilds from all shown rows; the outside delegate
    // hears of the end only after that.
    searching_ = false;
    invalidateStructure();
    reloadData();
    NSNotificationCenterQS::postNotificationName(QString::fromLatin1(SearchChangedNotification), this);
    if (ctSearchDelegate_)
        ctSearchDelegate_->searchWillEnd(controller);
}

void ClassyTable::searchDidEnd(TableViewSearchController *controller)
{
    if (ctSearchDelegate_)
        ctSearchDelegate_->searchDidEnd(controller);
}

// ---- keys

void ClassyTable::keyPressEvent(QKeyEvent *event)
{
    // The arrows pressed in the search bar (its field, its Cancel) reach the table without its
    // focus: they take the keys into the list they move through, the results once some show, so
    // that Return then acts on the row the focus ring shows rather than on the bar.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !hasFocus()) {
        // The results table is the target only while a search runs and its view is visible.
        TableView *results = searchController_ ? searchController_->searchResultsTableView() : nullptr;
        TableView *list = searching_ && results && results->isVisible() ? results : this;
        list->setFocus(Qt::OtherFocusReason);
        if (list != this) {
            // The arrow itself is handed to the results table; for this table the base handler
            // below acts on it once focus has moved.
            QCoreApplication::sendEvent(list, event);
            return;
        }
    }
    TableView::keyPressEvent(event);
}

// ---- touches

void ClassyTable::setRelevantNonScrollDirection(unsigned mask)
{
    UIViewMostlyScroller::storeGestureRecognisers(this);
    // The filter is installed only when going from off to on and removed from on to off, so it is
    // never installed twice.
    if (mask && !relevantNonScrollDirection_)
        qApp->installEventFilter(this);
    else if (!mask && relevantNonScrollDirection_)
        qApp->removeEventFilter(this);
    relevantNonScrollDirection_ = mask;
}

bool ClassyTable::eventFilter(QObject *watched, QEvent *event)
{
    // Reapplies the stored margins to the parent's new rect. Example: margins (10,20,10,60) in a
    // parent resized to 400×600 give geometry (10,20,380,520).
    if (flexible_ && watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect().marginsRemoved(flexibleMargins_));
    // While a mask is set every press or touch start in the application passes here; only those on
    // this table or its descendants count.
    if (relevantNonScrollDirection_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)) {
        auto *touched = qobject_cast<QWidget *>(watched);
        // Mouse and touch events are both QInputEvents, so the cast holds for the two types
        // checked.
        const ulong timestamp = static_cast<QInputEvent *>(event)->timestamp();
        // A press handed on to parents passes here again: only where it started counts.
        if (touched && (touched == this || isAncestorOf(touched)) && timestamp != lastTouchTimestamp_) {
            lastTouchTimestamp_ = timestamp;
            UIViewMostlyScroller::mostlyScrollViewForView(this, touched, relevantNonScrollDirection_);
        }
    }
    // The base decides the result, so no event is consumed here.
    return TableView::eventFilter(watched, event);
}

// ---- answers to the table views

int ClassyTable::numberOfSections(TableView *tableView)
{
    // The main table is served from all shown rows, the results table from the matching ones.
    return int(visibleStructure(servesSearch(tableView)).size());
}

int ClassyTable::numberOfRowsInSection(TableView *tableView, int section)
{
    const VisibleSection *shown = visibleSection(section, servesSearch(tableView));
    return shown ? int(shown->rows.size()) : 0;
}

TableViewCell *ClassyTable::cellForRowAtIndexPath(TableView *tableView, const IndexPath &path)
{
    const Row row = cellControllerAtIndexPath(path, servesSearch(tableView));
    TableViewCell *cell = nullptr;
    if (row) {
        // The path is set before the cell is fetched, so the row knows its place while filling it.
        row->setIndexPath(path);
        cell = row->cell();
    }
    if (!cell)
        QSLogError("==========No cell for %@,%@", path.description(), description());
    return cell;
}

QString ClassyTable::titleForHeaderInSection(TableView *tableView, int section)
{
    const VisibleSection *shown = visibleSection(section, servesSearch(tableView));
    return shown ? shown->section->title() : QString();
}

QString ClassyTable::titleForRowAtIndexPath(TableView *tableView, const IndexPath &path)
{
    const CT_CellController *row = visibleRowAt(path, servesSearch(tableView));
    return row ? row->title() : QString();
}

QString ClassyTable::identityForRowAtIndexPath(TableView *tableView, const IndexPath &path)
{
    const CT_CellController *row = visibleRowAt(path, servesSearch(tableView));
    return row ? row->identity() : QString();
}

bool ClassyTable::canEditRowAtIndexPath(TableView *tableView, const IndexPath &path)
{
    const Row row = rowAt(path, servesSearch(tableView));
    return row && row->canEdit();
}

bool ClassyTable::canMoveRowAtIndexPath(TableView *tableView, const IndexPath &path)
{
    const Row row = rowAt(path, servesSearch(tableView));
    return row && row->canMove();
}

void ClassyTable::commitEditingStyle(TableView *tableView, EditingStyle style, const IndexPath &path)
{
    // Insertion is only logged; nothing is added.
    if (style == EditingStyle::Insert) {
        QSLogInfo("add item");
        return;
    }
    if (style != EditingStyle::Delete)
        return;
    const bool search = servesSearch(tableView);
    const Row row = cellControllerAtIndexPath(path, search);
    const VisibleSection *shown = visibleSection(path.section(), search);
    if (!row || !shown)
        return;
    // Removed from its section first, then the view is told: the results table just reloads, the
    // main table animates the one deletion. wasDeleted comes last, on the row still held by the
    // local pointer.
    shown->section->removeRow(row);
    if (search)
        tableView->reloadData();
    else
        tableView->deleteRowsAtIndexPaths({path}, RowAnimation::Middle);
    row->wasDeleted();
}

void ClassyTable::moveRowAtIndexPath(TableView *tableView, const IndexPath &from, const IndexPath &to)
{
    if (const Row row = rowAt(from, servesSearch(tableView)))
        row->didMoveFromIndexPath(from, to);
}

QStringList ClassyTable::sectionIndexTitles(TableView *)
{
    return sectionIndexTitles_;
}

int ClassyTable::sectionForSectionIndexTitle(TableView *tableView, const QString &title, int)
{
    const VisibleSection *indexed = visibleSection(indexOfSectionForIndex_, servesSearch(tableView));
    // No section or no shown rows: nothing to scroll to.
    if (!indexed || indexed->rows.empty())
        return -1;
    int count = 0;
    // Counts non-hidden rows whose letter sorts before title; rows with no letter are counted and
    // passed. Example: letters A, B, D and title C: A and B are counted, D stops, count 2, the D
    // row.
    for (const Row &row : indexed->section->rows()) {
        if (row->hidden())
            continue;
        const QString letter = row->titleOfSectionForIndex();
        if (!letter.isNull() && CT_CellController::compareTitles(title, letter) <= 0)
            break;
        ++count;
    }
    // Within the rows shown: a letter past the last row goes to the last row.
    const IndexPath target(indexOfSectionForIndex_, std::clamp(count, 0, int(indexed->rows.size()) - 1));
    // Selecting with a scroll and deselecting at once moves the view to the row without leaving it
    // selected; the scroll is done here, and -1 is returned.
    tableView->selectRowAtIndexPath(target, true, ScrollPosition::Top);
    tableView->deselectRowAtIndexPath(target, true);
    return -1;
}

std::optional<qreal> ClassyTable::heightForRowAtIndexPath(TableView *tableView, const IndexPath &path)
{
    // With custom heights off, no value is given for any row.
    if (!useCustomRowHeights_)
        return std::nullopt;
    CT_CellController *row = visibleRowAt(path, servesSearch(tableView));
    return row ? std::optional<qreal>(row->height()) : std::nullopt;
}

std::optional<qreal> ClassyTable::heightForHeaderInSection(TableView *tableView, int section)
{
    const VisibleSection *shown = visibleSection(section, servesSearch(tableView));
    if (styler_ && shown) {
        // The section learns its visible number before the styler is asked, as the styler receives
        // only the section.
        shown->section->setSectionIndex(section);
        if (const std::optional<qreal> height = styler_->heightForHeaderInSection(shown->section))
            return height;
    }
    // Without a styler answer: the default height for a section whose title is not null (an empty
    // title counts), 0 otherwise or with no section.
    return shown && !shown->section->title().isNull() ? defaultHeaderHeight_ : 0;
}

QWidget *ClassyTable::viewForHeaderInSection(TableView *tableView, int section)
{
    if (!styler_)
        return nullptr;
    const VisibleSection *shown = visibleSection(section, servesSearch(tableView));
    if (!shown)
        return nullptr;
    shown->section->setSectionIndex(section);
    return styler_->viewForHeaderInSection(shown->section);
}

void ClassyTable::willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &path)
{
    if (const Row row = rowAt(path, servesSearch(tableView))) {
        // The path is set before the row prepares its cell.
        row->setIndexPath(path);
        row->willDisplayCell(cell);
    }
}

void ClassyTable::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &path)
{
    if (const Row row = rowAt(path, servesSearch(tableView))) {
        row->setIndexPath(path);
        row->didSelect();
    }
}

void ClassyTable::accessoryButtonTappedForRowWithIndexPath(TableView *tableView, const IndexPath &path)
{
    if (const Row row = rowAt(path, servesSearch(tableView))) {
        row->setIndexPath(path);
        row->accessoryButtonTapped();
    }
}

TableView::EditingStyle ClassyTable::editingStyleForRowAtIndexPath(TableView *tableView, const IndexPath &path)
{
    const Row row = rowAt(path, servesSearch(tableView));
    return row ? row->editingStyle() : EditingStyle::None;
}

IndexPath ClassyTable::targetIndexPathForMove(TableView *tableView, const IndexPath &from, const IndexPath &proposed)
{
    const Row row = rowAt(from, servesSearch(tableView));
    // Rows decide where a dragged row may go; with no row there the proposal stands.
    return row ? row->targetIndexPathForMoveFromRowAtIndexPath(from, proposed) : proposed;
}
