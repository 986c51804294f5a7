#pragma once

#include "platform/ui/BarButtonItem.h"

#include <QObject>
#include <QPointer>

class QWidget;

// What a screen shows in the navigation bar while it is on top: its title (or a title view), the
// items at the left and right, and the item that screens pushed above it show as their back button.
class NavigationItem : public QObject
{
    Q_OBJECT
public:
    explicit NavigationItem(QObject *parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString &title);
    QWidget *titleView() const { return titleView_; }
    void setTitleView(QWidget *view);
    BarButtonItem *leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(BarButtonItem *item);
    BarButtonItem *rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(BarButtonItem *item);
    BarButtonItem *backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(BarButtonItem *item);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool hides);

signals:
    void changed();

private:
    void watch(BarButtonItem *item);

    QString title_;
    QPointer<QWidget> titleView_;
    QPointer<BarButtonItem> left_;
    QPointer<BarButtonItem> right_;
    QPointer<BarButtonItem> back_;
    bool hidesBack_ = false;
};
