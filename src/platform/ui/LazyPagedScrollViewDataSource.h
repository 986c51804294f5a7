#pragma once

#include <QSize>
#include <optional>

class LazyPagedScroller;
class QWidget;

// Supplies and fills the page views of a LazyPagedScrollView.
class LazyPagedScrollViewDataSource
{
public:
    virtual ~LazyPagedScrollViewDataSource();

    // A new page view, when a page needs one and no spare view exists; the scroller takes it.
    virtual QWidget *lPScrollViewNewView(LazyPagedScroller *scroller) = 0;
    // The view is placed on the page (or asked to show it again).
    virtual void lPScrollViewUpdateView(LazyPagedScroller *scroller, QWidget *view, int page) = 0;
    virtual void lPScrollViewSwitchedToPage(LazyPagedScroller *scroller, int page) = 0;
    // During a user's drag the page changed (finished false), and the drag ended (true). Ignored
    // unless answered.
    virtual void lPScrollViewUserSwitchedToPage(LazyPagedScroller *scroller, int page, bool selectionFinished);
    // The size of the page's content before any zoom; nullopt (the default) when the data source
    // does not say.
    virtual std::optional<QSize> lPScrollViewNaturalSizeOfViewForPage(LazyPagedScroller *scroller, int page);
    // The page's view is being zoomed. Ignored unless answered.
    virtual void lPScrollViewIsZoomingView(LazyPagedScroller *scroller, QWidget *view, int page);
};
