/*
 * Tracks whether the keyboard is driving the focus by filtering every event the application object
 * sees. Tab presses, and list keys sent to a TableView, switch the state on; mouse, touch and
 * tablet presses switch it off. setActive() emits activeChanged only on a real change. The single
 * instance is made on the first call to shared().
 */
#include "platform/ui/KeyboardUse.h"

#include "platform/ui/TableView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

KeyboardUse &KeyboardUse::shared()
{
    // Goes with the application, whose events it watches.
    static QPointer<KeyboardUse> instance;
    // The instance is rebuilt if the application deleted the earlier one, which turns the QPointer
    // null.
    if (!instance)
        instance = new KeyboardUse(QCoreApplication::instance());
    return *instance;
}

KeyboardUse::KeyboardUse(QObject *parent)
    : QObject(parent)
{
    // Installed on the application object, so the filter sees events for every object before they
    // arrive.
    if (parent)
        parent->installEventFilter(this);
}

bool KeyboardUse::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            setActive(true);
            break;
        // In a list these move the row the keyboard is on, or open its actions; elsewhere (a
        // player) they do other things.
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Menu:
            // watched is the object the key goes to, so these keys count only when a table has the
            // focus.
            if (qobject_cast<TableView *>(watched))
                setActive(true);
            break;
        case Qt::Key_F10:
            // Shift+F10 counts only with Shift alone held, not with other modifiers as well.
            if (key->modifiers() == Qt::ShiftModifier && qobject_cast<TableView *>(watched))
                setActive(true);
            break;
        default:
            break;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setActive(false);
        break;
    default:
        break;
    }
    // The filter never consumes an event; it only observes.
    return QObject::eventFilter(watched, event);
}

void KeyboardUse::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    emit activeChanged(active);
}
