#pragma once

#include <QSize>
#include <QString>

class QWidget;

// Writes a PNG of a widget for a person to look at: <build folder>/screenshots/<name>-phone.png
// (375 x 667) and -tablet.png (1024 x 768), the widget resized to each first.
class ScreenshotWriter
{
public:
    static inline const QSize Phone{375, 667};
    static inline const QSize Tablet{1024, 768};

    static QString folder();
    // Resizes the widget, lets it lay out and paints it into <name>-<suffix>.png; the path written.
    static QString write(QWidget *widget, const QString &name, const QSize &size, const QString &suffix);
    // Both sizes; false when a file could not be written.
    static bool writePhoneAndTablet(QWidget *widget, const QString &name);
};
