#pragma once

#include "platform/ui/Image.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// An item of a toolbar or navigation bar: a title or image button, a custom view, or a flexible or
// fixed space. Its action runs with its target; an item whose target has gone does nothing.
class BarButtonItem : public QObject
{
    Q_OBJECT
public:
    enum class Style { Plain = 0, Bordered = 1, Done = 2 };
    enum class Kind { Button, CustomView, FlexibleSpace, FixedSpace };
    // The platform's system items that close the screen they stand on: Escape triggers a screen's
    // Cancel item, else its Done item.
    enum class SystemItem { None, Done, Cancel };
    using Action = std::function<void()>;

    explicit BarButtonItem(const QString &title, Style style = Style::Plain, QObject *target = nullptr,
                           Action action = {}, QObject *parent = nullptr);
    BarButtonItem(const Image &image, Style style, QObject *target = nullptr, Action action = {},
                  QObject *parent = nullptr);
    // A system item: "Done" (in the done style) or "Cancel".
    BarButtonItem(SystemItem item, QObject *target, Action action, QObject *parent = nullptr);
    // The item shows this view; it takes the view over.
    explicit BarButtonItem(QWidget *customView, QObject *parent = nullptr);
    static BarButtonItem *flexibleSpace(QObject *parent = nullptr);
    static BarButtonItem *fixedSpace(double width, QObject *parent = nullptr);
    ~BarButtonItem() override;

    Kind kind() const { return kind_; }
    QString title() const { return title_; }
    void setTitle(const QString &title);
    Image image() const { return image_; }
    void setImage(const Image &image);
    // Shown instead of the image on a phone in landscape.
    Image landscapeImagePhone() const { return landscapeImage_; }
    void setLandscapeImagePhone(const Image &image);
    Style style() const { return style_; }
    void setStyle(Style style);
    SystemItem systemItem() const { return systemItem_; }
    QObject *target() const { return target_; }
    bool hasTarget() const { return hasTarget_; }
    Action action() const { return action_; }
    void setTarget(QObject *target, Action action);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    double width() const { return width_; }
    void setWidth(double width);
    QWidget *customView() const { return customView_; }
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor &colour);

    // What a tap does: the action, run as the user's own doing.
    void trigger();

signals:
    void changed();
    void triggered();

private:
    Kind kind_ = Kind::Button;
    QString title_;
    Image image_;
    Image landscapeImage_;
    Style style_ = Style::Plain;
    SystemItem systemItem_ = SystemItem::None;
    QPointer<QObject> target_;
    bool hasTarget_ = false;
    Action action_;
    int tag_ = 0;
    bool enabled_ = true;
    double width_ = 0;
    QPointer<QWidget> customView_;
    QColor tint_;
};
