#pragma once

#include "platform/ui/Image.h"

class ProgressHUD;
class QWidget;

// The two-second toast of the progress HUD.
namespace ProgressHUDQS {

inline constexpr double toastSeconds = 2.0;
inline constexpr double toastYOffset = -100;

// A HUD on the view's window showing the image, the title and the subtitle 100 points above the
// middle; shown animated, hidden (and removed) animated after 2 s.
ProgressHUD *showToastInView(QWidget *view, const Image &image, const QString &title, const QString &subtitle);

} // namespace ProgressHUDQS
