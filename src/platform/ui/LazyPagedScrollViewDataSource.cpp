#include "platform/ui/LazyPagedScrollViewDataSource.h"

LazyPagedScrollViewDataSource::~LazyPagedScrollViewDataSource() = default;

void LazyPagedScrollViewDataSource::lPScrollViewUserSwitchedToPage(LazyPagedScroller *, int, bool) {}
