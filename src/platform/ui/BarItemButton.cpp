#include "platform/ui/BarItemButton.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiDevice.h"

BarItemButton::BarItemButton(BarButtonItem *item, QWidget *parent)
    : Button(parent)
    , item_(item)
{
    // Room above and below the title as at its sides: the focus ring stays off the letters.
    setContentEdgeInsets(QMargins(6, 6, 6, 6));
    connect(item, &BarButtonItem::changed, this, &BarItemButton::sync);
    addTarget(this, ControlEvent::TouchUpInside, [this] {
        if (item_)
            item_->trigger();
    });
    sync();
}

void BarItemButton::sync()
{
    if (!item_)
        return;
    titleLabel()->setFont(item_->style() == BarButtonItem::Style::Done ? Fonts::boldSystemFont(17)
                                                                         : Fonts::systemFont(17));
    const bool landscapePhone = !UiDevice::isPad() && UiDevice::isLandscape();
    Image image = landscapePhone && !item_->landscapeImagePhone().isNull() ? item_->landscapeImagePhone()
                                                                           : item_->image();
    // Bar images show as templates in the tint, as the platform draws them.
    if (!image.isNull() && image.renderingMode() == Image::RenderingMode::Automatic)
        image = image.withRenderingMode(Image::RenderingMode::AlwaysTemplate);
    setImage(image);
    setTitle(item_->title());
    setTintColor(item_->tintColor());
    setEnabled(item_->isEnabled());
    if (item_->width() > 0)
        setFixedWidth(int(item_->width()));
    updateGeometry();
}
