#pragma once

class Button;

namespace UIButtonReelcastStyling {

// A new button on the stretched "blue_button2.png" ("blue_button2_pressed.png" while pressed),
// its title shrinking to fit within 7-point top and bottom and 10-point side insets.
Button *flexibleBlueButton();

} // namespace UIButtonReelcastStyling
