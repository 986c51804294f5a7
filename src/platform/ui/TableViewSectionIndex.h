#pragma once

#include "platform/ui/View.h"

#include <QStringList>
#include <functional>

// The strip of index titles down the right edge of a table. Pressing or dragging over it reports
// the title under the pointer, once per title reached.
class TableViewSectionIndex : public View
{
    Q_OBJECT
public:
    explicit TableViewSectionIndex(QWidget *parent = nullptr);

    QStringList titles() const { return titles_; }
    void setTitles(const QStringList &titles);
    void setTitleTapped(std::function<void(int index)> tapped);
    // The titles' colour (invalid: the tint), the strip's fill, and its fill while pressed.
    QColor titleColor() const { return titleColour_; }
    void setTitleColor(const QColor &colour);
    QColor stripColor() const { return strip_; }
    void setStripColor(const QColor &colour);
    QColor trackingColor() const { return tracking_; }
    void setTrackingColor(const QColor &colour);
    bool isTracking() const { return trackingActive_; }
    // The title at a point of the strip; -1 when there is none.
    int indexAt(const QPoint &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void track(const QPoint &point);
    qreal lineHeight() const;

    QStringList titles_;
    std::function<void(int)> tapped_;
    int lastIndex_ = -1;
    QColor titleColour_;
    QColor strip_;
    QColor tracking_;
    bool trackingActive_ = false;
};
