#include "screens/style/CheckBoxReelcastStyling.h"

#include "foundation/CheckBox.h"
#include "platform/ui/Image.h"

namespace CheckBoxReelcastStyling {

std::shared_ptr<CheckBox> blueCheckbox()
{
    auto box = std::make_shared<CheckBox>();
    styleBlue(*box);
    return box;
}

void styleBlue(CheckBox &box)
{
    box.setGeometry(0, 0, 26, 27);
    const Image background = Image::named(QStringLiteral("blue_checkbox.png"));
    const Image ticked = Image::named(QStringLiteral("blue_checkbox_selected.png"));
    // Without the theme's pictures the box keeps its standard looks.
    if (!background.isNull() && !ticked.isNull()) {
        box.setBackgroundImage(background, Control::Normal);
        box.setImage(Image(), Control::Selected);
        box.setBackgroundImage(ticked, Control::Selected);
    }
}

} // namespace CheckBoxReelcastStyling
