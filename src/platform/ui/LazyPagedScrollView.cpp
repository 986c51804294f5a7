/*
 * Scrolls a horizontal strip of pages whose views are made lazily. Only pages within
 * widthToLoadPagesFromCentre_ of page_ have views, taken from a spare list or from the data
 * source; views for pages that move out of range are hidden and kept for reuse. The offset moves a
 * child content widget. applyOffset() is the only place it changes, and it runs
 * scrollViewDidScroll(), which tracks the page and snaps the offset onto a page column or row. An
 * application-wide event filter turns horizontal mouse drags and wheel turns over the view into
 * scrolling. Paging or manual page locking glides to a page at the end of a drag, and the data
 * source hears of page changes and of where a gesture ended.
 */
#include "platform/ui/LazyPagedScrollView.h"

#include "platform/Logger.h"
#include "platform/QsFormat.h"
#include "platform/ui/LazyPagedScrollViewDataSource.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cstdlib>

QS_FIXED_LOGGING(LazyPagedScrollView, LogLevelDefault)

namespace {
// Views are keyed by their page number as text.
QString pageKey(int page)
{
    return QString::number(page);
}

// Pages may be any widget (a table, say), so the tag lives in a property.
constexpr const char *tagProperty = "lazyPagedScrollViewTag";
} // namespace

int LazyPagedScrollView::tagOf(const QWidget *view)
{
    // A widget that was never tagged reads 0 here, since a missing property converts to 0.
    return view->property(tagProperty).toInt();
}

void LazyPagedScrollView::setTagOf(QWidget *view, int tag)
{
    view->setProperty(tagProperty, tag);
}

LazyPagedScrollView::LazyPagedScrollView(QWidget *parent)
    : View(parent)
    , content_(new QWidget(this))
{
    setClipsToBounds(true);
    // The content has no size until resizeContent() runs.
    content_->setGeometry(0, 0, 0, 0);
    // Drags that start over a page (a table, say) scroll the pages too.
    qApp->installEventFilter(this);
}

LazyPagedScrollView::~LazyPagedScrollView()
{
    // Stops any scroll animation that still targets this view.
    Animations::cancel(scrollAnimation_);
}

void LazyPagedScrollView::setPageWidth(int width, int height)
{
    // Takes the number of pages across and the number of view heights the content spans, not
    // pixels.
    pages_ = width;
    pagesHigh_ = height;
    resizeContent();
}

void LazyPagedScrollView::setPage(int page, bool animated)
{
    // With no pages nothing moves and page_ keeps its value.
    if (pages_ <= 0)
        return;
    // The page is clamped: with 5 pages, page 9 becomes 4 and page -2 becomes 0.
    const int n = qBound(0, page, pages_ - 1);
    const int w = pageWidth();
    const int targetX = n * w;
    // A jump of more than one page forward is never animated.
    const bool animate = animated && targetX - offset_.x() <= w;
    setContentOffset(QPoint(targetX, offset_.y()), animate);
    // Read after the move: a move that is not animated may already have tracked the page.
    const int oldPage = page_;
    page_ = n;
    updateViews();
    // The data source is told only when the page number changes.
    if (n != oldPage)
        tellDataSourceAboutNewPage();
}

void LazyPagedScrollView::incrementPage(int by)
{
    const int w = pageWidth();
    if (w <= 0)
        return;
    // Counts from the page the offset is on, which during a scroll can differ from page_.
    setPage(offset_.x() / w + by);
}

void LazyPagedScrollView::reloadViews()
{
    for (QWidget *view : std::as_const(viewIndex_)) {
        view->hide();
        view->deleteLater(); // the view may be the one whose row started the reload
    }
    viewIndex_.clear();
    for (QWidget *view : std::as_const(spareViews_))
        view->deleteLater();
    spareViews_.clear();
    // Forces updatePage() to rebuild the views and tell the data source again even when the page
    // has not changed.
    requiresPageUpdate_ = true;
    updatePage();
}

void LazyPagedScrollView::redrawViews()
{
    if (pages_ <= 0 || !dataSource_)
        return;
    // Only loaded pages in the window around page_ are refreshed; pages without a view are
    // skipped.
    for (int i = page_ - widthToLoadPagesFromCentre_; i <= page_ + widthToLoadPagesFromCentre_; ++i) {
        if (i < 0 || i >= pages_)
            continue;
        if (QWidget *view = viewForPage(i))
            dataSource_->lPScrollViewUpdateView(this, view, i);
    }
}

