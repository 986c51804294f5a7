#pragma once

#include <QMetaObject>
#include <QPointer>

class FocusRing;
class QWidget;

// Shows a widget's focus ring while the widget has the focus and the keyboard moves the focus
// (KeyboardUse: Tab, or the arrows in a list, since the last click), as desktops do: a click, or a focus the
// program moves after one, shows none, and the ring goes when the mouse is used again. A field
// that takes typing may also show it for the program's focus. The ring is made over the widget on
// first need. The widget passes on its focus changes and its resizes.
class FocusMark
{
public:
    // `wash`: a faint light wash within the ring too (on controls).
    FocusMark(QWidget *widget, bool wash);
    ~FocusMark();
    FocusMark(const FocusMark &) = delete;
    FocusMark &operator=(const FocusMark &) = delete;

    // The focus given by the program (not by a click) shows the ring whether or not the keyboard
    // moves the focus.
    void setMarksProgramFocus(bool marks);
    void focusChanged(bool in, Qt::FocusReason reason);
    // The ring follows the widget's new bounds.
    void widgetResized();
    bool isShown() const;

private:
    void update();

    QWidget *widget_;
    bool wash_;
    QPointer<FocusRing> ring_;
    bool focused_ = false;
    bool marksProgramFocus_ = false;
    // How the focus last came: by the program (or the keyboard) rather than a click.
    bool byProgram_ = false;
    QMetaObject::Connection keyboardUse_;
};
