/*
 * Builds the table cell whose content is painted by the cell itself, in an overlay view it owns as
 * a child. setNeedsDisplay repaints both the cell and the overlay. layoutSubviews keeps the
 * overlay sized over the cell and on top of it.
 */
#include "screens/FastTableViewCell.h"

#include "screens/FastTableViewCellView.h"

FastTableViewCell::FastTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
    , fastContentView_(new FastTableViewCellView(this, this))
{
    // Raised so the overlay sits above the platform's content view and covers it.
    fastContentView_->raise();
}

void FastTableViewCell::setNeedsDisplay()
{
    update();
    fastContentView_->update();
}

void FastTableViewCell::drawContentView(QPainter &, const QRectF &)
{
}

void FastTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The base layout runs first and may restack the views, so the overlay is raised again
    // afterwards; qMax keeps a zero-height cell at 0 rather than -1.
    fastContentView_->setGeometry(0, 0, width(), qMax(0, height() - 1));
    fastContentView_->raise();
}
