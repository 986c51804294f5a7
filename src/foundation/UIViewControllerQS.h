#pragma once

#include "platform/ui/TableView.h"

#include <QSize>
#include <QString>

class Screen;
class View;

// Helpers of screens: flexible root views, bar items, popover sizes and safe presentation.
namespace UIViewControllerQS {

// Gives the screen a new root view of the main screen's available area, flexible in both directions.
View *initialiseFlexibleView(Screen *screen);
// A table of the root view's size at the origin, flexible in both directions, with the screen as
// its data source and delegate where the screen is one; the caller puts it in a view.
TableView *flexibleTableViewWithStyle(Screen *screen, TableView::Style style);
// The back button that screens pushed above this one show: a plain item with the title.
void setBackButtonTitle(Screen *screen, const QString &title);
// The left bar item shows the named image in a 30 x 30 aspect-fit image view.
void setImageForLeftButton(Screen *screen, const QString &imageName);
void qsSetContentSizeForViewInPopover(Screen *screen, const QSize &size);
// The navigation bar stays opaque while the screen is on top, so its view starts below the bar.
void qsDontHideViewUnderNavbar(Screen *screen);
// Presents the screen unless it is already presented somewhere (then logs "already presented").
void safePresentModalViewController(Screen *presenter, Screen *screen, bool animated);

} // namespace UIViewControllerQS
