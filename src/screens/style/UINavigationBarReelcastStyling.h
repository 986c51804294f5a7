#pragma once

class NavigationBar;

// The blue look of the drawers' navigation bars.
namespace UINavigationBarReelcastStyling {

// The bar's background is "blue_navbar7.png" stretching with left cap 20, its tint white.
void styleBlue(NavigationBar *bar);

} // namespace UINavigationBarReelcastStyling
