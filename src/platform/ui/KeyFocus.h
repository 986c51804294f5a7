#pragma once

class QWidget;

// Where the keys go back to in a part of the window.
namespace KeyFocus {

// The widget of root that had the keys last, when it can take them again; else root itself.
QWidget *lastIn(QWidget *root);

} // namespace KeyFocus
