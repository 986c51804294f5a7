/*
 * Finds widgets by what they show and drives them with synthesized input. Each finder walks
 * shownWidgets, which lists visible top-level windows and then their visible descendants with a
 * non-empty visible region, and returns the first match in that order. click sends its event to
 * whatever lies at the point in the window, so a widget covering the target takes it;
 * skipSetupHelp builds on the finders, hasAppeared and onTop.
 */
#include "support/UserDriver.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QTest>

namespace {
// A guard against a window that never comes to the front, not a measure of how fast it does.
constexpr int ActivationTimeoutMs = 30000;
} // namespace

QList<QWidget *> UserDriver::shownWidgets()
{
    QList<QWidget *> widgets;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        widgets << top;
        // findChildren reaches all descendants, not only direct children; those whose visible
        // region is empty are left out.
        for (QWidget *child : top->findChildren<QWidget *>())
            if (child->isVisible() && !child->visibleRegion().isEmpty())
                widgets << child;
    }
    return widgets;
}

TableViewCell *UserDriver::cell(const QString &text)
{
    // Cells without a text label are skipped; matching is exact.
    for (TableViewCell *candidate : shown<TableViewCell>())
        if (candidate->textLabel() && candidate->textLabel()->text() == text)
            return candidate;
    return nullptr;
}

Label *UserDriver::label(const QString &text)
{
    for (Label *candidate : shown<Label>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

Button *UserDriver::button(const QString &title)
{
    for (Button *candidate : shown<Button>())
        if (candidate->currentTitle() == title || candidate->accessibleName() == title)
            return candidate;
    return nullptr;
}

AlertView *UserDriver::alert(const QString &title)
{
    for (AlertView *candidate : shown<AlertView>())
        if (candidate->title() == title)
            return candidate;
    return nullptr;
}

QWidget *UserDriver::text(const QString &text)
{
    // Four casts cover the app's Label and Button and Qt's QLabel and QAbstractButton; a widget
    // matches if any cast that succeeds shows exactly this text.
    for (QWidget *candidate : shownWidgets()) {
        const auto *label = qobject_cast<const Label *>(candidate);
        const auto *qlabel = qobject_cast<const QLabel *>(candidate);
        const auto *button = qobject_cast<const Button *>(candidate);
        const auto *qbutton = qobject_cast<const QAbstractButton *>(candidate);
        if ((label && label->text() == text) || (qlabel && qlabel->text() == text)
            || (button && button->currentTitle() == text) || (qbutton && qbutton->text() == text))
            return candidate;
    }
    return nullptr;
}

QString UserDriver::shownTexts()
{
    QStringList texts;
    for (Label *candidate : shown<Label>())
        if (!candidate->text().isEmpty())
            texts << candidate->text();
    return texts.join(QLatin1Char('\n'));
}

bool UserDriver::skipSetupHelp(const QString &readyCell, int timeoutMs)
{
    const QString skip = QStringLiteral("No thanks, skip this");
    // The help comes when the screen under it has appeared, once the window shows its first frame.
    if (!QTest::qWaitFor([&] { return cell(skip) || hasAppeared(cell(readyCell)); }, timeoutMs))
        return false;
    // The first wait can end because the ready cell appeared without any help; then, or if the
    // help is already gone, there is nothing to skip.
    if (TableViewCell *skipRow = cell(skip)) {
        if (!click(skipRow))
            return false;
        // Done once the help has slid away: a click on the row under it reaches the row.
        return QTest::qWaitFor([&] { return !cell(skip) && onTop(cell(readyCell)); }, timeoutMs);
    }
    return true;
}

bool UserDriver::hasAppeared(QWidget *widget)
{
    // Climbs from the widget through its parents to the first that has a Screen; a null widget or
    // a chain without one answers false.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (Screen *screen = Screen::screenForView(w))
            return screen->isAppeared();
    }
    return false;
}

bool UserDriver::onTop(QWidget *widget)
{
    if (!widget)
        return false;
    QWidget *window = widget->window();
    // The deepest child at the widget's centre, in window coordinates, must be the widget or one
    // of its descendants; a sibling or alert over that point makes it false.
    const QWidget *target = window->childAt(widget->mapTo(window, widget->rect().center()));
    return target && (target == widget || widget->isAncestorOf(target));
}

QWidget *UserDriver::idlePlace(QPoint *at)
{
    for (NavigationBar *bar : shown<NavigationBar>()) {
        QWidget *window = bar->window();
        // Samples every second pixel along the bar's middle row while the bar is on top, and
        // returns the first point where the bar itself, not one of its children, is hit.
        for (int x = 2; x < bar->width() && onTop(bar); x += 2) {
            const QPoint point(x, bar->height() / 2);
            if (window->childAt(bar->mapTo(window, point)) == bar) {
                *at = point;
                return bar;
            }
        }
    }
    return nullptr;
}

QString UserDriver::describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString text;
    // Text comes from a cell's text label, a label, or a button's title with its accessible name
    // as fallback; the result is the class name, then #objectName and the quoted text when
    // present.
    if (const auto *cell = qobject_cast<const TableViewCell *>(widget); cell && cell->textLabel())
        text = cell->textLabel()->text();
    else if (const auto *label = qobject_cast<const Label *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const Button *>(widget))
        text = button->currentTitle().isEmpty() ? button->accessibleName() : button->currentTitle();
    QString description = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        description += QLatin1Char('#') + widget->objectName();
    if (!text.isEmpty())
        description += QStringLiteral(" \"") + text + QLatin1Char('"');
    return description;
}

