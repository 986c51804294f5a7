#pragma once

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
};
