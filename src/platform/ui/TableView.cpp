/*
 * Shows sections of rows in a vertically scrolling viewport, asking a data source for counts,
 * titles and cells and a delegate for heights, header views and row events. rebuildGeometry turns
 * the counts and heights into per-section row tops in sections_. layoutContents reads those
 * against the scroll offset to pick the rows on screen: it recycles cells that left into
 * reusePool_ by reuse identifier and asks the data source for cells for rows that arrived, while
 * dequeueReusableCellWithIdentifier hands pooled cells back. Setters that change heights or
 * sources clear geometryValid_, and the next layoutContents rebuilds. Across reloadData the
 * keyboard row is found again by identity, title or place. Inserts, deletes and reloads remap
 * visible_ and animate with one progress value: removed cells fade out as ghosts, arriving cells
 * fade in and the others slide from their old tops.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewSectionIndex.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGestureEvent>
#include <QGuiApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QScrollBar>
#include <QScroller>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

QS_DEFINE_LOGGING(TableView, 7)

namespace {
// Scale applied per Ctrl+wheel notch, compounded: two notches give 1.1 squared, 1.21.
constexpr qreal wheelZoomStep = 1.1;
// Colours for section titles the table draws itself (sections without a header view) and for the
// grouped style's default background.
const QColor plainHeaderBackground(247, 247, 247);
const QColor plainHeaderText(60, 60, 60);
const QColor groupedHeaderText(109, 109, 114);
const QColor groupedBackground(239, 239, 244);

// Where a row lands after deletions (old paths) and insertions (new paths) in its section.
int shiftedRow(int section, int row, const QList<IndexPath> &deleted, const QList<IndexPath> &inserted)
{
    // Deletions are counted against the old row. Insertions are then applied in ascending order
    // against the running result, so each insertion at or before it pushes it down. Example: row
    // 3, deleted {1}, inserted {3, 0}: the deletion gives 2, insert 0 gives 3, insert 3 gives 4.
    int result = row;
    for (const IndexPath &path : deleted) {
        if (path.section() == section && path.row() < row)
            --result;
    }
    QList<int> insertedRows;
    for (const IndexPath &path : inserted) {
        if (path.section() == section)
            insertedRows.append(path.row());
    }
    // The order matters: unsorted as {3, 0}, the 3 would be tested against 2 and skipped, giving 3
    // instead of 4.
    std::sort(insertedRows.begin(), insertedRows.end());
    for (int insertedRow : insertedRows) {
        if (insertedRow <= result)
            ++result;
    }
    return result;
}
} // namespace

TableView::TableView(Style style, QWidget *parent) : QAbstractScrollArea(parent), style_(style)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // Grouped tables default to their grey; plain ones to white. setBackgroundColor can replace
    // either.
    background_ = style == Style::Grouped ? groupedBackground : QColor(Qt::white);
    // One arrow step on the scroll bar moves half a default row.
    verticalScrollBar()->setSingleStep(int(defaultRowHeight / 2));
    sectionIndex_ = new TableViewSectionIndex(this);
    sectionIndex_->hide();
    // A tap on an index title jumps to the section the data source maps it to.
    sectionIndex_->setTitleTapped([this](int index) { sectionIndexTitleTapped(index); });
    grabScrollGesture();
}

TableView::~TableView()
{
    // The owner (often a subclass) is gone or going: ask it nothing more.
    dataSource_ = nullptr;
    delegate_ = nullptr;
    // Cancelled so that no animation callback, which touches this table's members, runs on a table
    // being destroyed.
    Animations::cancel(animation_);
    Animations::cancel(scrollAnimation_);
    if (scrollGestureOn_)
        QScroller::ungrabGesture(viewport());
    // Every direct child cell is collected first: pooled, shown and fading ones are all viewport
    // children. The maps holding raw pointers to them are emptied before the cells are deleted.
    const QList<TableViewCell *> cells = viewport()->findChildren<TableViewCell *>(Qt::FindDirectChildrenOnly);
    visible_.clear();
    reusePool_.clear();
    ghosts_.clear();
    qDeleteAll(cells);
}

void TableView::grabScrollGesture()
{
    // Flicking by touch, where there is a touch screen to flick with.
    const QList<const QInputDevice *> devices = QInputDevice::devices();
    const bool touch = std::any_of(devices.begin(), devices.end(), [](const QInputDevice *device) {
        return device->type() == QInputDevice::DeviceType::TouchScreen;
    });
    if (!touch)
        return;
    // The gesture type is kept so gestureRecognizers and removeGestureRecognizer can recognise it.
    scrollGesture_ = QScroller::grabGesture(viewport(), QScroller::TouchGesture);
    scrollGestureOn_ = true;
}

void TableView::setDataSource(TableViewDataSource *dataSource)
{
    // No layout runs here: only the geometry is marked stale, and the next layoutContents asks the
    // new source for counts and cells.
    dataSource_ = dataSource;
    geometryValid_ = false;
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    delegate_ = delegate;
    geometryValid_ = false;
}

void TableView::setRowHeight(qreal height)
{
    // Rows for which the delegate gives no height take this one; the table is laid out again at
    // once.
    rowHeight_ = height;
    geometryValid_ = false;
    layoutContents();
}

void TableView::setSectionHeaderHeight(qreal height)
{
    sectionHeaderHeight_ = height;
    geometryValid_ = false;
    layoutContents();
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    separatorStyle_ = style;
    // Only the cells on screen are changed here. Cells shown later get the style from
    // prepareCellForDisplay.
    for (const auto &[path, cell] : visible_)
        cell->setSeparatorVisible(style != SeparatorStyle::None);
}

void TableView::setBackgroundColor(const QColor &colour)
{
    background_ = colour;
    viewport()->update();
}

void TableView::setTableHeaderView(QWidget *view)
{
    replaceEdgeView(headerView_, view);
}

void TableView::setTableFooterView(QWidget *view)
{
    replaceEdgeView(footerView_, view);
}

void TableView::setTopInset(int inset)
{
    if (inset == topInset_)
        return;
    topInset_ = inset;
    // The viewport moves down and the table lays itself out again at its new height.
    setViewportMargins(0, inset, 0, 0);
}

void TableView::replaceEdgeView(QPointer<QWidget> &slot, QWidget *view)
{
    // Replacing a view with itself does nothing, so its event filter is never installed twice.
    if (view == slot)
        return;
    // The old view is only hidden and unwatched. It is neither deleted nor taken out of the
    // viewport.
    if (slot) {
        slot->removeEventFilter(this);
        slot->hide();
    }
    slot = view;
    if (view) {
        // Made a viewport child so layoutContents can move it with the rows; the filter makes its
        // later resizes lay the table out again.
        view->setParent(viewport());
        view->installEventFilter(this);
        view->show();
    }
    geometryValid_ = false;
    layoutContents();
}

bool TableView::eventFilter(QObject *watched, QEvent *event)
{
    // A header or footer height change moves every row below it. Resizes sent while layoutContents
    // itself sets their geometry are ignored, so a layout never marks its own geometry stale.
    if (event->type() == QEvent::Resize && (watched == headerView_ || watched == footerView_) && !layingOut_) {
        geometryValid_ = false;
        layoutContents();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---- structure and geometry

void TableView::reloadData()
{
    // Ends any row animation first, so ghosts are back in the pool and visible_ holds only real
    // rows before they are all recycled.
    finishAnimation();
    // A row held down by the button stays held when it is still there afterwards.
    const IndexPath pressedPath = pressedCell_ ? indexPathForCell(pressedCell_) : IndexPath();
    const QString pressedTitle = pressedCell_ ? pressedCell_->textLabel()->text() : QString();
    // The window system sends the release to the widget that took the press: the row at the held
    // place is shown by that same cell again.
    heldCell_ = pressedCell_;
    heldPath_ = pressedPath;
    // The row the keyboard is on is kept too, found again by what it stands for, else its title.
    const IndexPath wasSelected = selected_;
    // When no title was remembered, the title shown in the selected row's cell is used, as long as
    // that row is on screen.
    const bool selectedShown = visible_.count(selected_) > 0;
    const QString selectedTitle =
        selectedTitle_.isNull() && selectedShown ? visible_.at(selected_)->textLabel()->text() : selectedTitle_;
    const QString chosenIdentity = chosenIdentity_;
    // Tried in this order: first the row the user chose, then the row standing in for it. Null
    // entries are skipped by rowToKeep.
    const QStringList identities{chosenIdentity, selectedIdentity_};
    // The selected row's flat place across all sections. When neither identity nor title matches,
    // the kept row is the nearest one to this place.
    const int selectedPlace = position(selected_);
    // Where it shows in the viewport, when it is on screen: it stays there.
    const int selectedY = selectedShown ? rectForRowAtIndexPath(selected_).top() - contentOffset() : 0;
    // All shown cells go back to the pool, so the layout below builds every row anew, mostly from
    // reused cells.
    for (const auto &[path, cell] : visible_)
        enqueue(cell);
    visible_.clear();
    for (auto &[section, header] : headerWidgets_) {
        // Hidden at once: a header going away must not show over the new rows until it is deleted.
        if (header) {
            header->hide();
            header->deleteLater();
        }
    }
    headerWidgets_.clear();
    // The selection state is cleared here and set again after the layout by select, so a row that
    // disappeared is never left selected.
    selected_ = {};
    selectedTitle_.clear();
    selectedIdentity_.clear();
    chosenIdentity_.clear();
    pressedCell_ = nullptr;
    dragCell_ = nullptr;
    // Geometry first, then the scroll range, then the index, which may narrow the cells, then the
    // cells themselves.
    rebuildGeometry();
    updateScrollRange();
    updateSectionIndex();
    layoutContents();
    // After the layout: a row on screen shows its title in its cell.
    if (const IndexPath kept = rowToKeep(wasSelected, selectedPlace, identities, selectedTitle); kept.isValid()) {
        // Keeps the row at the same height in the viewport. Example: selected row at content top
        // 440 with offset 400, so selectedY is 40; if the kept row now starts at 520, the offset
        // becomes 480.
        if (selectedShown)
            setContentOffset(rectForRowAtIndexPath(kept).top() - selectedY);
        // Selected without telling the delegate, since nothing was chosen by the user.
        select(kept, false);
        // A row standing in for one that is not listed now gives way to it when it comes back.
        if (!chosenIdentity.isNull())
            chosenIdentity_ = chosenIdentity;
    }
    viewport()->update();
    // Cleared so that later dequeues hand out pooled cells in their usual order.
    heldCell_ = nullptr;
    heldPath_ = IndexPath();
    // The press is restored only while the left button is still down; otherwise the release has
    // already happened.
    if (pressedPath.isValid() && (QGuiApplication::mouseButtons() & Qt::LeftButton))
        keepPress(pressedPath, pressedTitle);
}

void TableView::keepPress(const IndexPath &path, const QString &title)
{
    // The row at the same place is the one pressed when it shows the same title; another row
    // that came there meanwhile was not pressed.
    TableViewCell *cell = cellForRowAtIndexPath(path);
    if (!cell || cell->textLabel()->text() != title)
        return;
    pressedCell_ = cell;
    // Highlighted without animation, so the held row looks unchanged across the reload.
    cell->setHighlighted(true, false);
}

void TableView::rebuildGeometry()
{
    sections_.clear();
    // Content starts below the table header view, when it has one and that view is not hidden.
    qreal y = headerView_ && !headerView_->isHidden() ? headerView_->height() : 0;
    // A negative count from the data source counts as zero sections; the same holds for row counts
    // below.
    const int count = dataSource_ ? std::max(0, dataSource_->numberOfSections(this)) : 0;
    sections_.resize(count);
    for (int s = 0; s < count; ++s) {
        SectionGeometry &geometry = sections_[s];
        if (style_ == Style::Grouped)
            y += groupedMargin;
        geometry.top = y;
        geometry.title = dataSource_->titleForHeaderInSection(this, s);
        const std::optional<qreal> header = delegate_ ? delegate_->heightForHeaderInSection(this, s) : std::nullopt;
        // A delegate height wins, clamped to at least 0. Without one, only a section with a
        // non-empty title gets sectionHeaderHeight_; the others get none.
        geometry.headerHeight = header ? std::max<qreal>(0, *header) : (geometry.title.isEmpty() ? 0 : sectionHeaderHeight_);
        y += geometry.headerHeight;
        const int rows = std::max(0, dataSource_->numberOfRowsInSection(this, s));
        // rowTops has one more entry than there are rows: entry r is row r's top, and the last
        // entry is the section's bottom, so row r's height is rowTops[r+1] - rowTops[r]. Example:
        // two rows of 44 below a top at 0 give {0, 44, 88}.
        geometry.rowTops.resize(size_t(rows) + 1);
        for (int r = 0; r < rows; ++r) {
            geometry.rowTops[size_t(r)] = y;
            const std::optional<qreal> height =
                delegate_ ? delegate_->heightForRowAtIndexPath(this, IndexPath(s, r)) : std::nullopt;
            y += height ? std::max<qreal>(0, *height) : rowHeight_;
        }
        geometry.rowTops[size_t(rows)] = y;
        geometry.bottom = y;
    }
    // One more margin follows the last section, and only when there is at least one section.
    if (style_ == Style::Grouped && count > 0)
        y += groupedMargin;
    if (footerView_ && !footerView_->isHidden())
        y += footerView_->height();
    contentHeight_ = y;
    geometryValid_ = true;
}

void TableView::updateScrollRange()
{
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    // The largest offset shows the content's last pixel at the viewport bottom. Example: content
    // 1000.4 high, page 600, giving a maximum of 401; content shorter than a page cannot scroll.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(contentHeight_)) - page));
}

int TableView::numberOfRowsInSection(int section) const
{
    // Sections out of range count as having no rows, which rowExists and the keyboard moves rely
    // on.
    if (section < 0 || section >= int(sections_.size()))
        return 0;
    return sections_[size_t(section)].rowCount();
}

bool TableView::rowExists(const IndexPath &path) const
{
    return path.isValid() && path.row() < numberOfRowsInSection(path.section());
}

int TableView::cellLeft() const
{
    return style_ == Style::Grouped ? int(groupedMargin) : 0;
}

int TableView::cellWidth() const
{
    // Grouped cells are inset by the margin on both sides, and the section index strip takes its
    // width from the right.
    int width = viewport()->width() - 2 * cellLeft();
    if (isSectionIndexShown())
        width -= int(sectionIndexWidth);
    return std::max(0, width);
}

QRect TableView::rectForRowAtIndexPath(const IndexPath &path) const
{
    if (!rowExists(path))
        return {};
    const SectionGeometry &geometry = sections_[size_t(path.section())];
    const qreal top = geometry.rowTops[size_t(path.row())];
    const qreal bottom = geometry.rowTops[size_t(path.row()) + 1];
    // Content coordinates: callers subtract contentOffset for viewport positions. Top and height
    // are rounded, with the height taken from the difference of the two tops.
    return QRect(cellLeft(), int(std::lround(top)), cellWidth(), int(std::lround(bottom - top)));
}

QRect TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= int(sections_.size()))
        return {};
    const SectionGeometry &geometry = sections_[size_t(section)];
    // Headers span the full width minus the index strip, without the grouped inset that cells
    // have.
    return QRect(0, int(std::lround(geometry.top)), viewport()->width() - (isSectionIndexShown() ? int(sectionIndexWidth) : 0),
                 int(std::lround(geometry.headerHeight)));
}

IndexPath TableView::indexPathForRowAtPoint(const QPoint &viewportPoint) const
{
    // Converts the viewport point to content y.
    const qreal y = viewportPoint.y() + contentOffset();
    for (int s = 0; s < int(sections_.size()); ++s) {
        const SectionGeometry &geometry = sections_[size_t(s)];
        // Points in a section's header or margin, or in a section without rows, match no row.
        if (geometry.rowCount() == 0 || y < geometry.rowTops.front() || y >= geometry.bottom)
            continue;
        // upper_bound finds the first top above y; the row before it contains y. Example: tops
        // {100, 144, 188}, y 150, giving index 2, so row 1. Because y is below bottom, which is
        // the last entry, the result is never past the last row.
        const auto it = std::upper_bound(geometry.rowTops.begin(), geometry.rowTops.end(), y);
        return IndexPath(s, int(it - geometry.rowTops.begin()) - 1);
    }
    return {};
}

// ---- cells

TableViewCell *TableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    auto it = reusePool_.find(identifier);
    // Null when the pool for this identifier is empty; the data source must then make a new cell.
    if (it == reusePool_.end() || it->isEmpty())
        return nullptr;
    // While rebuilding the row that was held down, the held cell is preferred if it is pooled, so
    // the release the window system sends to that widget reaches the cell that shows the row.
    // Otherwise the most recently pooled cell is taken.
    TableViewCell *cell = heldCell_ && makingCellFor_ == heldPath_ && it->removeOne(heldCell_.data())
        ? heldCell_.data()
        : it->takeLast();
    // Run on every cell handed out, including the held one.
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(TableViewCell *cell)
{
    // A recycled cell must not stay the pressed one, or its release would select whatever row it
    // shows next.
    if (cell == pressedCell_)
        pressedCell_ = nullptr;
    cell->willMoveToSuperview(nullptr);
    cell->hide();
    // Restores full opacity, since a fade may have left the cell part-transparent.
    cell->setAlpha(1);
    if (cell->reuseIdentifier().isEmpty()) {
        // Cannot be handed out again; it may be handling the event that led here.
        cell->deleteLater();
        return;
    }
    // Pooled cells stay hidden viewport children until handed out again or the table is destroyed.
    reusePool_[cell->reuseIdentifier()].append(cell);
}

void TableView::adoptCell(TableViewCell *cell)
{
    cell->willMoveToSuperview(viewport());
    // Reparenting happens only for cells from outside the viewport. A queued keepDrawn is then
    // asked for, which re-enables updates on viewport children.
    if (cell->parentWidget() != viewport()) {
        cell->setParent(viewport());
        keepDrawnLater();
    }
    cell->setTableView(this);
    // A cell handed out of the pool again is no longer waiting.
    auto it = reusePool_.find(cell->reuseIdentifier());
    if (it != reusePool_.end())
        it->removeAll(cell);
}

void TableView::updateEditingControls(TableViewCell *cell, const IndexPath &path)
{
    const bool editable = canEditRow(path);
    const bool deletable = editable && editingStyleForRow(path) == EditingStyle::Delete;
    // A row is movable only when it is also editable and the data source allows moving it.
    const bool movable = editable && dataSource_ && dataSource_->canMoveRowAtIndexPath(this, path);
    cell->setEditingControls(editable, deletable, movable);
}

void TableView::prepareCellForDisplay(TableViewCell *cell, const IndexPath &path)
{
    cell->setSeparatorVisible(separatorStyle_ != SeparatorStyle::None);
    updateEditingControls(cell, path);
    // A reused cell may still carry its previous row's editing or selection state. It is corrected
    // without animation, and only where it differs.
    if (cell->isEditing() != editing_)
        cell->setEditing(editing_, false);
    if (cell->isSelected() != (path == selected_))
        cell->setSelected(path == selected_, false);
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &path) const
{
    const auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

QList<TableViewCell *> TableView::visibleCells() const
{
    QList<TableViewCell *> cells;
    // visible_ is an ordered map, so cells come in row order, as IndexPath sorts them.
    for (const auto &[path, cell] : visible_)
        cells.append(cell);
    return cells;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> paths;
    for (const auto &[path, cell] : visible_)
        paths.append(path);
    return paths;
}

IndexPath TableView::indexPathForCell(const TableViewCell *cell) const
{
    // Linear search. Pooled and fading cells show no row, so they give an invalid path.
    for (const auto &[path, shown] : visible_) {
        if (shown == cell)
            return path;
    }
    return {};
}

int TableView::liveCellCount() const
{
    // Counts every cell the viewport holds, pooled and fading ones included, not only the cells on
    // screen.
    return int(viewport()->findChildren<TableViewCell *>(Qt::FindDirectChildrenOnly).size());
}

// ---- layout

int TableView::contentOffset() const
{
    return verticalScrollBar()->value();
}

void TableView::setContentOffset(int y, bool animated)
{
    // A new offset always replaces a running scroll animation.
    Animations::cancel(scrollAnimation_);
    scrollAnimation_ = 0;
    // Clamped to the scroll range, so negative or too large targets stop at the ends.
    const int target = std::clamp(y, 0, verticalScrollBar()->maximum());
    // Jumps when unanimated, when animations are off, or when already there. Each value set on the
    // scroll bar relays out through scrollContentsBy.
    if (!animated || !Animations::enabled() || target == contentOffset()) {
        verticalScrollBar()->setValue(target);
        return;
    }
    scrollAnimation_ = Animations::animate(
        this, contentOffset(), target, animationDuration,
        [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); },
        [this](bool) { scrollAnimation_ = 0; });
}

void TableView::scrollToRowAtIndexPath(const IndexPath &path, ScrollPosition position, bool animated)
{
    const QRect rect = rectForRowAtIndexPath(path);
    // Rows that do not exist give an empty rect, and so do zero-height rows; either way nothing
    // scrolls.
    if (rect.isEmpty())
        return;
    const int page = viewport()->height();
    int y = contentOffset();
    switch (position) {
    case ScrollPosition::Top:
        y = rect.top();
        break;
    case ScrollPosition::Middle:
        y = rect.center().y() - page / 2;
        break;
    case ScrollPosition::Bottom:
        // QRect's bottom is top + height - 1, hence the +1 to reach the row's end.
        y = rect.bottom() + 1 - page;
        break;
    case ScrollPosition::None:
        // Scrolls as little as possible. Example: page 600, offset 0, a row from 700 to 744 gives
        // offset 144. A row already fully shown leaves the offset as it is.
        if (rect.top() < y)
            y = rect.top();
        else if (rect.bottom() + 1 > y + page)
            y = rect.bottom() + 1 - page;
        break;
    }
    setContentOffset(y, animated);
}

void TableView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range comes first, since the layout reads the offset the scroll bar clamps to it. The
    // index comes before the layout because it changes the cell width.
    updateScrollRange();
    updateSectionIndex();
    layoutContents();
    focusMark_.widgetResized();
}

void TableView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    focusMark_.focusChanged(true, event->reason());
}

void TableView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    focusMark_.focusChanged(false, event->reason());
}

void TableView::scrollContentsBy(int, int)
{
    // Cells are placed from absolute tops minus the current offset, so the deltas are ignored and
    // everything is placed again.
    layoutContents();
    viewport()->update();
}

void TableView::layoutContents()
{
    // Guards against re-entry: data source, delegate and child geometry changes made during the
    // layout can call back into it.
    if (layingOut_)
        return;
    layingOut_ = true;
    if (!geometryValid_) {
        rebuildGeometry();
        updateScrollRange();
        updateSectionIndex();
    }
    const int offset = contentOffset();
    // y0 and y1 bound the visible band in content coordinates.
    const qreal y0 = offset;
    const qreal y1 = offset + viewport()->height();
    const int areaWidth = viewport()->width() - (isSectionIndexShown() ? int(sectionIndexWidth) : 0);
    if (headerView_ && !headerView_->isHidden())
        headerView_->setGeometry(0, -offset, areaWidth, headerView_->height());
    if (footerView_ && !footerView_->isHidden())
        footerView_->setGeometry(0, int(contentHeight_ - footerView_->height()) - offset, areaWidth, footerView_->height());

    // The rows on screen now.
    std::vector<IndexPath> wanted;
    for (int s = 0; s < int(sections_.size()); ++s) {
        const SectionGeometry &geometry = sections_[size_t(s)];
        // Sections fully outside the band, or without rows, add no cells.
        if (geometry.bottom <= y0 || geometry.top >= y1 || geometry.rowCount() == 0)
            continue;
        auto first = std::upper_bound(geometry.rowTops.begin(), geometry.rowTops.end(), y0);
        // Starts at the row whose top is the last one at or above y0, which is the row the band's
        // top edge falls in.
        int r = std::max(0, int(first - geometry.rowTops.begin()) - 1);
        for (; r < geometry.rowCount() && geometry.rowTops[size_t(r)] < y1; ++r) {
            // Only rows ending below y0 are wanted, so a row that ends exactly at the top edge, or
            // a zero-height row there, gets no cell.
            if (geometry.rowTops[size_t(r) + 1] > y0)
                wanted.emplace_back(s, r);
        }
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        // wanted is built section by section, row by row; the binary search needs IndexPath's
        // ordering to agree with that. The dragged cell is kept even off-screen, because it
        // follows the pointer.
        if (std::binary_search(wanted.begin(), wanted.end(), it->first) || it->second == dragCell_) {
            ++it;
        } else {
            // A leaving cell is dropped from the animation lists so that no frame touches a pooled
            // cell.
            animationStartTops_.erase(it->second);
            fadingIn_.removeAll(it->second);
            enqueue(it->second);
            it = visible_.erase(it);
        }
    }
    std::vector<std::pair<IndexPath, TableViewCell *>> added;
    for (const IndexPath &path : wanted) {
        if (visible_.count(path))
            continue;
        // Set only while the data source builds the cell, so dequeueReusableCellWithIdentifier
        // knows which row it serves.
        makingCellFor_ = path;
        TableViewCell *cell = dataSource_ ? dataSource_->cellForRowAtIndexPath(this, path) : nullptr;
        makingCellFor_ = IndexPath();
        // A row for which the data source gives no cell stays empty and is asked for again on the
        // next layout.
        if (!cell)
            continue;
        adoptCell(cell);
        visible_[path] = cell;
        prepareCellForDisplay(cell, path);
        added.emplace_back(path, cell);
    }
    // Every shown cell is placed before new ones lay out their contents, so they do so at their
    // final size. The dragged cell is left where the pointer put it.
    for (const auto &[path, cell] : visible_) {
        if (cell == dragCell_)
            continue;
        const SectionGeometry &geometry = sections_[size_t(path.section())];
        const qreal top = geometry.rowTops[size_t(path.row())];
        placeCell(cell, path, top, geometry.rowTops[size_t(path.row()) + 1] - top);
    }
    // The delegate sees each new cell placed and prepared, before it is shown.
    for (const auto &[path, cell] : added) {
        cell->layoutSubviews();
        if (delegate_)
            delegate_->willDisplayCell(this, cell, path);
        cell->show();
    }
    // Ghosts stay at their old content tops while they fade; only the scroll moves them.
    for (const Ghost &ghost : ghosts_) {
        if (ghost.cell)
            ghost.cell->setGeometry(cellLeft(), int(std::lround(ghost.top)) - offset, cellWidth(), int(std::lround(ghost.height)));
    }
    layoutHeaders(y0, y1);
    keepDrawn();
    layingOut_ = false;
}

void TableView::keepDrawn()
{
    // With the viewport's own updates off, nothing is changed. Otherwise children whose updates
    // are off, but not forced off, get them back.
    if (!viewport()->updatesEnabled())
        return;
    for (QWidget *child : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->updatesEnabled() && !child->testAttribute(Qt::WA_ForceUpdatesDisabled))
            child->setUpdatesEnabled(true);
    }
}

void TableView::keepDrawnLater()
{
    // A call is queued only while the viewport's updates are off, and only one at a time. It does
    // something only if the viewport's updates are back on by the time it runs.
    if (viewport()->updatesEnabled() || keepDrawnQueued_)
        return;
    keepDrawnQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            keepDrawnQueued_ = false;
            keepDrawn();
        },
        Qt::QueuedConnection);
}

void TableView::placeCell(TableViewCell *cell, const IndexPath &, qreal top, qreal height)
{
    qreal y = top;
    const auto start = animationStartTops_.find(cell);
    if (start != animationStartTops_.end())
        y = start->second + (top - start->second) * animationProgress_;
    cell->setGeometry(cellLeft(), int(std::lround(y)) - contentOffset(), cellWidth(), int(std::lround(height)));
}

void TableView::layoutHeaders(qreal y0, qreal y1)
{
    const int offset = contentOffset();
    for (int s = 0; s < int(sections_.size()); ++s) {
        const SectionGeometry &geometry = sections_[size_t(s)];
        // A header counts as on screen when it has height and overlaps the band; off-screen header
        // widgets are dropped and asked for again when they return.
        const bool onScreen = geometry.headerHeight > 0 && geometry.top < y1 && geometry.top + geometry.headerHeight > y0;
        auto it = headerWidgets_.find(s);
        if (!onScreen) {
            if (it != headerWidgets_.end()) {
                if (it->second) {
                    // Hidden at once: until deleted it would still be drawn where it was.
                    it->second->hide();
                    it->second->deleteLater();
                }
                headerWidgets_.erase(it);
            }
            continue;
        }
        if (it == headerWidgets_.end()) {
            // Asked once per visit of the section to the screen. A null answer is stored too, so
            // the delegate is not asked again on every layout, and paintViewport draws the title
            // instead.
            QWidget *view = delegate_ ? delegate_->viewForHeaderInSection(this, s) : nullptr;
            if (view) {
                // A header is a view of its own: it fills with its window colour, not with the base
                // colour it would inherit from the scrolling area.
                view->setBackgroundRole(QPalette::Window);
                view->setParent(viewport());
                keepDrawnLater();
                view->show();
            }
            it = headerWidgets_.emplace(s, view).first;
        }
        if (it->second) {
            const QRect rect = rectForHeaderInSection(s);
            it->second->setGeometry(rect.translated(0, -offset));
        }
    }
}

bool TableView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // The table paints its viewport entirely itself and reports the event as handled.
        paintViewport(static_cast<QPaintEvent *>(event));
        return true;
    case QEvent::Gesture: {
        auto *gestureEvent = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestureEvent->gesture(Qt::PinchGesture))) {
            // The pinch is always accepted here; the handler, when there is one, gets its state
            // and total scale since it started.
            gestureEvent->accept(pinch);
            if (pinchHandler_)
                pinchHandler_(pinch->state(), pinch->totalScaleFactor());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // The row held down went away under the pointer (the rows were remade): no selection.
        if (pressedCell_ && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            pressedCell_->setHighlighted(false, false);
            pressedCell_ = nullptr;
        }
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TableView::paintViewport(QPaintEvent *event)
{
    QPainter painter(viewport());
    if (background_.isValid())
        painter.fillRect(event->rect(), background_);
    const int offset = contentOffset();
    const qreal y0 = offset;
    const qreal y1 = offset + viewport()->height();
    for (int s = 0; s < int(sections_.size()); ++s) {
        const SectionGeometry &geometry = sections_[size_t(s)];
        // Only titled sections with height that are on screen and have no header widget get a
        // drawn title.
        if (geometry.headerHeight <= 0 || geometry.title.isEmpty() || geometry.top >= y1
            || geometry.top + geometry.headerHeight <= y0)
            continue;
        const auto it = headerWidgets_.find(s);
        if (it != headerWidgets_.end() && it->second)
            continue;
        const QRect rect = rectForHeaderInSection(s).translated(0, -offset);
        // Plain headers are a filled band with a bold title centred vertically. Grouped ones draw
        // only text, bottom-aligned 4 px above the header's end and indented like the cells.
        if (style_ == Style::Plain) {
            painter.fillRect(rect, plainHeaderBackground);
            painter.setPen(plainHeaderText);
            painter.setFont(Fonts::boldSystemFont(15));
            painter.drawText(rect.adjusted(TableViewCell::horizontalMargin, 0, -TableViewCell::horizontalMargin, 0),
                             Qt::AlignVCenter | Qt::AlignLeft, geometry.title);
        } else {
            painter.setPen(groupedHeaderText);
            painter.setFont(Fonts::systemFont(13));
            painter.drawText(rect.adjusted(TableViewCell::horizontalMargin + cellLeft(), 0, -TableViewCell::horizontalMargin, -4),
                             Qt::AlignBottom | Qt::AlignLeft, geometry.title);
        }
    }
}

// ---- section index

void TableView::setSectionIndexMinimumDisplayRowCount(int count)
{
    indexMinimumRows_ = count;
    updateSectionIndex();
}

void TableView::updateSectionIndex()
{
    const QStringList titles = dataSource_ ? dataSource_->sectionIndexTitles(this) : QStringList();
    int rows = 0;
    for (const SectionGeometry &geometry : sections_)
        rows += geometry.rowCount();
    // The index shows only when the data source gives titles and the table has at least
    // indexMinimumRows_ rows in all.
    const bool show = !titles.isEmpty() && rows >= indexMinimumRows_;
    const bool changed = show != sectionIndex_->isVisible();
    sectionIndex_->setTitles(show ? titles : QStringList());
    sectionIndex_->setVisible(show);
    const QRect area = viewport()->geometry();
    // The strip sits over the right edge of the viewport, in the table's own coordinates.
    sectionIndex_->setGeometry(area.right() + 1 - int(sectionIndexWidth), area.top(), int(sectionIndexWidth), area.height());
    sectionIndex_->raise();
    // Showing or hiding the index changes the cell width, so cells are laid out again. Inside
    // layoutContents the widths are read after this call, so no second layout is needed there.
    if (changed && !layingOut_)
        layoutContents();
}

bool TableView::isSectionIndexShown() const
{
    // Reads the index's own hidden flag, so the answer does not depend on whether the table itself
    // is on screen.
    return !sectionIndex_->isHidden();
}

QStringList TableView::shownSectionIndexTitles() const
{
    return isSectionIndexShown() ? sectionIndex_->titles() : QStringList();
}

void TableView::sectionIndexTitleTapped(int index)
{
    const QStringList titles = shownSectionIndexTitles();
    if (!dataSource_ || index < 0 || index >= titles.size())
        return;
    // The data source maps the title to a section; an index outside the sections is ignored.
    const int section = dataSource_->sectionForSectionIndexTitle(this, titles.at(index), index);
    if (section < 0 || section >= int(sections_.size()))
        return;
    // Jumps, unanimated, to the section's top, header included; setContentOffset clamps near the
    // end.
    setContentOffset(int(sections_[size_t(section)].top), false);
}

// ---- selection

void TableView::select(const IndexPath &path, bool notify)
{
    if (selected_.isValid() && selected_ != path) {
        // The previous row's cell, if on screen, loses its look before the new one gets it.
        if (TableViewCell *old = cellForRowAtIndexPath(selected_))
            old->setSelected(false, false);
    }
    selected_ = path;
    // Title and identity are remembered so that reloadData can find the row again after it moved
    // or was replaced.
    selectedTitle_ = rowTitle(path);
    selectedIdentity_ = rowIdentity(path);
    chosenIdentity_ = selectedIdentity_;
    if (TableViewCell *cell = cellForRowAtIndexPath(path))
        cell->setSelected(true, false);
    // The delegate hears only about selections made by the user: clicks, Return, Enter.
    if (notify && delegate_)
        delegate_->didSelectRowAtIndexPath(this, path);
}

QString TableView::rowTitle(const IndexPath &path) const
{
    if (!rowExists(path))
        return {};
    // The data source's title wins; a null title from it falls back to the text in the row's cell,
    // if the row is on screen.
    if (dataSource_) {
        const QString title = dataSource_->titleForRowAtIndexPath(const_cast<TableView *>(this), path);
        if (!title.isNull())
            return title;
    }
    const TableViewCell *cell = cellForRowAtIndexPath(path);
    return cell ? cell->textLabel()->text() : QString();
}

QString TableView::rowIdentity(const IndexPath &path) const
{
    return dataSource_ && rowExists(path) ? dataSource_->identityForRowAtIndexPath(const_cast<TableView *>(this), path)
                                          : QString();
}

int TableView::position(const IndexPath &path) const
{
    if (!rowExists(path))
        return -1;
    // Flat place in all rows. Example: sections of 3 and 5 rows, (1, 2) gives 3 + 2 = 5.
    int place = path.row();
    for (int s = 0; s < path.section(); ++s)
        place += sections_[size_t(s)].rowCount();
    return place;
}

IndexPath TableView::nearestRowWith(const std::function<QString(const IndexPath &)> &key, const QString &value,
                                    int place) const
{
    IndexPath nearest;
    int distance = 0;
    int count = 0;
    for (int s = 0; s < int(sections_.size()); ++s) {
        for (int r = 0; r < sections_[size_t(s)].rowCount(); ++r, ++count) {
            if (key(IndexPath(s, r)) != value)
                continue;
            // Calls the key for every row. On equal distance the earlier row wins, since only a
            // strictly smaller distance replaces it. Example: place 5 with matches at 3 and 7
            // keeps 3.
            if (!nearest.isValid() || std::abs(count - place) < distance) {
                nearest = IndexPath(s, r);
                distance = std::abs(count - place);
            }
        }
    }
    return nearest;
}

IndexPath TableView::rowToKeep(const IndexPath &was, int place, const QStringList &identities, const QString &title) const
{
    // Nothing was selected, or the selection had no place: nothing is reselected.
    if (!was.isValid() || place < 0)
        return {};
    for (const QString &identity : identities) {
        if (identity.isNull())
            continue;
        if (const IndexPath same = nearestRowWith([this](const IndexPath &path) { return rowIdentity(path); }, identity, place);
            same.isValid())
            return same;
    }
    // The title is tried only after every identity has failed.
    if (!title.isNull()) {
        if (const IndexPath same = nearestRowWith([this](const IndexPath &path) { return rowTitle(path); }, title, place);
            same.isValid())
            return same;
    }
    int count = 0;
    for (const SectionGeometry &geometry : sections_)
        count += geometry.rowCount();
    // An empty table keeps no row.
    if (count == 0)
        return {};
    // The row itself went: the one now nearest its place, in its own section while that has rows.
    if (const int rows = numberOfRowsInSection(was.section()); rows > 0)
        return IndexPath(was.section(), std::min(was.row(), rows - 1));
    // Otherwise the flat place is clamped and walked back to a section. Example: counts {2, 3} and
    // place 4 give (1, 2).
    place = std::min(place, count - 1);
    for (int s = 0; s < int(sections_.size()); ++s) {
        if (place < sections_[size_t(s)].rowCount())
            return IndexPath(s, place);
        place -= sections_[size_t(s)].rowCount();
    }
    return {};
}

void TableView::selectRowAtIndexPath(const IndexPath &path, bool animated, ScrollPosition position)
{
    if (!rowExists(path))
        return;
    // Programmatic selection never notifies the delegate; with None the table does not scroll.
    select(path, false);
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath &path, bool animated)
{
    // Only the current selection can be deselected; any other path is ignored.
    if (path != selected_)
        return;
    selected_ = {};
    selectedTitle_.clear();
    selectedIdentity_.clear();
    chosenIdentity_.clear();
    if (TableViewCell *cell = cellForRowAtIndexPath(path))
        cell->setSelected(false, animated);
}

void TableView::cellPressed(TableViewCell *cell, const QPoint &point)
{
    const IndexPath path = indexPathForCell(cell);
    if (!path.isValid())
        return;
    // The table takes focus, so the arrow keys act on the rows after a click.
    setFocus(Qt::MouseFocusReason);
    if (editing_ && cell->isOnReorderControl(point)) {
        // Ends a row animation so that every cell is at its final place before the drag starts.
        // The dragged cell is then raised above the others.
        finishAnimation();
        dragCell_ = cell;
        dragFrom_ = path;
        dragGrabY_ = point.y();
        cell->raise();
        return;
    }
    // While editing, rows are not highlighted unless selection during editing is allowed.
    if (editing_ && !selectionDuringEditing_)
        return;
    pressedCell_ = cell;
    cell->setHighlighted(true, false);
}

void TableView::cellDragged(TableViewCell *cell, const QPoint &point)
{
    if (cell == dragCell_) {
        // Moves by the pointer's distance from where the cell was grabbed, keeping the cell's
        // middle inside the viewport. Example: height 44, viewport 600, giving y from -22 to 578.
        const int y = std::clamp(cell->y() + point.y() - dragGrabY_, -cell->height() / 2,
                                 viewport()->height() - cell->height() / 2);
        cell->move(cell->x(), y);
        return;
    }
    if (pressedCell_)
        pressedCell_->setHighlighted(pressedCell_->rect().contains(inPressedCell(cell, point)), false);
}

QPoint TableView::inPressedCell(TableViewCell *cell, const QPoint &point) const
{
    // After the rows were remade the pointer's events may reach another cell than the one
    // held down (the one that showed the row before).
    return pressedCell_->mapFrom(viewport(), cell->mapTo(viewport(), point));
}

void TableView::cellReleased(TableViewCell *cell, const QPoint &point)
{
    if (cell == dragCell_) {
        finishMove();
        return;
    }
    TableViewCell *pressed = pressedCell_;
    if (!pressed)
        return;
    // Checked before pressedCell_ is cleared, because inPressedCell maps through it.
    const bool inside = pressed->rect().contains(inPressedCell(cell, point));
    pressedCell_ = nullptr;
    pressed->setHighlighted(false, false);
    if (!inside)
        return;
    const IndexPath path = indexPathForCell(pressed);
    if (path.isValid())
        select(path, true);
}

void TableView::finishMove()
{
    TableViewCell *cell = dragCell_;
    dragCell_ = nullptr;
    // A drag cancelled by setEditing, or from a row that no longer exists, moves nothing.
    if (!cell || !rowExists(dragFrom_))
        return;
    // Where the dragged row's middle is, among the rows as they stand.
    const int middle = cell->geometry().center().y();
    // x is just inside the cells, so only the y decides the row.
    IndexPath proposed = indexPathForRowAtPoint(QPoint(cellLeft() + 1, middle));
    // Between rows: the last section whose top is above the middle decides. Below its rows the
    // target is its end, one less in the dragged row's own section, since that row leaves it.
    // Example: 4 rows gives (s, 3) in its own section and (s, 4) in another.
    if (!proposed.isValid()) {
        const qreal y = middle + contentOffset();
        proposed = dragFrom_;
        for (int s = 0; s < int(sections_.size()); ++s) {
            const SectionGeometry &geometry = sections_[size_t(s)];
            if (y < geometry.top)
                break;
            // Over a header: the section's first place; below its rows: its last.
            proposed = y < geometry.top + geometry.headerHeight ? IndexPath(s, 0)
                                                                : IndexPath(s, std::max(0, geometry.rowCount() - (s == dragFrom_.section() ? 1 : 0)));
        }
    }
    // The delegate may redirect the proposed target.
    const IndexPath target = delegate_ ? delegate_->targetIndexPathForMove(this, dragFrom_, proposed) : proposed;
    if (target != dragFrom_ && target.isValid() && dataSource_)
        dataSource_->moveRowAtIndexPath(this, dragFrom_, target);
    // The table is reloaded whether or not a row moved, which also puts the dragged cell back into
    // the layout.
    reloadData();
}

void TableView::cellAccessoryButtonTapped(TableViewCell *cell)
{
    const IndexPath path = indexPathForCell(cell);
    if (path.isValid() && delegate_)
        delegate_->accessoryButtonTappedForRowWithIndexPath(this, path);
}

IndexPath TableView::nextRow(const IndexPath &from, int step) const
{
    // Steps one row forward or back, crossing into neighbouring sections and skipping empty ones.
    // Example: from (0, -1) with step 1 it gives the first row.
    int s = from.section();
    int r = from.row() + step;
    while (s >= 0 && s < int(sections_.size())) {
        if (r >= 0 && r < sections_[size_t(s)].rowCount())
            return IndexPath(s, r);
        s += step;
        if (s < 0 || s >= int(sections_.size()))
            break;
        // Entering a section backwards starts at its last row. For an empty section that is -1, so
        // the loop moves past it.
        r = step > 0 ? 0 : sections_[size_t(s)].rowCount() - 1;
    }
    return {};
}

IndexPath TableView::lastRow() const
{
    const int last = numberOfSections() - 1;
    // Steps back from one past the last row of the last section, skipping empty trailing sections.
    // With no sections the path is (-1, 0), and the result is invalid.
    return nextRow(IndexPath(last, numberOfRowsInSection(last)), -1);
}

IndexPath TableView::rowAPageAway(const IndexPath &from, int step) const
{
    const int page = std::max(1, viewport()->height());
    const int start = rectForRowAtIndexPath(from).top();
    IndexPath target = nextRow(from, step);
    if (!target.isValid())
        return from;
    // Moves at least one row, then keeps going while the rows' tops stay within a page of the
    // start. Example: page 600 with 44-pixel rows from top 0 gives row 13, at 572. With no
    // neighbour, from is returned.
    for (IndexPath next = nextRow(target, step); next.isValid() && std::abs(rectForRowAtIndexPath(next).top() - start) <= page;
         next = nextRow(next, step))
        target = next;
    return target;
}

void TableView::moveKeyboardRow(const IndexPath &path, bool keepPlace)
{
    if (!rowExists(path))
        return;
    const QRect was = rectForRowAtIndexPath(selected_);
    const int offset = contentOffset();
    // The old row counts as shown if any part of it is in the viewport.
    const bool wasShown = !was.isEmpty() && was.bottom() >= offset && was.top() < offset + viewport()->height();
    select(path, false);
    // For page keys, the new row takes the screen place of the old one; the minimal scroll below
    // then only brings it fully into view.
    if (keepPlace && wasShown)
        setContentOffset(offset + rectForRowAtIndexPath(path).top() - was.top());
    scrollToRowAtIndexPath(path, ScrollPosition::None, false);
}

void TableView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        // With no selection, both Up and Down go to the first row.
        moveKeyboardRow(selected_.isValid() ? nextRow(selected_, step) : nextRow(IndexPath(0, -1), 1), false);
        event->accept();
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        moveKeyboardRow(event->key() == Qt::Key_Home ? nextRow(IndexPath(0, -1), 1) : lastRow(), false);
        event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int step = event->key() == Qt::Key_PageDown ? 1 : -1;
        moveKeyboardRow(rowExists(selected_) ? rowAPageAway(selected_, step) : nextRow(IndexPath(0, -1), 1), true);
        event->accept();
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Not a sideways scroll: Alt+Left goes back, in the screen that holds the table.
        if (event->modifiers() & Qt::AltModifier) {
            event->ignore();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (rowExists(selected_)) {
            // Return or Enter re-selects the keyboard row and notifies the delegate.
            select(selected_, true);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (rowExists(selected_)) {
            commitDeletion(selected_);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        // Shift+F10 only, with no other modifier; the Menu key with any modifiers.
        if ((event->key() == Qt::Key_Menu || event->modifiers() == Qt::ShiftModifier) && rowExists(selected_)) {
            openRowActions(selected_);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TableView::openRowActions(const IndexPath &path)
{
    // Scrolls first, so the row has a cell to check and to place the menu against.
    scrollToRowAtIndexPath(path, ScrollPosition::None, false);
    TableViewCell *cell = cellForRowAtIndexPath(path);
    // Outside editing, a detail disclosure button takes the action. Otherwise a deletable row gets
    // the Delete menu near its left end.
    if (cell && !editing_ && cell->accessoryType() == TableViewCell::AccessoryType::DetailDisclosureButton) {
        cellAccessoryButtonTapped(cell);
        return;
    }
    if (canEditRow(path) && editingStyleForRow(path) == EditingStyle::Delete) {
        const QRect row = rectForRowAtIndexPath(path).translated(0, -contentOffset());
        showContextMenu(path, viewport()->mapToGlobal(QPoint(cellLeft() + 20, row.center().y())));
    }
}

// ---- editing

bool TableView::canEditRow(const IndexPath &path) const
{
    return dataSource_ && rowExists(path) && dataSource_->canEditRowAtIndexPath(const_cast<TableView *>(this), path);
}

TableView::EditingStyle TableView::editingStyleForRow(const IndexPath &path) const
{
    // Without a delegate, every editable row is deletable.
    return delegate_ ? delegate_->editingStyleForRowAtIndexPath(const_cast<TableView *>(this), path) : EditingStyle::Delete;
}

void TableView::setEditing(bool editing, bool animated)
{
    if (editing == editing_)
        return;
    editing_ = editing;
    // Leaving editing drops a drag in progress, and the dragged cell is laid back at its row.
    if (!editing && dragCell_) {
        dragCell_ = nullptr;
        layoutContents();
    }
    const bool animate = animated && Animations::enabled();
    // Copied: a cell's editing change may make its owner reload the table.
    const auto shown = visible_;
    for (const auto &[path, cell] : shown) {
        // Skips cells no longer showing that row, since an earlier cell's change may have reloaded
        // the table.
        if (cellForRowAtIndexPath(path) != cell)
            continue;
        updateEditingControls(cell, path);
        cell->setEditing(editing, animate);
    }
}

void TableView::commitDeletion(const IndexPath &path)
{
    if (!canEditRow(path) || editingStyleForRow(path) != EditingStyle::Delete)
        return;
    // Only the data source is told; no row is removed by the table here.
    dataSource_->commitEditingStyle(this, EditingStyle::Delete, path);
}

void TableView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu key's own press opens the actions of the row the keyboard is on (keyPressEvent):
    // the platform's context menu event that comes with it would open them twice.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        return;
    }
    // Mouse menus are for the row under the pointer, and only for deletable rows; otherwise the
    // event goes on to the parent.
    const IndexPath path = indexPathForRowAtPoint(event->pos());
    if (!canEditRow(path) || editingStyleForRow(path) != EditingStyle::Delete) {
        event->ignore();
        return;
    }
    event->accept();
    showContextMenu(path, event->globalPos());
}

void TableView::showContextMenu(const IndexPath &path, const QPoint &globalPos)
{
    // Only one menu is open at a time.
    if (contextMenu_)
        contextMenu_->close();
    // Guarded: the cell may be recycled or deleted while the menu is up.
    QPointer<TableViewCell> cell = cellForRowAtIndexPath(path);
    auto *menu = new QMenu(this);
    contextMenu_ = menu;
    // Like a swipe: the one cell shows it is being edited while the menu is up.
    const bool swipe = !editing_ && cell;
    if (swipe)
        cell->setEditing(true, true);
    connect(menu, &QMenu::aboutToHide, this, [this, menu, cell, swipe] {
        // The swipe look is undone unless editing was switched on meanwhile.
        if (swipe && cell && !editing_)
            cell->setEditing(false, true);
        // After its action, which comes once the menu is hidden.
        menu->deleteLater();
    });
    QAction *remove = menu->addAction(QStringLiteral("Delete"));
    connect(remove, &QAction::triggered, this, [this, cell] {
        // The row is looked up when Delete is chosen, since rows may have moved. A cell no longer
        // shown gives an invalid path, which commitDeletion ignores.
        if (cell)
            commitDeletion(indexPathForCell(cell));
    });
    menu->popup(globalPos);
}

// ---- row changes

std::unordered_map<TableViewCell *, qreal> TableView::currentTops() const
{
    std::unordered_map<TableViewCell *, qreal> tops;
    const int offset = contentOffset();
    for (const auto &[path, cell] : visible_)
        tops[cell] = cell->y() + offset;
    return tops;
}

void TableView::insertRowsAtIndexPaths(const QList<IndexPath> &paths, RowAnimation animation)
{
    applyRowChanges({}, paths, animation);
}

void TableView::deleteRowsAtIndexPaths(const QList<IndexPath> &paths, RowAnimation animation)
{
    applyRowChanges(paths, {}, animation);
}

void TableView::applyRowChanges(const QList<IndexPath> &deleted, const QList<IndexPath> &inserted, RowAnimation animation)
{
    // With a stale geometry, the table is reloaded instead of patched.
    if (!settleBeforeRowChanges())
        return;
    // Counts the data source must report once the changes are made; a mismatch reloads the whole
    // table below.
    std::vector<int> expected = rowCounts();
    for (const IndexPath &path : deleted) {
        if (path.section() >= 0 && path.section() < int(expected.size()))
            --expected[size_t(path.section())];
    }
    for (const IndexPath &path : inserted) {
        if (path.section() >= 0 && path.section() < int(expected.size()))
            ++expected[size_t(path.section())];
    }
    auto startTops = currentTops();

    std::vector<Ghost> ghosts;
    for (const IndexPath &path : deleted) {
        const auto it = visible_.find(path);
        if (it == visible_.end())
            continue;
        // A deleted row's visible cell becomes a ghost that fades at its old place, and it does
        // not slide.
        ghosts.push_back({it->second, startTops[it->second], qreal(it->second->height())});
        startTops.erase(it->second);
        visible_.erase(it);
    }
    std::map<IndexPath, TableViewCell *> remapped;
    for (const auto &[path, cell] : visible_)
        remapped[IndexPath(path.section(), shiftedRow(path.section(), path.row(), deleted, inserted))] = cell;
    visible_.swap(remapped);
    if (selected_.isValid()) {
        // A deleted selection is cleared; otherwise it shifts like the cells.
        selected_ = deleted.contains(selected_)
                        ? IndexPath()
                        : IndexPath(selected_.section(), shiftedRow(selected_.section(), selected_.row(), deleted, inserted));
    }

    rebuildGeometry();
    // The data source's counts did not change as announced: the ghosts go back to the pool, and
    // everything is rebuilt.
    if (rowCounts() != expected) {
        QSLogError("row counts after inserting %d and deleting %d rows do not match the data source: reloading",
                   inserted.size(), deleted.size());
        enqueueGhosts(ghosts);
        reloadData();
        return;
    }
    updateScrollRange();
    updateSectionIndex();
    // None, or animations turned off, applies the change at once.
    const bool animate = animation != RowAnimation::None && Animations::enabled();
    if (!animate) {
        enqueueGhosts(ghosts);
        layoutContents();
        return;
    }
    animateRowChanges(std::move(ghosts), std::move(startTops), inserted);
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &paths, RowAnimation animation)
{
    if (!settleBeforeRowChanges())
        return;
    const bool fade = (animation == RowAnimation::Fade || animation == RowAnimation::Automatic) && Animations::enabled();
    auto startTops = currentTops();
    std::vector<Ghost> ghosts;
    for (const IndexPath &path : paths) {
        const auto it = visible_.find(path);
        if (it == visible_.end())
            continue;
        TableViewCell *old = it->second;
        visible_.erase(it);
        startTops.erase(old);
        // Old cells fade out as ghosts when fading, and otherwise go straight back to the pool.
        if (fade)
            ghosts.push_back({old, qreal(old->y() + contentOffset()), qreal(old->height())});
        else
            enqueue(old);
    }
    // Heights may have changed; the counts may not.
    const std::vector<int> counts = rowCounts();
    rebuildGeometry();
    if (rowCounts() != counts) {
        QSLogError("row counts changed while reloading %d rows: reloading the table", paths.size());
        enqueueGhosts(ghosts);
        reloadData();
        return;
    }
    updateScrollRange();
    if (!fade) {
        layoutContents();
        return;
    }
    // The same paths arrive again, so their new cells fade in over the old ones.
    animateRowChanges(std::move(ghosts), std::move(startTops), paths);
}

bool TableView::settleBeforeRowChanges()
{
    finishAnimation();
    if (geometryValid_)
        return true;
    // Returns false after the full reload, because that already took in every change, and the
    // caller stops.
    reloadData();
    return false;
}

std::vector<int> TableView::rowCounts() const
{
    std::vector<int> counts;
    for (const SectionGeometry &geometry : sections_)
        counts.push_back(geometry.rowCount());
    return counts;
}

void TableView::enqueueGhosts(const std::vector<Ghost> &ghosts)
{
    for (const Ghost &ghost : ghosts)
        enqueue(ghost.cell);
}

void TableView::animateRowChanges(std::vector<Ghost> &&ghosts, std::unordered_map<TableViewCell *, qreal> &&startTops,
                                  const QList<IndexPath> &arriving)
{
    // Ghosts and start tops take effect in the layout below, where progress 0 leaves moving cells
    // at their old tops.
    ghosts_ = std::move(ghosts);
    animationStartTops_ = std::move(startTops);
    animationProgress_ = 0;
    for (const Ghost &ghost : ghosts_) {
        // Ghosts go below the other cells while they fade.
        if (ghost.cell)
            ghost.cell->lower();
    }
    // Cells come and go at their new places; the others start where they were.
    layoutContents();
    fadingIn_.clear();
    // Only the arriving rows that got a cell on screen fade in; they start transparent, below the
    // rest.
    for (const IndexPath &path : arriving) {
        if (TableViewCell *cell = cellForRowAtIndexPath(path))
            fadingIn_.append(cell);
    }
    for (TableViewCell *cell : fadingIn_) {
        cell->setAlpha(0);
        cell->lower();
    }
    // The first frame is applied at once, before the animation's first step.
    applyAnimationFrame();
    const Animations::AnimationId id = Animations::animate(
        this, 0.0, 1.0, animationDuration,
        [this](const QVariant &value) {
            animationProgress_ = value.toReal();
            applyAnimationFrame();
        },
        [this](bool) { endAnimation(); });
    // An id is kept only while its animation runs, so finishAnimation never cancels an id that has
    // ended.
    if (Animations::isRunning(id))
        animation_ = id;
}

void TableView::applyAnimationFrame()
{
    for (const Ghost &ghost : ghosts_) {
        if (ghost.cell)
            ghost.cell->setAlpha(1 - animationProgress_);
    }
    for (TableViewCell *cell : fadingIn_)
        cell->setAlpha(animationProgress_);
    // Each frame relays out, which moves sliding cells through placeCell.
    layoutContents();
}

void TableView::endAnimation()
{
    animation_ = 0;
    animationProgress_ = 1;
    // Moved out first, so the layout at the end no longer positions the ghosts. clear leaves the
    // moved-from vector defined as empty.
    const std::vector<Ghost> ghosts = std::move(ghosts_);
    ghosts_.clear();
    for (const Ghost &ghost : ghosts) {
        if (ghost.cell)
            enqueue(ghost.cell);
    }
    for (TableViewCell *cell : fadingIn_)
        cell->setAlpha(1);
    fadingIn_.clear();
    animationStartTops_.clear();
    layoutContents();
}

void TableView::finishAnimation()
{
    // Nothing is running or left over.
    if (!animation_ && ghosts_.empty() && fadingIn_.isEmpty())
        return;
    const Animations::AnimationId id = animation_;
    animation_ = 0;
    Animations::cancel(id);
    // endAnimation runs only while ghosts, fade-ins or start tops remain, so it does not run again
    // once they are cleared.
    if (!ghosts_.empty() || !fadingIn_.isEmpty() || !animationStartTops_.empty())
        endAnimation();
}

// ---- text zoom and gestures

void TableView::setPinchHandler(PinchHandler handler)
{
    const bool had = bool(pinchHandler_);
    pinchHandler_ = std::move(handler);
    // The gesture is grabbed when a first handler arrives, unless removeGestureRecognizer took
    // pinches away, and released when the handler is cleared.
    if (pinchHandler_ && !had && !pinchRemoved_)
        viewport()->grabGesture(Qt::PinchGesture);
    else if (!pinchHandler_ && had)
        viewport()->ungrabGesture(Qt::PinchGesture);
}

QList<Qt::GestureType> TableView::gestureRecognizers() const
{
    QList<Qt::GestureType> types;
    if (scrollGestureOn_)
        types.append(scrollGesture_);
    if (pinchHandler_ && !pinchRemoved_)
        types.append(Qt::PinchGesture);
    return types;
}

void TableView::removeGestureRecognizer(Qt::GestureType type)
{
    if (type == scrollGesture_ && scrollGestureOn_) {
        QScroller::ungrabGesture(viewport());
        scrollGestureOn_ = false;
    } else if (type == Qt::PinchGesture && pinchHandler_ && !pinchRemoved_) {
        // Remembered, so that a new handler does not grab pinches again until
        // addGestureRecognizer.
        viewport()->ungrabGesture(Qt::PinchGesture);
        pinchRemoved_ = true;
    }
}

void TableView::addGestureRecognizer(Qt::GestureType type)
{
    // Re-adding the scroll gesture checks again for a touch screen.
    if (type == scrollGesture_ && type != Qt::CustomGesture && !scrollGestureOn_) {
        grabScrollGesture();
    } else if (type == Qt::PinchGesture && pinchRemoved_) {
        pinchRemoved_ = false;
        if (pinchHandler_)
            viewport()->grabGesture(Qt::PinchGesture);
    }
}

void TableView::wheelEvent(QWheelEvent *event)
{
    // Ctrl+wheel zooms through the pinch handler; without one, or with pinches removed, the wheel
    // scrolls.
    if (!(event->modifiers() & Qt::ControlModifier) || !pinchHandler_ || pinchRemoved_) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    // Wheel deltas add up to notches of 120 units. Example: 60 then 60 gives one notch on the
    // second event; -130 gives -1 notch with -10 kept for later.
    wheelZoomRemainder_ += event->angleDelta().y();
    const int notches = wheelZoomRemainder_ / 120;
    wheelZoomRemainder_ %= 120;
    if (notches == 0)
        return;
    const qreal scale = std::pow(wheelZoomStep, notches);
    // Each batch of notches is reported as one complete pinch. The handler is checked again
    // because the first call may have cleared it.
    pinchHandler_(Qt::GestureStarted, scale);
    if (pinchHandler_)
        pinchHandler_(Qt::GestureFinished, scale);
}
