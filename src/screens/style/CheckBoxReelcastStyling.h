#pragma once

#include <memory>

class CheckBox;

namespace CheckBoxReelcastStyling {

// A 26 x 27 check box drawn with "blue_checkbox.png", ticked with "blue_checkbox_selected.png".
std::shared_ptr<CheckBox> blueCheckbox();
// Gives a box those looks and size.
void styleBlue(CheckBox &box);

} // namespace CheckBoxReelcastStyling
