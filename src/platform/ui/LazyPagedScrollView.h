#pragma once

#include "platform/ui/Animations.h"
#include "platform/ui/LazyPagedScroller.h"
#include "platform/ui/View.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>
#include <optional>

class LazyPagedScrollViewDataSource;

// A horizontally paging scroll view that keeps views only for the pages within
// widthToLoadPagesFromCentre of the current one: it recycles views that move out of range and
// reuses them for pages that come in, and tells its data source the current page and the end of
// each drag. A mouse drag anywhere over it (also over its pages) scrolls it; a horizontal wheel
// turns one page. Main thread only.
class LazyPagedScrollView : public View, public LazyPagedScroller
{
    Q_OBJECT
public:
    explicit LazyPagedScrollView(QWidget *parent = nullptr);
    ~LazyPagedScrollView() override;

    // Not owned: the data source outlives the scroller.
    LazyPagedScrollViewDataSource *dataSource() const override { return dataSource_; }
    void setDataSource(LazyPagedScrollViewDataSource *dataSource) override { dataSource_ = dataSource; }

    int pages() const { return pages_; }
    int pagesHigh() const { return pagesHigh_; }
    int page() const override { return page_; }
    void setPageWidth(int width, int height) override;
    void setPages(int pages) { setPageWidth(pages, 1); }
    void setPage(int page, bool animated = true) override;
    void incrementPage(int by);
    void reloadViews() override;
    void redrawViews() override;
    QWidget *viewForPage(int page) const override;
    // The view a zoom scales: the current page's.
    QWidget *viewForZoomingInScrollView() const { return viewForPage(page_); }
    // The page's size before any zoom, as the data source gives it; nullopt when it does not.
    // Nothing in the application zooms yet: these two and beginZooming() are all there is of it.
    std::optional<QSize> naturalSizeOfViewForPage(int page);
    // Tells the data source that the current page's view starts being zoomed.
    void beginZooming();

    int widthToLoadPagesFromCentre() const { return widthToLoadPagesFromCentre_; }
    void setWidthToLoadPagesFromCentre(int width) { widthToLoadPagesFromCentre_ = width; }
    bool manuallyLockToPageOnDidEndDecelerating() const { return manuallyLock_; }
    void setManuallyLockToPageOnDidEndDecelerating(bool lock) { manuallyLock_ = lock; }
    // The platform's paging: a drag that ends between pages glides to a page.
    bool pagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }

    // A page view's tag: its page number while it shows a page, -1 while it is spare.
    static int tagOf(const QWidget *view);
    static void setTagOf(QWidget *view, int tag);

    QPoint contentOffset() const { return offset_; }
    void setContentOffset(const QPoint &offset, bool animated = false);
    QSize contentSize() const { return contentSize_; }
    bool trackingOrDecelerating() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyOffset(const QPoint &offset);
    void resizeContent();
    void sizeViewToPage(QWidget *view, int page);
    void updateViews();
    void removeUnneededViews();
    void insertViews();
    void recycleView(QWidget *view);
    QWidget *spareView();
    void insertViewAtPage(QWidget *view, int page);
    void updatePage();
    void scrollViewDidScroll();
    void scrollViewWillBeginDragging();
    void scrollViewDidEndDragging();
    void scrollViewDidEndDecelerating();
    bool doManualPageLock();
    void tellDataSourceAboutNewPage();
    void tellDataSourceAboutFinalSelection();
    void tellDataSourceAboutUserSelectedPageFinal(bool finished);
    int pageWidth() const { return width(); }
    bool isOwnWidget(QObject *object) const;

    LazyPagedScrollViewDataSource *dataSource_ = nullptr;
    int pages_ = 0;
    int page_ = 0;
    int pageAtStartOfUserInteraction_ = 0;
    int widthToLoadPagesFromCentre_ = 1;
    bool manuallyLock_ = false;
    int pagesHigh_ = 0;
    bool requiresPageUpdate_ = false;
    QList<QWidget *> spareViews_;          // children of this view, hidden
    QHash<QString, QWidget *> viewIndex_;  // "%ld" of the page -> its view, a child of content_
    QSize lastLayoutSize_{0, 0};
    unsigned interactionState_ = 0;     // 1 while the user drags

    bool pagingEnabled_ = true;
    QWidget *content_ = nullptr;
    QPoint offset_;
    QSize contentSize_{0, 0};
    Animations::AnimationId scrollAnimation_ = 0;
    bool decelerating_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressGlobal_;
    QPoint pressOffset_;
};
