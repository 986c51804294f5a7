/*
 * Applies the theme to bars and widget backgrounds. styleReelcast() sets the shared appearance of
 * navigation bars, tab bars and toolbars from drawn pictures and the theme blue. The background
 * setters go through setPattern(), which fills a widget's window role with a drawn pattern.
 */
#include "screens/style/UIViewReelcastStyling.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Toolbar.h"
#include "screens/style/ReelcastImages.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QPalette>
#include <QWidget>

namespace UIViewReelcastStyling {

namespace {
void setPattern(QWidget *view, const QString &name)
{
    if (!view)
        return;
    QPalette palette = view->palette();
    // A brush made from a picture's pixels is a texture brush, which tiles the 64-point pattern
    // across the widget.
    palette.setBrush(QPalette::Window, QBrush(ReelcastImages::named(name).pixels()));
    view->setPalette(palette);
    // Its own role: inside a scroll area the inherited one would be the base colour.
    view->setBackgroundRole(QPalette::Window);
    // Without auto-fill the widget does not paint its window brush, and the pattern would not
    // show.
    view->setAutoFillBackground(true);
}
} // namespace

void styleReelcast()
{
    const QColor blue = UIColorReelcast2Styling::blueReelcast();
    NavigationBar::appearance().backgroundImage =
        ReelcastImages::named(QStringLiteral("NavbarBackground7.png")).stretchable(10, 0);
    NavigationBar::appearance().tintColor = blue;
    TabBar::appearance().barStyle = 1;
    TabBar::appearance().tintColor = blue;
    Toolbar::appearance().backgroundImage = ReelcastImages::named(QStringLiteral("ToolBackground.png")).stretchable(0, 0);
}

void qsSetBackground(QWidget *view)
{
    setPattern(view, QStringLiteral("linen_pattern.png"));
}

void qsSetBlueBackground(QWidget *view)
{
    setPattern(view, QStringLiteral("blue_noise"));
}

} // namespace UIViewReelcastStyling
