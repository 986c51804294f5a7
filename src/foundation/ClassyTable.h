#pragma once

#include "platform/Logger.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewSearchDelegate.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class CT_CellController;
class CT_CellStyler;
class CT_Section;
class TableViewSearchBar;
class TableViewSearchController;

// The table of every list screen: its own data source and delegate, it holds sections of rows
// (CT_Section, CT_CellController) and answers every question of the table view from them, leaving
// out hidden rows and sections and, while searching, rows that do not match. A styler gives it its
// look. It also offers a search bar, a section index on one section, text zoom by pinch, custom
// row heights and row insertion.
//
// A screen declares its table the same way every time: clearContents(); for each group
// addSection(title); for each entry copy a template row, configure the copy and addRow() it (into
// the section added last); then reloadData(). Main thread only.
class ClassyTable : public TableView,
                    public TableViewDataSource,
                    public TableViewDelegate,
                    public TableViewSearchDelegate
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using Row = std::shared_ptr<CT_CellController>;
    using Section = std::shared_ptr<CT_Section>;

    static constexpr const char *FontSizePrefKey = "CT_DefaultFontSizePref";
    static constexpr const char *CellEditingChangedNotification = "CT_TableCellEditingChanged";
    static constexpr const char *SearchChangedNotification = "QS_NotifCTSearchChanged";
    static constexpr qreal DefaultHeaderHeight = 21;
    static constexpr int SectionIndexMinimumRows = 8;
    static constexpr int DefaultFontSize = 17;
    static constexpr int MinimumFontSize = 8;
    static constexpr int MaximumFontSize = 40;

    ClassyTable(const QRect &frame, Style style, QWidget *parent = nullptr);
    ~ClassyTable() override;
    // A new table that keeps its margins in parent as parent changes size (parent owns it).
    static ClassyTable *flexibleClassyTable(const QRect &frame, Style style, QWidget *parent);
    // A new table filling view edge to edge through a layout of its own (view owns both).
    static ClassyTable *fillingView(QWidget *view, Style style);

    QString description() const;
    void logStructure() const;

    // ---- the structure
    const QList<Section> &ct_sections() const { return sections_; }
    int numberOfSectionsIncludingHidden(bool includingHidden) const;
    // Null when there is no such section.
    Section sectionAtIndex(int index, bool includingHidden) const;
    // Gives every visible row of each visible section holding row its current index path.
    void calculateIndexPathForController(CT_CellController *row);
    // The visible row at a visible position; null (logged) when there is none.
    Row cellControllerAtIndexPath(const IndexPath &path) const { return cellControllerAtIndexPath(path, searching_); }
    // The same without the log: what rows use to check the place they remember.
    CT_CellController *visibleRowAt(const IndexPath &path) const { return visibleRowAt(path, searching_); }
    void clearContents();
    Section addSection(const QString &title);
    // Into the section added last; without a section the row is not added (logged).
    void addRow(const Row &row);
    // At the visible position path (rows hidden before it are skipped over), animated.
    void insertRow(const Row &row, const IndexPath &path, RowAnimation animation);
    // Every row of every section, hidden ones included.
    QList<Row> allCells() const;
    // Rows and sections call this when what the table shows changes.
    void invalidateStructure();

    // ---- looks
    std::shared_ptr<CT_CellStyler> styler() const { return styler_; }
    // Sends the new styler styleTable().
    void setStyler(std::shared_ptr<CT_CellStyler> styler);
    qreal defaultHeaderHeight() const { return defaultHeaderHeight_; }
    void setDefaultHeaderHeight(qreal height) { defaultHeaderHeight_ = height; }
    bool useCustomRowHeights() const { return useCustomRowHeights_; }
    void setUseCustomRowHeights(bool use);
    // The table view reload, then the styler's tableDidReloadData().
    void reloadData() override;

    // ---- editing
    // Not animated (TableView::setEditing animates).
    void setEditing(bool editing);
    bool cellEditing() const { return cellEditing_; }
    // Tracks a single cell's own editing (a swipe); posts "CT_TableCellEditingChanged" on change.
    void setCellEditing(bool editing);

    // ---- section index
    // Sorts the visible section's rows by title and makes their first letters the index.
    void indexOnSection(int section);
    void clearSectionIndex();
    QStringList storedSectionIndexTitles() const { return sectionIndexTitles_; }
    int indexOfSectionForIndex() const { return indexOfSectionForIndex_; }

    // ---- text zoom
    // The stored size; 17 (stored) when none is.
    int fontSize();
    // Stores the size and gives every row's title font that size; reloads the current table.
    void setFontSize(int size);
    void enableTextZoom();
    void pinch(Qt::GestureState state, qreal scale);
    int fontSizeAtStartOfGesture() const { return fontSizeAtStartOfGesture_; }

    // ---- search
    bool searching() const { return searching_; }
    // The table showing the rows now: the search results while searching, else this table.
    TableView *currentTable();
    TableViewSearchBar *searchBar() const;
    bool searchBarVisible() const { return searchBarVisible_; }
    void setSearchBarVisible(bool visible);
    void addSearchBar();
    // A search controller on the table's search bar (made when there is none yet; an earlier
    // controller goes); contents: the screen view the results cover; null hides the search bar.
    void setSearchableWithController(QWidget *contents);
    TableViewSearchController *searchController() const;
    void setSearchActive(bool active, bool animated);
    // Hears the search callbacks first; not held.
    TableViewSearchDelegate *ctSearchDelegate() const { return ctSearchDelegate_; }
    void setCtSearchDelegate(TableViewSearchDelegate *delegate) { ctSearchDelegate_ = delegate; }

    // ---- touches for subviews that scroll the other way
    unsigned relevantNonScrollDirection() const { return relevantNonScrollDirection_; }
    // A touch starting in a subview whose non-scroll direction shares a bit with mask detaches
    // the table's own gestures until a touch starts elsewhere; 0 turns this off.
    void setRelevantNonScrollDirection(unsigned mask);

    // ---- answers to the table views (this one and the search results)
    using TableView::numberOfRowsInSection;
    using TableView::numberOfSections;
    using TableView::cellForRowAtIndexPath;
    int numberOfSections(TableView *tableView) override;
    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &path) override;
    QString titleForHeaderInSection(TableView *tableView, int section) override;
    QString titleForRowAtIndexPath(TableView *tableView, const IndexPath &path) override;
    QString identityForRowAtIndexPath(TableView *tableView, const IndexPath &path) override;
    bool canEditRowAtIndexPath(TableView *tableView, const IndexPath &path) override;
    bool canMoveRowAtIndexPath(TableView *tableView, const IndexPath &path) override;
    void commitEditingStyle(TableView *tableView, EditingStyle style, const IndexPath &path) override;
    void moveRowAtIndexPath(TableView *tableView, const IndexPath &from, const IndexPath &to) override;
    QStringList sectionIndexTitles(TableView *tableView) override;
    int sectionForSectionIndexTitle(TableView *tableView, const QString &title, int index) override;
    std::optional<qreal> heightForRowAtIndexPath(TableView *tableView, const IndexPath &path) override;
    std::optional<qreal> heightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *viewForHeaderInSection(TableView *tableView, int section) override;
    void willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &path) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &path) override;
    void accessoryButtonTappedForRowWithIndexPath(TableView *tableView, const IndexPath &path) override;
    EditingStyle editingStyleForRowAtIndexPath(TableView *tableView, const IndexPath &path) override;
    IndexPath targetIndexPathForMove(TableView *tableView, const IndexPath &from, const IndexPath &proposed) override;
    void searchWillBegin(TableViewSearchController *controller) override;
    bool shouldReloadForSearchString(TableViewSearchController *controller, const QString &text) override;
    void searchWillEnd(TableViewSearchController *controller) override;
    void searchDidEnd(TableViewSearchController *controller) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct VisibleSection
    {
        CT_Section *section;
        std::vector<CT_CellController *> rows;
    };
    // The rows the table shows now: the matching ones while searching, else all of them.
    const std::vector<VisibleSection> &visibleStructure() const { return visibleStructure(searching_); }
    const std::vector<VisibleSection> &visibleStructure(bool search) const;
    const VisibleSection *visibleSection(int section) const { return visibleSection(section, searching_); }
    const VisibleSection *visibleSection(int section, bool search) const;
    // search: among the rows that match the search, else among all.
    CT_CellController *visibleRowAt(const IndexPath &path, bool search) const;
    Row rowAt(const IndexPath &path, bool search) const;
    Row cellControllerAtIndexPath(const IndexPath &path, bool search) const;
    // Whether a table view asking is served from the search's rows: only the results table is, so
    // that this table shows (and acts on) all its rows while a search runs over it.
    bool servesSearch(const TableView *tableView) const { return searching_ && tableView != this; }
    void warnIfSearching() const;

    QList<Section> sections_;
    mutable std::vector<VisibleSection> visible_;
    mutable bool visibleValid_ = false;
    mutable std::vector<VisibleSection> searchVisible_;
    mutable bool searchVisibleValid_ = false;
    std::shared_ptr<CT_CellStyler> styler_;
    qreal defaultHeaderHeight_ = DefaultHeaderHeight;
    bool useCustomRowHeights_ = false;
    QPointer<TableViewSearchBar> searchBar_;
    bool searchBarVisible_ = false;
    bool searching_ = false;
    // What the running search looks for.
    QString searchText_;
    TableViewSearchDelegate *ctSearchDelegate_ = nullptr;
    bool cellEditing_ = false;
    unsigned relevantNonScrollDirection_ = 0;
    QStringList sectionIndexTitles_;
    QPointer<TableViewSearchController> searchController_;
    int fontSizeAtStartOfGesture_ = 0;
    int indexOfSectionForIndex_ = 0;
    // Flexible tables follow their parent's size, keeping these margins.
    bool flexible_ = false;
    QMargins flexibleMargins_;
    ulong lastTouchTimestamp_ = 0;
};
