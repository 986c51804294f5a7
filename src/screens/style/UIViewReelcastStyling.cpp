#include "screens/style/UIViewReelcastStyling.h"

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <QPalette>

namespace UIViewReelcastStyling {

void qsSetBackground(View *view)
{
    const Image pattern = Image::named(QStringLiteral("linen_pattern.png"));
    if (pattern.isNull()) {
        view->setBackgroundColor(QColor(38, 38, 40));
        return;
    }
    QPalette palette = view->palette();
    palette.setBrush(QPalette::Window, QBrush(pattern.pixels()));
    view->setPalette(palette);
    view->setAutoFillBackground(true);
}

} // namespace UIViewReelcastStyling
