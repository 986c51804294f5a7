/*
 * Decides which widget gets the keyboard focus when a part of the window takes it back, and where
 * the focus goes when a widget gives it up. lastIn() first tries the focus the root last recorded,
 * then walks the focus chain from home. leave() passes the focus upward to the nearest visible
 * ancestor that Screen reports as a screen.
 */
#include "platform/ui/KeyFocus.h"

#include "platform/ui/Screen.h"

#include <QApplication>
#include <QWidget>

namespace {
bool canTakeKeys(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}
} // namespace

QWidget *KeyFocus::lastIn(QWidget *root, QWidget *home)
{
    QWidget *last = root->focusWidget();
    if (canTakeKeys(last) && root->isAncestorOf(last))
        return last;
    if (!home)
        home = root;
    // Walks the focus chain once round, stopping when it comes back to home. It skips widgets
    // outside home and widgets that hand their focus to a proxy.
    for (QWidget *w = home->nextInFocusChain(); w && w != home; w = w->nextInFocusChain()) {
        if (home->isAncestorOf(w) && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
            && canTakeKeys(w))
            return w;
    }
    return home;
}

void KeyFocus::leave(QWidget *widget)
{
    const QWidget *focus = QApplication::focusWidget();
    // When neither the widget nor one of its children holds the focus, the loop is skipped and
    // only clearFocus runs.
    const bool holding = focus && (focus == widget || widget->isAncestorOf(focus));
    for (QWidget *w = widget->parentWidget(); holding && w; w = w->parentWidget()) {
        if (Screen::screenForView(w) && w->isVisible()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    widget->clearFocus();
}
