#pragma once

#include <QString>

class QWidget;

// Writes a PNG of the widget as <build folder>/screenshots/<name>.png (the build folder is the
// first one above the test binary holding CMakeCache.txt) for a person to look at. Answers the
// file's path, empty on failure.
QString writeScreenshot(QWidget *widget, const QString &name);
