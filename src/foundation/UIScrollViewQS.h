#pragma once

class QAbstractScrollArea;

// Scrolling helpers.
namespace UIScrollViewQS {

// Shows the last screenful of the content.
void scrollToBottomAnimated(QAbstractScrollArea *view, bool animated);

} // namespace UIScrollViewQS
