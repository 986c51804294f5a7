/*
 * Keeps the scroll area's content widget at the view's size grown to the minimum, redoing it on
 * each resize and each change of the minimum, and switches the scroll bars once the layout has
 * settled.
 */
#include "platform/ui/MinSizeScrollView.h"

#include <QResizeEvent>
#include <QTimer>

MinSizeScrollView::MinSizeScrollView(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setWidget(new QWidget);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sizeContent();
}

void MinSizeScrollView::setMinContentSize(const QSize &size)
{
    minContentSize_ = size;
    sizeContent();
}

QSize MinSizeScrollView::contentSize() const
{
    return widget()->size();
}

void MinSizeScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    sizeContent();
}

void MinSizeScrollView::sizeContent()
{
    widget()->resize(size().expandedTo(minContentSize_));
    // Deferred to the next event-loop turn so the policies are read against the settled size; for
    // example, a width of 300 with a minimum of 400 shows the horizontal bar.
    QTimer::singleShot(0, this, &MinSizeScrollView::updateScrollbars);
}

void MinSizeScrollView::updateScrollbars()
{
    setHorizontalScrollBarPolicy(width() < minContentSize_.width() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(height() < minContentSize_.height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
