#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

// The real pointer and keyboard of an X server (xdotool), for tests that run under
// tests/support/with-xvfb.sh: the application gets what a person's mouse and keys give it.
namespace XDriver {
// Runs xdotool with these arguments; true when it ran and succeeded.
bool xdotool(const QStringList &arguments);
// Moves the real pointer over a point of the widget (its centre by default).
bool pointAt(QWidget *widget, QPoint at = QPoint(-1, -1));
// A real click of the left button there, `clicks` times (two make Qt's own double click).
bool clickAt(QWidget *widget, QPoint at = QPoint(-1, -1), int clicks = 1);
// Presses and releases a key by its X name ("Return", "Escape", "Tab", "shift+Tab", "space");
// true once the application has had every key of it back up, false (with a warning saying why)
// when xdotool failed or a release did not reach the application within 30 s.
bool key(const QString &keyName);
// Types text into whatever has the keyboard focus.
bool type(const QString &text);
// What the X server shows of the widget now.
QImage onScreen(QWidget *widget);
// Writes what the X server shows of the widget to <name>.png in the screenshot folder; false when
// nothing was shown or the file could not be written.
bool saveOnScreen(QWidget *widget, const QString &name);
} // namespace XDriver
