#pragma once

#include "platform/ui/View.h"

#include <QList>
#include <functional>

class TabBarItem;

// The platform's tab bar: items side by side, each an image over a title with an optional badge;
// the selected one is drawn in the tint colour. A click or Return/Space on the focused bar
// chooses an item, Left/Right move the choice; each user choice runs the selection closure
// (the bar's delegate). Main thread only; the bar owns its items.
class TabBar : public View
{
    Q_OBJECT
public:
    using SelectionBlock = std::function<void(TabBarItem *item)>;

    // What every new tab bar starts with (the platform's appearance proxy), set before the first
    // tab bar is made; unset members leave the bar's own defaults.
    struct Appearance
    {
        int barStyle = 0;
        QColor tintColor;
    };
    static Appearance &appearance();

    explicit TabBar(QWidget *parent = nullptr);

    // 0 default (a dark translucent bar), 1 black (opaque black).
    int barStyle() const { return barStyle_; }
    void setBarStyle(int style);

    // Takes the items; the first becomes selected when none is.
    void setItems(const QList<TabBarItem *> &items);
    QList<TabBarItem *> items() const { return items_; }
    TabBarItem *itemWithTag(int tag) const;
    TabBarItem *selectedItem() const { return selected_; }
    // Selects without running the closure (as the platform's property does).
    void setSelectedItem(TabBarItem *item);
    void setSelectionBlock(SelectionBlock block) { selection_ = std::move(block); }

    // Where the item is drawn, and where its badge is (empty without a badge).
    QRect itemRect(const TabBarItem *item) const;
    QRect badgeRect(const TabBarItem *item) const;

    QSize intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void userSelect(TabBarItem *item);

    QList<TabBarItem *> items_;
    TabBarItem *selected_ = nullptr;
    int barStyle_ = 0;
    SelectionBlock selection_;
};
