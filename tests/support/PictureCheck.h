#pragma once

#include <QRect>

class Image;
class QImage;
class QWidget;

// What a person would see of a picture.
namespace PictureCheck {

// Whether any pixel of the picture shows (a null or wholly clear picture shows nothing).
bool drawsSomething(const Image &image);
// The share of the pixels of `area` (the whole image when empty) that are not black: 0 for a
// movie area showing no picture.
double litShare(const QImage &image, const QRect &area = QRect());
// What the window system shows of the widget now: the pixels its window last painted there (not
// a fresh rendering, which would draw what the window never did).
QImage shown(QWidget *widget);

} // namespace PictureCheck
