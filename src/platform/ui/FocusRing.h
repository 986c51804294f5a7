#pragma once

#include <QWidget>

// The mark of the control that has the keyboard's focus: a light ring with a dark line inside it,
// drawn just inside the control's bounds over everything the control shows, so that it reads on
// light and dark grounds alike, and a faint light wash over the control within. It takes no mouse
// and no focus.
class FocusRing final : public QWidget
{
    Q_OBJECT
public:
    explicit FocusRing(QWidget *control);

    // Follows the control's bounds and shows above its other children.
    void place();

    static constexpr qreal lightWidth = 3;
    static constexpr qreal darkWidth = 1;

protected:
    void paintEvent(QPaintEvent *event) override;
};
