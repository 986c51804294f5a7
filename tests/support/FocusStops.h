#pragma once

#include <QString>

class QWidget;

// How a test names and finds the stops of the keyboard's focus on a form.
namespace FocusStops {

// What a person calls a stop of the focus: a button's title, a field's placeholder, else its kind.
QString name(QWidget *widget);

// The widget a focused widget belongs to that shows the focus ring: a control (a field's editor
// belongs to its field), a picker, or a table (when it has the focus itself); null for any other.
QWidget *marked(QWidget *widget);

} // namespace FocusStops
