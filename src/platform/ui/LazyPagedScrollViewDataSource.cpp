/*
 * Gives the data source's optional callbacks do-nothing defaults, so a data source overrides only
 * the ones it answers; the natural size defaults to none.
 */
#include "platform/ui/LazyPagedScrollViewDataSource.h"

LazyPagedScrollViewDataSource::~LazyPagedScrollViewDataSource() = default;

void LazyPagedScrollViewDataSource::lPScrollViewUserSwitchedToPage(LazyPagedScroller *, int, bool) {}

std::optional<QSize> LazyPagedScrollViewDataSource::lPScrollViewNaturalSizeOfViewForPage(LazyPagedScroller *, int)
{
    return std::nullopt;
}

void LazyPagedScrollViewDataSource::lPScrollViewIsZoomingView(LazyPagedScroller *, QWidget *, int) {}
