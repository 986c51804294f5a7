#pragma once

#include <QColor>
#include <QList>

// How well a text reads on its ground, by the contrast ratio of the accessibility guidelines.
namespace TextContrast {

// The least ratio a text needs to read comfortably.
constexpr double readable = 4.5;

// The contrast ratio of two colours by their relative luminance: 1 (the same) to 21 (black on
// white). A colour that is not opaque counts as drawn over the other.
double ratio(const QColor &text, const QColor &ground);

// The text's own colour when it reads on every ground; else black or white, whichever reads
// better on the ground it reads worst on.
QColor readableOn(const QColor &text, const QList<QColor> &grounds);

} // namespace TextContrast
