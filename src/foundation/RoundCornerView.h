#pragma once

#include "platform/ui/View.h"

#include <QPainterPath>

// A view with chosen rounded corners: it clips itself (and can clip another view) to the rounded
// shape and strokes the outline in its foreground colour.
class RoundCornerView : public View
{
    Q_OBJECT
public:
    // Corner bits: 1 top left, 2 top right, 4 bottom left, 8 bottom right.
    enum Corner : unsigned { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };

    explicit RoundCornerView(QWidget *parent = nullptr);

    // The defaults: radius 5, the top corners, border width 1.
    void setup();

    double radius() const { return radius_; }
    void setRadius(double radius);
    unsigned corners() const { return corners_; }
    void setCorners(unsigned corners);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    // The rounded path last built.
    QPainterPath bezier() const { return bezier_; }

    // Clips view to the rounded rectangle of its bounds, these corners rounded.
    void maskView(QWidget *view);
    // maskView() with itself.
    void updateRoundedCorners();
    // The rounded path of a rectangle with these corners and radius.
    QPainterPath roundedPath(const QRectF &rect) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double radius_ = 5;
    unsigned corners_ = TopLeft | TopRight;
    double borderWidth_ = 1;
    QPainterPath bezier_;
};
