#pragma once

#include "platform/ui/View.h"

#include <QList>
#include <QPointer>

class BarButtonItem;
class QHBoxLayout;

// A bar of items laid out from the left: buttons for title and image items, custom views, spaces.
// 44 points high.
class Toolbar : public View
{
    Q_OBJECT
public:
    explicit Toolbar(QWidget *parent = nullptr);

    QList<BarButtonItem *> items() const;
    // The toolbar does not own the items; an item destroyed elsewhere leaves the bar.
    void setItems(const QList<BarButtonItem *> &items, bool animated = false);
    // The widget showing an item (its button or custom view); null for spaces and strangers.
    QWidget *widgetForItem(const BarButtonItem *item) const;

    QColor barTintColor() const { return barTint_; }
    void setBarTintColor(const QColor &colour);

    QSize intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    QList<QPointer<BarButtonItem>> items_;
    QList<QPointer<QWidget>> widgets_;
    QHBoxLayout *layout_;
    QColor barTint_ = QColor(247, 247, 247);
};
