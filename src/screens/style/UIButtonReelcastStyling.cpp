#include "screens/style/UIButtonReelcastStyling.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include <QPainter>

namespace UIButtonReelcastStyling {

namespace {
// The picture of the theme, else a rounded blue plate of our own.
Image plate(const QString &name, const QColor &colour)
{
    const Image named = Image::named(name);
    if (!named.isNull())
        return named.stretchable(30, 10);
    return Image::drawn(QSizeF(61, 21), [colour](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour.lighter(130), 1));
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(0.5, 0.5, 60, 20), 6, 6);
    }).stretchable(QMargins(30, 10, 30, 10));
}
} // namespace

Button *flexibleBlueButton()
{
    auto *button = new Button;
    button->setBackgroundImage(plate(QStringLiteral("blue_button2.png"), QColor(38, 120, 170)), Control::Normal);
    button->setBackgroundImage(plate(QStringLiteral("blue_button2_pressed.png"), QColor(24, 80, 120)),
                               Control::Highlighted);
    button->setTitleColor(Qt::white, Control::Normal);
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(0.6);
    button->setContentEdgeInsets(QMargins(10, 7, 10, 7));
    return button;
}

} // namespace UIButtonReelcastStyling
