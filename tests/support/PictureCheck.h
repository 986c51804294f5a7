#pragma once

#include <QRect>

class Image;
class QImage;

// What a person would see of a picture.
namespace PictureCheck {

// Whether any pixel of the picture shows (a null or wholly clear picture shows nothing).
bool drawsSomething(const Image &image);
// The share of the pixels of `area` (the whole image when empty) that are not black: 0 for a
// movie area showing no picture.
double litShare(const QImage &image, const QRect &area = QRect());

} // namespace PictureCheck
