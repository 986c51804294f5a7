#pragma once

#include <QObject>

// Whether the person moves the focus with the keyboard: from a press of Tab (or Shift+Tab), or in a
// list of a key that moves its row (an arrow, Home, End, a page key) or opens the row's actions (the
// menu key, Shift+F10), until the mouse (or a touch) is pressed again. Desktops draw the focus only
// then: a click, or a focus the program moves after one (a screen that opens, a widget hidden under
// the focus), shows no focus ring, and neither does typing, Return or a player's arrows. Main
// thread only.
class KeyboardUse final : public QObject
{
    Q_OBJECT
public:
    static KeyboardUse &shared();
    bool isActive() const { return active_; }

signals:
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardUse(QObject *parent);
    void setActive(bool active);

    bool active_ = false;
};
