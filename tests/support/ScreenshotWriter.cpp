/*
 * Saves widget grabs in a screenshots folder one level above the test binary, made when missing,
 * once for each size and suffix asked; writePhoneAndTablet does both sizes in turn.
 */
#include "support/ScreenshotWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

QString ScreenshotWriter::folder()
{
    // The test programs live in <build>/tests: the pictures go next to them, in <build>/screenshots.
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    const QString path = dir.filePath(QStringLiteral("screenshots"));
    QDir().mkpath(path);
    return path;
}

QString ScreenshotWriter::write(QWidget *widget, const QString &name, const QSize &size, const QString &suffix)
{
    widget->resize(size);
    widget->show();
    // Three event passes let the resize and show take effect before the grab.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QString path = QDir(folder()).filePath(name + QLatin1Char('-') + suffix + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}

bool ScreenshotWriter::writePhoneAndTablet(QWidget *widget, const QString &name)
{
    const bool phone = !write(widget, name, Phone, QStringLiteral("phone")).isEmpty();
    const bool tablet = !write(widget, name, Tablet, QStringLiteral("tablet")).isEmpty();
    // Both writes run even when the first fails, so the tablet file is still tried.
    return phone && tablet;
}
