/*
 * Scrolls a scroll area to its bottom by animating its vertical scroll bar from its current value
 * to its maximum.
 */
#include "foundation/UIScrollViewQS.h"

#include "platform/ui/Animations.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollBar>

namespace UIScrollViewQS {

void scrollToBottomAnimated(QAbstractScrollArea *view, bool animated)
{
    if (!view)
        return;
    QScrollBar *bar = view->verticalScrollBar();
    // The guarded pointer turns callbacks that arrive after the bar is destroyed into no-ops.
    QPointer<QScrollBar> guard(bar);
    // The maximum is read once at the start, so content added during the animation is not
    // followed; a duration of 0 applies the change with no animation.
    Animations::animate(bar, bar->value(), bar->maximum(), animated ? Animations::standardDuration : 0.0,
                        [guard](const QVariant &v) {
                            if (guard)
                                guard->setValue(v.toInt());
                        });
}

} // namespace UIScrollViewQS
