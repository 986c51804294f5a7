#pragma once

#include "platform/Logger.h"
#include "platform/ui/Animations.h"
#include "platform/ui/FocusMark.h"
#include "platform/ui/IndexPath.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
class TableViewSectionIndex;
class QMenu;

// A scrolling list of rows in sections, asked for everything through its data source and delegate.
// Only the rows on screen have cell widgets; a cell that scrolls away waits in a reuse queue under
// its reuse identifier until the data source dequeues it for another row. Sections may have a
// title (drawn by the table) or a header view (made by the delegate). Rows can be inserted,
// deleted and reloaded with an animation, and the table has an editing mode with a gutter on the
// left of editable rows. Main thread only.
//
// On a desktop: a click selects a row, Up/Down move the selection (Home/End to the first or last
// row, Page Up/Down by a screenful), Return selects again, the
// Delete key or the context menu deletes a deletable row; the menu key (or Shift+F10) opens the
// actions of the row the keyboard is on, as its actions button does (else its context menu);
// Alt+Left and Alt+Right go on to the screen that holds the table (back); a pinch or Ctrl+wheel is
// offered to the text-zoom handler.
class TableView : public QAbstractScrollArea
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    enum class Style { Plain = 0, Grouped = 1 };
    enum class RowAnimation { Fade = 0, Right = 1, Left = 2, Top = 3, Bottom = 4, None = 5, Middle = 6, Automatic = 100 };
    enum class ScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
    enum class EditingStyle { None = 0, Delete = 1, Insert = 2 };
    enum class SeparatorStyle { None = 0, SingleLine = 1 };

    static constexpr qreal defaultRowHeight = 44;
    static constexpr qreal defaultSectionHeaderHeight = 22;
    // The width by which editable rows move right while the table edits.
    static constexpr qreal editingGutterWidth = 38;
    static constexpr qreal sectionIndexWidth = 18;
    static constexpr qreal groupedMargin = 10;
    static constexpr double animationDuration = 0.3;

    explicit TableView(Style style = Style::Plain, QWidget *parent = nullptr);
    ~TableView() override;

    Style style() const { return style_; }

    // Neither is held: the owner keeps them alive while the table uses them. Setting either
    // (even to the same object) makes the table ask its questions afresh at the next layout.
    void setDataSource(TableViewDataSource *dataSource);
    TableViewDataSource *dataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate *delegate);
    TableViewDelegate *delegate() const { return delegate_; }

    qreal rowHeight() const { return rowHeight_; }
    void setRowHeight(qreal height);
    // The header height of titled sections when the delegate gives none.
    qreal sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(qreal height);
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);
    // Invalid: clear, the parent shows through.
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor &colour);

    // The view above the first section (a search bar, say). The table shows it at its height;
    // a view it replaces is hidden but stays the table's child.
    void setTableHeaderView(QWidget *view);
    QWidget *tableHeaderView() const { return headerView_; }
    // The view below the last section, with the same rules.
    void setTableFooterView(QWidget *view);
    QWidget *tableFooterView() const { return footerView_; }
    // Room kept above everything the table shows (a pull-to-refresh line sits there): the rows
    // and the header view move down by it, keeping their sizes.
    void setTopInset(int inset);

    // Asks the data source and delegate for everything again and shows the rows afresh.
    // The selected row stays selected when it is still there (found by its identity, else by its
    // title, the nearest of several); else the row nearest its place is selected, until a later
    // reload brings back the row of the identity last chosen (a renamed row listed again).
    virtual void reloadData();
    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRowsInSection(int section) const;

    // A waiting cell made for identifier, prepared for reuse; null when none waits.
    TableViewCell *dequeueReusableCellWithIdentifier(const QString &identifier);
    // The cell showing the row now; null when the row is not on screen.
    TableViewCell *cellForRowAtIndexPath(const IndexPath &path) const;
    QList<TableViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    // The path of a cell on screen; invalid for any other.
    IndexPath indexPathForCell(const TableViewCell *cell) const;
    // The row at a point of the viewport; invalid when there is none.
    IndexPath indexPathForRowAtPoint(const QPoint &viewportPoint) const;
    // In content coordinates (0 is the top of the table header view); empty for a path that
    // does not exist.
    QRect rectForRowAtIndexPath(const IndexPath &path) const;
    QRect rectForHeaderInSection(int section) const;
    // Every cell widget the table holds: those on screen, those waiting for reuse and those
    // still animating away.
    int liveCellCount() const;

    qreal contentHeight() const { return contentHeight_; }
    int contentOffset() const;
    void setContentOffset(int y, bool animated = false);
    void scrollToRowAtIndexPath(const IndexPath &path, ScrollPosition position, bool animated);

    void selectRowAtIndexPath(const IndexPath &path, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath &path, bool animated);
    IndexPath indexPathForSelectedRow() const { return selected_; }
    bool allowsSelectionDuringEditing() const { return selectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { selectionDuringEditing_ = allows; }

    // Changes announced after the data source changed; paths of deletions and reloads are the
    // old ones, of insertions the new ones. A count that does not match the data source's
    // afterwards is logged and the table reloads.
    virtual void insertRowsAtIndexPaths(const QList<IndexPath> &paths, RowAnimation animation);
    virtual void deleteRowsAtIndexPaths(const QList<IndexPath> &paths, RowAnimation animation);
    virtual void reloadRowsAtIndexPaths(const QList<IndexPath> &paths, RowAnimation animation);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);

    // The section index is shown when the data source gives titles and the table has at least
    // this many rows.
    int sectionIndexMinimumDisplayRowCount() const { return indexMinimumRows_; }
    void setSectionIndexMinimumDisplayRowCount(int count);
    bool isSectionIndexShown() const;
    // The index strip's titles as shown (empty when hidden).
    QStringList shownSectionIndexTitles() const;
    // The index strip, for its colours.
    TableViewSectionIndex *sectionIndex() const { return sectionIndex_; }
    // What a tap on the index title at index does: asks the data source for the section and,
    // when it answers one (0 or more), scrolls that section to the top.
    void sectionIndexTitleTapped(int index);

    // Text zoom: handler gets each pinch's state and its scale since it began (a Ctrl+wheel notch
    // is a whole pinch of scale 1.1 or 1/1.1). No handler: pinches are not listened to.
    using PinchHandler = std::function<void(Qt::GestureState state, qreal scale)>;
    void setPinchHandler(PinchHandler handler);
    bool hasPinchHandler() const { return bool(pinchHandler_); }

    // The gestures the table listens to on its viewport: touch scrolling, and the pinch while a
    // pinch handler is set. Removing one stops it until it is added back.
    QList<Qt::GestureType> gestureRecognizers() const;
    void removeGestureRecognizer(Qt::GestureType type);
    void addGestureRecognizer(Qt::GestureType type);

    // The deletion the user asked for (Delete key, context menu, the editing gutter's button):
    // passes it to the data source when the row is editable with the delete style.
    void commitDeletion(const IndexPath &path);

    // Called by cells, with points in the cell.
    void cellPressed(TableViewCell *cell, const QPoint &point);
    void cellDragged(TableViewCell *cell, const QPoint &point);
    void cellReleased(TableViewCell *cell, const QPoint &point);
    void cellAccessoryButtonTapped(TableViewCell *cell);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Asks the data source for the index titles again and shows or hides the strip.
    void updateSectionIndex();

