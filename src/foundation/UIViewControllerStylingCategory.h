#pragma once

#include <QString>

class QWidget;
class Screen;

// The standard look for screens that build their own lists.
namespace UIViewControllerStylingCategory {

// The same header view as UIViewStylingCategory's.
QWidget *styledHeaderForText(Screen *screen, const QString &text);

} // namespace UIViewControllerStylingCategory