QWidget *LazyPagedScrollView::viewForPage(int page) const
{
    return viewIndex_.value(pageKey(page));
}

std::optional<QSize> LazyPagedScrollView::naturalSizeOfViewForPage(int page)
{
    return dataSource_ ? dataSource_->lPScrollViewNaturalSizeOfViewForPage(this, page) : std::nullopt;
}

void LazyPagedScrollView::beginZooming()
{
    if (QWidget *view = viewForZoomingInScrollView(); view && dataSource_)
        dataSource_->lPScrollViewIsZoomingView(this, view, page_);
}

void LazyPagedScrollView::setContentOffset(const QPoint &offset, bool animated)
{
    // Any running animation stops first, so the newest target wins.
    Animations::cancel(scrollAnimation_);
    scrollAnimation_ = 0;
    if (!animated) {
        applyOffset(offset);
        return;
    }
    QPointer<LazyPagedScrollView> self(this);
    // The callbacks hold only a QPointer, so a view deleted during the animation ignores the later
    // steps.
    scrollAnimation_ = Animations::animate(
        this, offset_, offset, Animations::standardDuration,
        [self](const QVariant &value) {
            if (self)
                self->applyOffset(value.toPoint());
        },
        [self](bool finished) {
            // A cancelled animation leaves decelerating_ as it is. The mouse move that cancels a
            // glide clears the flag itself.
            if (!self || !finished)
                return;
            self->scrollAnimation_ = 0;
            // Only glides started at the end of a drag count as deceleration and finish the
            // gesture.
            if (self->decelerating_) {
                self->decelerating_ = false;
                self->scrollViewDidEndDecelerating();
            }
        },
        QEasingCurve::OutCubic);
}

bool LazyPagedScrollView::trackingOrDecelerating() const
{
    return dragging_ || decelerating_;
}

void LazyPagedScrollView::applyOffset(const QPoint &offset)
{
    // An unchanged offset returns early, which also stops the re-entry when scrollViewDidScroll()
    // snaps the offset.
    if (offset == offset_)
        return;
    offset_ = offset;
    content_->move(-offset_);
    scrollViewDidScroll();
}

void LazyPagedScrollView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    // A resize to the size already laid out does nothing.
    if (size() == lastLayoutSize_)
        return;
    lastLayoutSize_ = size();
    resizeContent();
    for (QWidget *view : std::as_const(viewIndex_))
        sizeViewToPage(view, tagOf(view));
    // A new size keeps the same page in view.
    setPage(page_, false);
}

void LazyPagedScrollView::resizeContent()
{
    // The content is pages_ page widths wide and pagesHigh_ view heights tall: 4 pages at width
    // 300 in a 500-high view with pagesHigh_ 1 gives 1200 by 500.
    contentSize_ = QSize(pageWidth() * pages_, height() * pagesHigh_);
    // Placing the content at minus the offset keeps the current scroll position.
    content_->setGeometry(QRect(-offset_, contentSize_));
}

void LazyPagedScrollView::sizeViewToPage(QWidget *view, int page)
{
    // Each page sits at its own page's x and spans the full content height.
    view->setGeometry(pageWidth() * page, 0, pageWidth(), height() * pagesHigh_);
}

void LazyPagedScrollView::updateViews()
{
    // Removing first puts far views on the spare list, so insertViews() reuses them before asking
    // the data source for new ones.
    removeUnneededViews();
    insertViews();
}

void LazyPagedScrollView::removeUnneededViews()
{
    // Walks a copy, since recycleView() removes entries from viewIndex_.
    const QList<QWidget *> views = viewIndex_.values();
    for (QWidget *view : views) {
        // With a window of 1 and page_ 5, the views for pages 4 to 6 stay and the view for page 7
        // goes spare.
        if (std::abs(tagOf(view) - page_) > widthToLoadPagesFromCentre_)
            recycleView(view);
    }
}

void LazyPagedScrollView::insertViews()
{
    if (pages_ <= 0)
        return;
    for (int i = page_ - widthToLoadPagesFromCentre_; i <= page_ + widthToLoadPagesFromCentre_; ++i) {
        if (i < 0 || i >= pages_ || viewForPage(i))
            continue;
        QWidget *view = spareView();
        // When no view can be had (no data source, or the data source returns none), the remaining
        // pages stay empty.
        if (!view)
            return;
        insertViewAtPage(view, i);
    }
}

