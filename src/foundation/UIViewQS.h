#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/LayoutConstraint.h"

#include <QMap>
#include <QRect>
#include <QVariantMap>
#include <functional>

class QWidget;
class View;

// Layout, search and debugging helpers of views.
namespace UIViewQS {

// A new view of the type, not yet in any parent (layout constraints place it).
template<class T>
T *autolayoutView()
{
    return new T;
}

// Reads the visual format (see VisualFormat) and installs its constraints in view; answers them.
// A format that cannot be read is logged and answers none. Options are not used (the layout is
// always left to right).
LayoutConstraintList addConstraintsWithVisualFormat(QWidget *view, const QString &format, unsigned options,
                                                    const QVariantMap &metrics, const QMap<QString, QWidget *> &views);
// Sets how much the view resists being squeezed and being stretched on the axis: 750 or more
// keeps its preferred size, below 250 lets it be squeezed and stretched freely, between them it
// keeps its preferred size where it can.
void setCompressionAndHuggingPriority(QWidget *view, double priority, Qt::Orientation axis);
// A plain view with the frame, flexible width and height (mask 18).
View *flexibleViewWithFrame(const QRect &frame);
// The view made by the interface file registered under the name; null (logged) when none is.
QWidget *viewFromNib(const QString &name);
void registerNib(const QString &name, std::function<QWidget *()> maker);
// Removes and destroys every child view.
void removeAllSubviews(QWidget *view);
// Brings the view to the front of its parent, then the parent to the front of its own, up to the top.
void bringRightToFront(QWidget *view);
// Depth-first search of the descendants for the first of that class name.
QWidget *firstViewNamed(QWidget *view, const QString &className);
// All descendants: the direct children first, then each child's descendants in turn.
QList<QWidget *> allSubviews(QWidget *view);
void setTopLeftX(QWidget *view, int x, int y);
void setOrigin(QWidget *view, const QPoint &origin);
// Centres the view in its parent, with flexible margins (mask 45).
void centreInSuperview(QWidget *view);
// Puts child at the bottom of view, with a flexible top margin (mask 8).
void positionViewAtBottom(QWidget *view, QWidget *child);
// Moves every child down by the height of a status bar laid over the window (none on a desktop).
void moveSubviewsDownInIOS7(QWidget *view);
// The origin truncated to whole device pixels; size unchanged; set only when it changes.
void alignToPixelBoundaries(QWidget *view);
void clearBackground(QWidget *view);
void setBorderWidth(QWidget *view, double width, const QColor &colour);
// Sets the tint only on views that have one.
void safeSetTintColor(QWidget *view, const QColor &colour);
// The view drawn into an image of its size at the screen's scale.
Image imageOfView(QWidget *view);
// Swaps two children's places in the front-to-back order; logs when either is not a child.
void exchangeSubview(QWidget *view, QWidget *first, QWidget *second);
// The view's next change of content cross-fades over the duration.
void useFadeToAnimateLayerChangeDuration(QWidget *view, double seconds);
// Moves the frame to target; with an overreaction f above 0 it first overshoots (0.7 of the
// duration) to the origin plus (f + 1) times the distance, then settles (0.3 of the duration).
void naturalAnimateFrame(QWidget *view, const QRect &target, double seconds, double overreaction);
// Brings every descendant whose class name contains "TransitionView" to the front and stops it clipping.
void allowViewcontrollerToOverlapNavbar(QWidget *view);
// There is no first responder to find: null.
QWidget *findFirstResponder(QWidget *view);
// Platform-log dumps of the view tree, indented by one depth shared by the dumps.
void logSubviews(QWidget *view);
void logSuperviews(QWidget *view);
void logGestureRecognisers(QWidget *view);
void showGestureRecognisers(QWidget *view);
void logTintHierarchy(QWidget *view);

} // namespace UIViewQS
