#pragma once

#include <QString>

class Label;
class NavigationBar;

// What keeps a bar's items or a label from showing whole, for tests that look at the screens as a
// person does. Each answers an empty string when nothing does, else says what.
namespace WholeOnScreen {
// An item of the bar cut by its edges, two items over each other, or a title narrower than its text.
QString barFaults(NavigationBar *bar);
// A label that does not read `expected`, is not shown, is cut by its parent or is narrower than its
// text at the size it is drawn; one of several lines that needs more lines or height than it has.
QString labelFaults(Label *label, const QString &expected);
} // namespace WholeOnScreen
