#pragma once

class Button;

// The application's ready-made buttons.
namespace UIButtonReelcastStyling {

// A new button as large as its picture: "blue_button2.png" ("blue_button2_pressed.png" while
// pressed), both stretching with left cap 30 and top cap 10; the title fitted for translations.
// Its title and its tint are white: give it template pictures, which are drawn in the tint.
Button *flexibleBlueButton();
// The same on "GreyButton.png" ("GreyButtonPressed.png" while pressed), its title blue and white
// while pressed; made to be laid out by its container.
Button *flexibleGreyButton();

} // namespace UIButtonReelcastStyling