private:
    struct SectionGeometry
    {
        qreal top = 0;          // where the section (its header) begins
        qreal headerHeight = 0;
        QString title;
        std::vector<qreal> rowTops; // row r spans rowTops[r] .. rowTops[r + 1]
        qreal bottom = 0;
        int rowCount() const { return int(rowTops.size()) - 1; }
    };
    struct Ghost
    {
        QPointer<TableViewCell> cell;
        qreal top; // content coordinates
        qreal height;
    };

    void rebuildGeometry();
    void updateScrollRange();
    void layoutContents();
    void placeCell(TableViewCell *cell, const IndexPath &path, qreal top, qreal height);
    void enqueue(TableViewCell *cell);
    void adoptCell(TableViewCell *cell);
    void prepareCellForDisplay(TableViewCell *cell, const IndexPath &path);
    void updateEditingControls(TableViewCell *cell, const IndexPath &path);
    void layoutHeaders(qreal y0, qreal y1);
    void paintViewport(QPaintEvent *event);
    int cellLeft() const;
    int cellWidth() const;
    bool rowExists(const IndexPath &path) const;
    bool canEditRow(const IndexPath &path) const;
    EditingStyle editingStyleForRow(const IndexPath &path) const;
    IndexPath nextRow(const IndexPath &from, int step) const;
    IndexPath lastRow() const;
    // The farthest row in the direction of step whose top is at most a screenful from the row's.
    IndexPath rowAPageAway(const IndexPath &from, int step) const;
    // Puts the keyboard on the row and scrolls it into view, keeping its place on screen when
    // it moves by a page.
    void moveKeyboardRow(const IndexPath &path, bool keepPlace);
    void select(const IndexPath &path, bool notify);
    // What the row shows as its title: the data source's answer, else its cell's while on screen.
    QString rowTitle(const IndexPath &path) const;
    // What the row stands for, when the data source says.
    QString rowIdentity(const IndexPath &path) const;
    // The row nearest place whose key reads value; invalid when none does.
    IndexPath nearestRowWith(const std::function<QString(const IndexPath &)> &key, const QString &value, int place) const;
    // The row's place counting every row of the sections before it.
    int position(const IndexPath &path) const;
    // The row to select after a reload for the row that was at place: the nearest standing for
    // one of identities (in their order), else with its title, else the one nearest its place.
    IndexPath rowToKeep(const IndexPath &was, int place, const QStringList &identities, const QString &title) const;
    // Holds the row at path down again after a reload, when it is the row pressed before.
    void keepPress(const IndexPath &path, const QString &title);
    // A point of cell in the cell held down.
    QPoint inPressedCell(TableViewCell *cell, const QPoint &point) const;
    void finishAnimation();
    // Ends a running row animation; answers false when it had to reload the whole table instead.
    bool settleBeforeRowChanges();
    std::vector<int> rowCounts() const;
    void enqueueGhosts(const std::vector<Ghost> &ghosts);
    // Fades the ghosts out and the rows now at arriving in; the others slide from startTops.
    void animateRowChanges(std::vector<Ghost> &&ghosts, std::unordered_map<TableViewCell *, qreal> &&startTops,
                           const QList<IndexPath> &arriving);
    std::unordered_map<TableViewCell *, qreal> currentTops() const;
    void applyRowChanges(const QList<IndexPath> &deleted, const QList<IndexPath> &inserted, RowAnimation animation);
    void animateTo(int y);
    void showContextMenu(const IndexPath &path, const QPoint &globalPos);
    // The row's actions button's action, else its context menu (Delete) when it has one.
    void openRowActions(const IndexPath &path);
    void endAnimation();
    void applyAnimationFrame();
    void finishMove();
    void grabScrollGesture();
    // Swaps the table header or footer view held in slot.
    void replaceEdgeView(QPointer<QWidget> &slot, QWidget *view);
    // Qt paints a window's picture (QWidget::grab, render) after sending hidden widgets their
    // pending resizes with updates off for the moment, and turns them on again without reaching
    // the children made meanwhile: cells and headers this table laid out then would never be
    // drawn. Wakes them, leaving alone any switched off on purpose.
    void keepDrawn();
    // Once back in the event loop, when a view was put in the viewport while its updates were off.
    void keepDrawnLater();

    const Style style_;
    TableViewDataSource *dataSource_ = nullptr;
    TableViewDelegate *delegate_ = nullptr;
    qreal rowHeight_ = defaultRowHeight;
    qreal sectionHeaderHeight_ = defaultSectionHeaderHeight;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    QColor background_;
    QPointer<QWidget> headerView_;
    QPointer<QWidget> footerView_;
    int topInset_ = 0;

    std::vector<SectionGeometry> sections_;
    qreal contentHeight_ = 0;
    bool geometryValid_ = false;

    std::map<IndexPath, TableViewCell *> visible_;
    QHash<QString, QList<TableViewCell *>> reusePool_;
    std::map<int, QPointer<QWidget>> headerWidgets_; // section → header view on screen
    std::vector<Ghost> ghosts_;
    std::unordered_map<TableViewCell *, qreal> animationStartTops_;
    QList<TableViewCell *> fadingIn_;
    Animations::AnimationId animation_ = 0;
    qreal animationProgress_ = 1;
    Animations::AnimationId scrollAnimation_ = 0;

    IndexPath selected_;
    // The selected row's title when it was chosen, to find it again when it is off screen.
    QString selectedTitle_;
    // What the selected row stands for, and the row last chosen (by the keyboard, a click, the
    // owner): a reload that lacked the chosen row leaves the keyboard on another until it is back.
    QString selectedIdentity_;
    QString chosenIdentity_;
    bool keepDrawnQueued_ = false;
    QPointer<TableViewCell> pressedCell_;
    // While the rows are remade under a held button: the cell held and its row, and the row whose
    // cell the data source is asked for.
    QPointer<TableViewCell> heldCell_;
    IndexPath heldPath_;
    IndexPath makingCellFor_;
    QPointer<TableViewCell> dragCell_; // a row being moved by its grip
    IndexPath dragFrom_;
    int dragGrabY_ = 0;
    bool selectionDuringEditing_ = false;
    bool editing_ = false;
    bool layingOut_ = false;

    int indexMinimumRows_ = 0;
    TableViewSectionIndex *sectionIndex_ = nullptr;

    PinchHandler pinchHandler_;
    int wheelZoomRemainder_ = 0;
    Qt::GestureType scrollGesture_ = Qt::CustomGesture;
    bool scrollGestureOn_ = false;
    bool pinchRemoved_ = false;
    QPointer<QMenu> contextMenu_;
    // Marks the table while it has the focus and the keyboard moves the focus.
    FocusMark focusMark_{this, false};
};
