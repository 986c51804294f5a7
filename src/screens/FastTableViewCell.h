#pragma once

#include "platform/ui/TableViewCell.h"

class FastTableViewCellView;
class QPainter;

// A table cell that draws its content itself, in one view laid over the platform's content view:
// subclasses draw in drawContentView(). The drawn view is the cell's bounds less one point of
// height, so the separator line stays visible. Main thread only.
class FastTableViewCell : public TableViewCell
{
    Q_OBJECT
public:
    explicit FastTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    FastTableViewCellView *fastContentView() const { return fastContentView_; }
    // Redraws the cell and its drawn content.
    void setNeedsDisplay();
    // Draws the content into rect (the drawn view's bounds); this base draws nothing.
    virtual void drawContentView(QPainter &painter, const QRectF &rect);

protected:
    void layoutSubviews() override;

private:
    FastTableViewCellView *fastContentView_;
};
