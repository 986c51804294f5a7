#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class Button;
class Label;
class QWidget;

// How well a person can tell things apart on the screen, read from what a widget draws.
namespace Contrast {

// The contrast ratio of two colours by their relative luminance: 1 (the same) to 21 (black on white).
double ratio(const QColor &a, const QColor &b);

// The contrast of a drawing (a picture, a text) in `area` of `shown` against its ground: the
// ground of each row is the colour of that row at `groundX` (a column beside the drawing that it
// does not cover); the answer is the strongest contrast of a pixel of the area against its row's ground.
double ofDrawing(const QImage &shown, const QRect &area, int groundX);

// What the window shows of a widget now, the widget's bounds only.
QImage shownOf(QWidget *widget);

// A button's picture and its title as the window shows them, each as a drawing against the
// button's own ground in a column beside both.
struct ButtonReading
{
    double picture = 1;
    double title = 1;
};
ButtonReading readButton(Button *button);
// The same, read from a picture of the button (the X server's, for one).
ButtonReading readButton(Button *button, const QImage &shown);

// A label's text as `shown` (a picture of `widget`, which holds the label) shows it, against the
// ground beside the text inside the label (left of a right-aligned text, else right of it); 0 when
// the text leaves no room beside it to tell the ground.
double ofLabel(const QImage &shown, const QWidget *widget, const Label *label);
// The texts a widget shows of its own: its shown labels that hold text, not the titles of
// controls inside it (which read on the controls' own grounds).
QList<Label *> textsOf(QWidget *widget);

// Whether a control's picture (as the screen shows it, the control filling the picture) carries
// the focus ring: a light line along its edge, thicker than a border, with a dark line just inside
// it, on every side. Empty when it does; else what is missing.
QString focusRingMissing(const QImage &control);

} // namespace Contrast
