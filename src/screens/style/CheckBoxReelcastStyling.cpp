/*
 * Builds and styles the blue check boxes: blueCheckbox makes a new box and passes it through
 * styleBlue.
 */
#include "screens/style/CheckBoxReelcastStyling.h"

#include "foundation/CheckBox.h"
#include "screens/style/ReelcastImages.h"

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
    box.setBackgroundImage(ReelcastImages::named(QStringLiteral("blue_checkbox.png")), Control::Normal);
    // Clears the foreground image of the ticked state, so the selected background alone shows the
    // tick.
    box.setImage(Image(), Control::Selected);
    box.setBackgroundImage(ReelcastImages::named(QStringLiteral("blue_checkbox_selected.png")), Control::Selected);
}

} // namespace CheckBoxReelcastStyling
