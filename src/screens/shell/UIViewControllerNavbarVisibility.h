#pragma once

class Screen;

// Whether the navigation bar should be shown (1), hidden (-1) or left alone (0) while a screen is
// on top of its stack; the screen keeps the record for its whole life.
namespace UIViewControllerNavbarVisibility {

// 0 when none was recorded.
int qsNavBarVisibility(const Screen *screen);
void qsSetNavBarVisiblilty(Screen *screen, int visibility);

} // namespace UIViewControllerNavbarVisibility