void LazyPagedScrollView::recycleView(QWidget *view)
{
    viewIndex_.remove(pageKey(tagOf(view)));
    setTagOf(view, -1);
    view->hide();
    // Reparented back to this widget, so the spare stays owned here while it is off the content.
    view->setParent(this);
    spareViews_.append(view);
}

QWidget *LazyPagedScrollView::spareView()
{
    if (!spareViews_.isEmpty())
        return spareViews_.takeLast();
    if (!dataSource_)
        return nullptr;
    QWidget *view = dataSource_->lPScrollViewNewView(this);
    // A new view is tagged -1, as recycled ones are, until insertViewAtPage() gives it a page.
    if (view)
        setTagOf(view, -1);
    return view;
}

void LazyPagedScrollView::insertViewAtPage(QWidget *view, int page)
{
    setTagOf(view, page);
    // Parenting the view to content_ makes it move with the offset.
    view->setParent(content_);
    sizeViewToPage(view, page);
    // The data source fills the view before it is shown.
    if (dataSource_)
        dataSource_->lPScrollViewUpdateView(this, view, page);
    view->show();
    viewIndex_.insert(pageKey(page), view);
}

void LazyPagedScrollView::updatePage()
{
    const int w = pageWidth();
    if (w <= 0)
        return; // nothing is on screen yet; the first layout sets the page
    // The page is the one that holds the offset's left edge: offset 450 with a width of 300 gives
    // page 1.
    const int current = offset_.x() / w;
    // Past the end, as after pages_ shrinks, the view glides back to the last page, or to page 0
    // when there are fewer than two pages.
    if (current != 0 && current >= pages_) {
        setPage(pages_ < 2 ? 0 : pages_ - 1, true);
        return;
    }
    // Same page and no pending reload: nothing to do.
    if (current == page_ && !requiresPageUpdate_)
        return;
    requiresPageUpdate_ = false;
    page_ = current;
    updateViews();
    tellDataSourceAboutNewPage();
}

void LazyPagedScrollView::scrollViewDidScroll()
{
    const int w = pageWidth();
    if (w <= 0)
        return;
    const int x = offset_.x();
    const int y = offset_.y();
    // The page is worked out again only when the offset is more than 1.2 pages from page_. At
    // width 300 with page_ 2 (x 600), an offset of 200 triggers it and an offset of 300 does not.
    if (std::abs(x - page_ * w) > 1.2 * w)
        updatePage();

    // Never diagonally: a mostly horizontal move stays on its row, a mostly vertical one on its column.
    const int m = x + w / 2;
    // nearestX rounds to the nearest page start: with w 300, x 460 gives m 610 and nearestX 600.
    const int nearestX = m - (m % w);
    // nearestY rounds y to the nearest multiple of 320: y 170 gives 320, and y 150 gives 0.
    const int nearestY = ((y + 160) / 320) * 320;
    const int dx = std::abs(offset_.x() - nearestX);
    const int dy = std::abs(offset_.y() - nearestY);
    // The axis farther from its snap point stays free and the other is pulled onto its snap point.
    // Each snap re-enters here through applyOffset(), and the second pass finds nothing left to
    // move.
    if (dx > dy) {
        if (dy >= 1)
            applyOffset(QPoint(offset_.x(), nearestY));
    } else if (dx >= 1) {
        applyOffset(QPoint(nearestX, offset_.y()));
    }
}

void LazyPagedScrollView::scrollViewWillBeginDragging()
{
    QSLogDebug("scrollViewWillBeginDragging");
    // Records the page the drag began on, for the long-drag rule when it ends.
    pageAtStartOfUserInteraction_ = page_;
    // A nonzero state makes page changes during the gesture reach the data source as unfinished
    // user selections.
    interactionState_ = 1;
}

void LazyPagedScrollView::scrollViewDidEndDragging()
{
    const int w = pageWidth();
    // A glide starts only when paging is on and the offset rests between pages. A drag that ends
    // exactly on a page start falls through and ends the gesture at once.
    if (pagingEnabled_ && w > 0 && pages_ > 0 && offset_.x() % w != 0) {
        // The platform's paging glides to the nearest page, or on to the next one after a long drag.
        int target = (offset_.x() + w / 2) / w;
        const int moved = offset_.x() - pageAtStartOfUserInteraction_ * w;
        if (target == pageAtStartOfUserInteraction_ && std::abs(moved) > w / 5)
            target += moved > 0 ? 1 : -1;
        target = qBound(0, target, pages_ - 1);
        // Marked as decelerating so that the animation's completion calls
        // scrollViewDidEndDecelerating(), which finishes the gesture.
        decelerating_ = true;
        setContentOffset(QPoint(target * w, offset_.y()), true);
        return;
    }
    doManualPageLock();
    interactionState_ = 0;
    tellDataSourceAboutFinalSelection();
}

