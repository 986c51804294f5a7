#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <QList>
#include <QPointer>
#include <functional>

class BarButtonItem;
class BarItemButton;
class Label;
class NavigationItem;

// The bar over a stack of screens: shows the top item's left item (or a back button named after
// the item below), its title or title view, and its right item. 44 points high. The title is
// centred on the bar where it fits, else in the room between the side items; a back button too
// long for the title to fit beside it says "Back", then shows its chevron alone. A title view
// without a width of its own takes the whole room between the side items.
class NavigationBar : public View
{
    Q_OBJECT
public:
    // What every new bar starts with (the platform's appearance proxy): set once at launch,
    // before the first bar is made. Unset members leave the bar's own defaults.
    struct Appearance
    {
        Image backgroundImage;
        QColor tintColor;
    };
    static Appearance &appearance();

    explicit NavigationBar(QWidget *parent = nullptr);

    QList<NavigationItem *> items() const;
    void setItems(const QList<NavigationItem *> &items);
    void pushItem(NavigationItem *item);
    void popItem();
    NavigationItem *topItem() const;
    NavigationItem *backItem() const;

    // What the back button does (the navigation stack pops).
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    // The back button's title: the item below's back item title, else its title, else "Back".
    QString backTitle() const;

    QColor titleColor() const { return titleColour_; }
    void setTitleColor(const QColor &colour);
    QColor barTintColor() const { return barTint_; }
    void setBarTintColor(const QColor &colour);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    // 0 default (light), 1 black: a dark bar whose title reads white unless a title colour is set.
    int barStyle() const { return barStyle_; }
    void setBarStyle(int style);
    // Drawn over the whole bar instead of the tint fill; a null image restores the fill.
    Image backgroundImage() const { return background_; }
    void setBackgroundImage(const Image &image);
    QFont titleFont() const;
    void setTitleFont(const QFont &font);

    // The widgets shown now, for layout by containers and for tests.
    QWidget *leftWidget() const { return left_; }
    QWidget *rightWidget() const { return right_; }
    Label *titleLabel() const { return title_; }

    QSize intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutContent();
    QSize itemSize(QWidget *item) const;
    int titleWidthWanted() const;

    QList<QPointer<NavigationItem>> items_;
    std::function<void()> backAction_;
    Label *title_;
    QPointer<QWidget> left_;
    QPointer<QWidget> right_;
    QPointer<QWidget> titleView_;
    QPointer<BarButtonItem> backButtonItem_;
    QColor titleColour_ = Qt::black;
    QColor barTint_ = QColor(247, 247, 247);
    bool translucent_ = true;
    bool titleColourSet_ = false;
    int barStyle_ = 0;
    Image background_;
};
