/*
 * Defines the scroller interface's virtual destructor once, out of line.
 */
#include "platform/ui/LazyPagedScroller.h"

LazyPagedScroller::~LazyPagedScroller() = default;
