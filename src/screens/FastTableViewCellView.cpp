/*
 * Paints a cell's content by calling back into the cell that owns it. The view takes no clicks and
 * is not opaque, so the cell underneath still gets the input.
 */
#include "screens/FastTableViewCellView.h"

#include "screens/FastTableViewCell.h"

#include <QPainter>

FastTableViewCellView::FastTableViewCellView(FastTableViewCell *cell, QWidget *parent)
    : View(parent)
    , cell_(cell)
{
    // With opaque painting off, Qt fills in what lies behind before paintEvent runs, so the cell
    // may leave parts undrawn.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Clicks belong to the cell underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FastTableViewCellView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // cell_ is not owned; the cell is also this view's parent, so it outlives the view.
    cell_->drawContentView(painter, QRectF(rect()));
}
