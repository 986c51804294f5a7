#pragma once

class LazyPagedScrollViewDataSource;
class QWidget;

// The operations a screen uses on a paged scroller that keeps only the pages near the current one.
class LazyPagedScroller
{
public:
    virtual ~LazyPagedScroller();

    virtual void setPage(int page, bool animated) = 0;
    virtual void setPageWidth(int width, int height) = 0;
    virtual int page() const = 0;
    // Drops every page view (all are made or taken from the spares and filled again).
    virtual void reloadViews() = 0;
    // Fills the kept page views again.
    virtual void redrawViews() = 0;
    virtual LazyPagedScrollViewDataSource *dataSource() const = 0;
    virtual void setDataSource(LazyPagedScrollViewDataSource *dataSource) = 0;
    // The view showing the page, or null.
    virtual QWidget *viewForPage(int page) const = 0;
};
