#include "support/PictureCheck.h"

#include "platform/ui/Image.h"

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
