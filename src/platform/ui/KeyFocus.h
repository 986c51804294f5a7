#pragma once

class QWidget;

// Where the keys go back to in a part of the window.
namespace KeyFocus {

// The widget of root that had the keys last, when it can take them again; else the first widget of
// home (root when none is given) that takes Tab, so that its keys (a list's arrows) act at once;
// else home itself.
QWidget *lastIn(QWidget *root, QWidget *home = nullptr);

// A widget giving up the keys (a field that ends editing) leaves them with the nearest shown
// screen around it rather than with nothing, so that the keys of the screen and its containers
// (Escape going back) still reach them.
void leave(QWidget *widget);

} // namespace KeyFocus
