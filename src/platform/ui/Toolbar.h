#pragma once

#include "platform/ui/View.h"

#include <QList>
#include <QPointer>

#include "platform/ui/Image.h"

class BarButtonItem;
class QHBoxLayout;

// A bar of items laid out from the left: buttons for title and image items, custom views, spaces.
// 44 points high.
class Toolbar : public View
{
    Q_OBJECT
public:
    // What every new toolbar starts with (the platform's appearance proxy), set before the
    // first toolbar is made.
    struct Appearance
    {
        Image backgroundImage;
    };
    static Appearance &appearance();

    explicit Toolbar(QWidget *parent = nullptr);

    QList<BarButtonItem *> items() const;
    // The toolbar does not own the items; an item destroyed elsewhere leaves the bar.
    void setItems(const QList<BarButtonItem *> &items, bool animated = false);
    // The widget showing an item (its button or custom view); null for spaces and strangers.
    QWidget *widgetForItem(const BarButtonItem *item) const;

    QColor barTintColor() const { return barTint_; }
    void setBarTintColor(const QColor &colour);
    // Drawn over the whole bar instead of the tint fill; a null image restores the fill.
    Image backgroundImage() const { return background_; }
    void setBackgroundImage(const Image &image);

    QSize intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    QList<QPointer<BarButtonItem>> items_;
    QList<QPointer<QWidget>> widgets_;
    QHBoxLayout *layout_;
    QColor barTint_ = QColor(247, 247, 247);
    Image background_;
};
