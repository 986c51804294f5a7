#pragma once

class QWidget;

// Lets a scrolling view yield touches to subviews that scroll the other way (a horizontal slider
// in a vertical table): while a touch starts in a subview marked with a direction bit the
// scrolling view's own gestures are detached, and a touch elsewhere attaches them again. A
// view's gestures are those of a TableView (its scrolling and pinch); other views have none.
namespace UIViewMostlyScroller {

// Remembers the view's current gestures, for the two operations below.
void storeGestureRecognisers(QWidget *view);
void qsDisableRecognisers(QWidget *view);
void qsEnableRecognisers(QWidget *view);

// The direction bits a subview keeps for itself; 0 when never set. The values are the caller's.
void setNonScrollDirection(QWidget *view, unsigned mask);
unsigned nonScrollDirection(const QWidget *view);

// For a touch starting in touched inside scrollView: detaches scrollView's stored gestures when
// touched or one of its ancestors below scrollView has a direction bit in mask, else attaches
// them. Answers touched.
QWidget *mostlyScrollViewForView(QWidget *scrollView, QWidget *touched, unsigned mask);

} // namespace UIViewMostlyScroller
