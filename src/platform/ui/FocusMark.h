#pragma once

#include <QPointer>

class FocusRing;
class QWidget;

// Shows a widget's focus ring while the widget has the focus by the keyboard or the program, not
// by a click, as desktops do. The ring is made over the widget on first need. The widget passes
// on its focus changes and its resizes.
class FocusMark
{
public:
    // `wash`: a faint light wash within the ring too (on controls).
    FocusMark(QWidget *widget, bool wash);

    void focusChanged(bool in, Qt::FocusReason reason);
    // The ring follows the widget's new bounds.
    void widgetResized();
    bool isShown() const;

private:
    QWidget *widget_;
    bool wash_;
    QPointer<FocusRing> ring_;
    // How the focus last came, kept for the window's coming back to the front.
    bool keyboard_ = false;
};
