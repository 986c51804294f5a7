#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

class AlertView;
class Button;
class Label;
class TableViewCell;

// Drives the application's windows as a person would: finds what is on screen by its text and
// clicks or types where it is shown. A click lands on whatever widget is on top at that point
// (an alert over a row takes it, as it would for a person). Main thread only.
class UserDriver final
{
public:
    // Widgets of this kind shown now in some visible window: visible and not fully covered by
    // their parents' bounds (a page of a side-by-side scroller that is scrolled away is not shown).
    template<typename T>
    static QList<T *> shown()
    {
        QList<T *> found;
        for (QWidget *candidate : shownWidgets())
            if (T *typed = qobject_cast<T *>(candidate))
                found << typed;
        return found;
    }

    static TableViewCell *cell(const QString &text);
    static Label *label(const QString &text);
    // A button by title, else by its accessible name.
    static Button *button(const QString &title);
    static AlertView *alert(const QString &title);
    // Any shown widget that shows this text: a label or a button of any kind.
    static QWidget *text(const QString &text);
    // Any shown label's text, one per line, for failure messages.
    static QString shownTexts();

    // A first start offers set-up help over the computers list; a user with a helper skips it.
    // Waits until the help is shown or `readyCell` (a row of the screen under it) is on a screen
    // that has appeared, and skips the help if it came. False if neither within the timeout.
    static bool skipSetupHelp(const QString &readyCell, int timeoutMs = 20000);
    // The nearest screen holding widget has appeared.
    static bool hasAppeared(QWidget *widget);

    // A place that takes a click and does nothing with it: a point (`at`) of the navigation bar in
    // front where no button, title or other view lies; null when there is none.
    static QWidget *idlePlace(QPoint *at);
    // Whether a click at the widget's centre reaches it (nothing lies over it there).
    static bool onTop(QWidget *widget);

    // A left click at the widget's centre (or at `at`, in its coordinates) on whatever is on top there.
    // False, with a warning that names the widget and why, when it cannot be reached.
    static bool click(QWidget *widget, QPoint at = QPoint(-1, -1));
    // Types into the widget that has the keyboard focus; Return with `pressReturn`.
    static void type(const QString &text, bool pressReturn = false);
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The picture of a widget and how many distinct colours it shows in a coarse grid (a blank
    // or single-colour picture gives 1).
    static int distinctColours(const QImage &picture);

    // A widget for failure messages: its class, object name and text.
    static QString describe(const QWidget *widget);

private:
    static QList<QWidget *> shownWidgets();
    static bool refuse(const QWidget *widget, const QString &why);
};
