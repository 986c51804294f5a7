#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

// The platform's springs and struts for any widget: when its parent is resized, the change is
// shared among the flexible parts of each axis in proportion to their lengths; with none flexible
// on an axis the widget keeps its place on it. Attached to the widget (its child) while a mask is set.
class Autoresizing : public QObject
{
    Q_OBJECT
public:
    // Mask bits.
    enum : unsigned {
        FlexibleLeftMargin = 1, FlexibleWidth = 2, FlexibleRightMargin = 4,
        FlexibleTopMargin = 8, FlexibleHeight = 16, FlexibleBottomMargin = 32
    };

    // 0 removes it.
    static void setMask(QWidget *widget, unsigned mask);
    static unsigned mask(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Autoresizing(QWidget *widget, unsigned mask);
    void watchParent();
    void parentResized(const QSize &oldSize, const QSize &newSize);

    QWidget *widget_;
    unsigned mask_;
    QPointer<QWidget> parent_;
};
