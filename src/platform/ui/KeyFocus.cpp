#include "platform/ui/KeyFocus.h"

#include <QWidget>

QWidget *KeyFocus::lastIn(QWidget *root)
{
    QWidget *last = root->focusWidget();
    if (last && root->isAncestorOf(last) && last->isVisible() && last->isEnabled())
        return last;
    return root;
}
