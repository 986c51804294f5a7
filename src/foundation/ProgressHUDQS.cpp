/*
 * Shows a short toast: a custom-view HUD on the view's window that shows itself and schedules its
 * own animated hiding and removal.
 */
#include "foundation/ProgressHUDQS.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"

namespace ProgressHUDQS {

ProgressHUD *showToastInView(QWidget *view, const Image &image, const QString &title, const QString &subtitle)
{
    // A null view gives no HUD.
    if (!view)
        return nullptr;
    // Made on the window, not the view, so the toast is placed over the whole window.
    auto *hud = new ProgressHUD(view->window());
    hud->setMode(ProgressHUD::Mode::CustomView);
    hud->setCustomView(new ImageView(image));
    hud->setLabelText(title);
    hud->setDetailsLabelText(subtitle);
    hud->setYOffset(toastYOffset);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->showHUD(true);
    hud->hideHUD(true, toastSeconds);
    return hud;
}

} // namespace ProgressHUDQS
