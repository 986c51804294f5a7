#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"

#include <QPointer>

// The button a bar shows for a title or image item; follows the item's changes and triggers it
// when tapped.
class BarItemButton : public Button
{
    Q_OBJECT
public:
    explicit BarItemButton(BarButtonItem *item, QWidget *parent = nullptr);

    BarButtonItem *item() const { return item_; }

private:
    void sync();

    QPointer<BarButtonItem> item_;
};
