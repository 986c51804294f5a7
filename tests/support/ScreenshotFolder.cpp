/*
 * Climbs from the binary's folder to the first one holding CMakeCache.txt, falling back to the
 * binary's own folder, and saves the widget's grab under screenshots there.
 */
#include "support/ScreenshotFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

QString writeScreenshot(QWidget *widget, const QString &name)
{
    QDir dir(QCoreApplication::applicationDirPath());
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {
    }
    if (!dir.exists(QStringLiteral("CMakeCache.txt")))
        dir = QDir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("screenshots"));
    const QString path = dir.filePath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}
