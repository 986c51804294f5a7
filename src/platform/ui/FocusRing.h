#pragma once

#include <QWidget>

// The mark of the widget that has the keyboard's focus: a light ring with a dark line inside it,
// drawn just inside the widget's bounds over everything the widget shows, so that it reads on
// light and dark grounds alike, and (on a control) a faint light wash within. It takes no mouse
// and no focus.
class FocusRing final : public QWidget
{
    Q_OBJECT
public:
    FocusRing(QWidget *widget, bool wash);

    // Follows the widget's bounds and shows above its other children.
    void place();

    static constexpr qreal lightWidth = 3;
    static constexpr qreal darkWidth = 1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool wash_;
};