bool UserDriver::refuse(const QWidget *widget, const QString &why)
{
    // Always returns false so click can return its result directly.
    qWarning("UserDriver::click cannot reach %s: %s", qPrintable(describe(widget)), qPrintable(why));
    return false;
}

bool UserDriver::click(QWidget *widget, QPoint at)
{
    if (!widget)
        return refuse(widget, QStringLiteral("no such widget is shown\n%1").arg(shownTexts()));
    if (!widget->isVisible())
        return refuse(widget, QStringLiteral("it is hidden"));
    // An explicit (-1,-1) is taken as the centre as well.
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    QWidget *window = widget->window();
    // A click on a window the desktop has not put in front brings it there first.
    if (!window->isActiveWindow()) {
        window->activateWindow();
        // On timeout the warning names the active, focus and popup windows and every visible
        // top-level window.
        if (!QTest::qWaitForWindowActive(window, ActivationTimeoutMs)) {
            QStringList shown;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    shown << describe(top);
            return refuse(widget, QStringLiteral("its window %1 did not become active within %2 ms; the active "
                                                 "window is %3, the focus window %4, the popup %5; shown windows: %6")
                                      .arg(describe(window))
                                      .arg(ActivationTimeoutMs)
                                      .arg(describe(QApplication::activeWindow()),
                                           QGuiApplication::focusWindow()
                                               ? QString::fromLatin1(QGuiApplication::focusWindow()->metaObject()->className())
                                                     + QLatin1Char(' ') + QGuiApplication::focusWindow()->objectName()
                                               : QStringLiteral("none"),
                                           describe(QApplication::activePopupWidget()), shown.join(QStringLiteral(", "))));
        }
    }
    const QPoint inWindow = widget->mapTo(window, at);
    // The click goes to the deepest child at that window point, or to the window when none lies
    // there, with the point mapped back into the target's coordinates.
    QWidget *target = window->childAt(inWindow);
    if (!target)
        target = window;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(window, inWindow));
    return true;
}

void UserDriver::type(const QString &text, bool pressReturn)
{
    // Without a focused widget nothing is typed.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    QTest::keyClicks(focus, text);
    if (pressReturn)
        QTest::keyClick(focus, Qt::Key_Return);
}

void UserDriver::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *focus = QApplication::focusWidget();
    // Falls back to the active window; with neither, nothing is sent.
    if (!focus)
        focus = QApplication::activeWindow();
    if (focus)
        QTest::keyClick(focus, key, modifiers);
}

int UserDriver::distinctColours(const QImage &picture)
{
    if (picture.isNull())
        return 0;
    QSet<QRgb> colours;
    // Samples about a 32-step grid: a 320x200 picture gives steps 10 and 6, so 32 columns by 34
    // rows. The mask drops the low four bits of each channel and the alpha, so near shades count
    // as one.
    const int stepX = qMax(1, picture.width() / 32);
    const int stepY = qMax(1, picture.height() / 32);
    for (int y = 0; y < picture.height(); y += stepY)
        for (int x = 0; x < picture.width(); x += stepX)
            colours.insert(picture.pixel(x, y) & 0xF0F0F0); // coarse, so noise does not count
    return int(colours.size());
}