void LazyPagedScrollView::scrollViewDidEndDecelerating()
{
    // When the lock starts its own glide, that glide sets the page; otherwise the page is read
    // from where the offset rests.
    if (!doManualPageLock())
        updatePage();
    interactionState_ = 0;
    tellDataSourceAboutFinalSelection();
}

bool LazyPagedScrollView::doManualPageLock()
{
    const int w = pageWidth();
    if (!manuallyLock_ || w <= 0)
        return false;
    // Rounds half up: offset 450 with a width of 300 gives 1.5 + 0.5, which is page 2.
    const int nearest = static_cast<int>(static_cast<double>(offset_.x()) / w + 0.5);
    // Already on a page start, so no glide is started.
    if (offset_.x() == nearest * w)
        return false;
    setPage(nearest, true);
    return true;
}

void LazyPagedScrollView::tellDataSourceAboutNewPage()
{
    if (dataSource_)
        dataSource_->lPScrollViewSwitchedToPage(this, page_);
    // During a gesture, each page change is also reported as an unfinished user selection.
    if (interactionState_ != 0)
        tellDataSourceAboutUserSelectedPageFinal(false);
}

void LazyPagedScrollView::tellDataSourceAboutFinalSelection()
{
    QSLogInfo("final selection");
    tellDataSourceAboutUserSelectedPageFinal(true);
}

void LazyPagedScrollView::tellDataSourceAboutUserSelectedPageFinal(bool finished)
{
    if (dataSource_)
        dataSource_->lPScrollViewUserSwitchedToPage(this, page_, finished);
}

bool LazyPagedScrollView::isOwnWidget(QObject *object) const
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Only this view and its descendants count, since the filter sees events for the whole
    // application.
    return widget && (widget == this || isAncestorOf(widget));
}

bool LazyPagedScrollView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press only records the start and is never consumed, so the widget under it still gets
        // it.
        if (mouse->button() == Qt::LeftButton && isOwnWidget(watched) && isEnabled()) {
            pressed_ = true;
            dragging_ = false;
            pressGlobal_ = mouse->globalPosition().toPoint();
            pressOffset_ = offset_;
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (!pressed_)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint delta = mouse->globalPosition().toPoint() - pressGlobal_;
        if (!dragging_) {
            // A drag begins only past the platform's drag distance and when the move is more
            // horizontal than vertical. Until then the moves go through to the page.
            if (std::abs(delta.x()) < QApplication::startDragDistance() || std::abs(delta.x()) <= std::abs(delta.y()))
                return false;
            dragging_ = true;
            // Grabbing the view during a glide stops the glide where it is, and the new drag takes
            // over.
            if (decelerating_) {
                decelerating_ = false;
                Animations::cancel(scrollAnimation_);
            }
            scrollViewWillBeginDragging();
        }
        // Offsets are clamped to the content: 1200-wide content in a 300-wide view keeps x between
        // 0 and 900.
        const int maxX = qMax(0, contentSize_.width() - width());
        const int maxY = qMax(0, contentSize_.height() - height());
        // Measured from the press, so the content follows the pointer from where the drag began.
        applyOffset(QPoint(qBound(0, pressOffset_.x() - delta.x(), maxX), qBound(0, pressOffset_.y() - delta.y(), maxY)));
        // Moves are consumed once dragging, so the page beneath does not also act on them.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!pressed_ || mouse->button() != Qt::LeftButton)
            return false;
        pressed_ = false;
        // A press with no drag is a tap and goes on to the page.
        if (!dragging_)
            return false;
        dragging_ = false;
        scrollViewDidEndDragging();
        return true; // the drag was not a tap on the page under it
    }
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint angle = wheel->angleDelta();
        // Only mostly horizontal wheel turns over this view change the page; vertical ones pass on
        // to the page under the pointer.
        if (!isOwnWidget(watched) || std::abs(angle.x()) <= std::abs(angle.y()))
            return false;
        // A negative horizontal angle moves one page forward and a positive one moves one page
        // back; setPage() clamps at the ends.
        setPage(page_ + (angle.x() < 0 ? 1 : -1), true);
        return true;
    }
    default:
        return false;
    }
}
