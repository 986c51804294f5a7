/*
 * Judges pictures as a viewer would. It checks whether an Image has any pixel that is not wholly
 * transparent, and what share of a region is brighter than near-black. It also reads what the
 * window system actually shows of a widget, grabbed from its screen rather than rendered again.
 */
#include "support/PictureCheck.h"

#include "platform/ui/Image.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

bool PictureCheck::drawsSomething(const Image &image)
{
    const QImage pixels = image.pixels().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(pixels.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

double PictureCheck::litShare(const QImage &image, const QRect &area)
{
    // An empty area means the whole image; an area reaching past the edges is clipped, and one
    // wholly outside gives 0.
    const QRect counted = area.isEmpty() ? image.rect() : area.intersected(image.rect());
    if (counted.isEmpty())
        return 0;
    qint64 lit = 0;
    for (int y = counted.top(); y <= counted.bottom(); ++y) {
        for (int x = counted.left(); x <= counted.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // A pixel is lit when any channel is above 16, so near-black such as (10, 10, 10)
            // still counts as dark.
            if (qRed(pixel) > 16 || qGreen(pixel) > 16 || qBlue(pixel) > 16)
                ++lit;
        }
    }
    return double(lit) / (qint64(counted.width()) * counted.height());
}

QImage PictureCheck::shown(QWidget *widget)
{
    QWidget *window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->screen()->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height()).toImage();
}
