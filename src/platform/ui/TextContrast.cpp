/*
 * Measures how well a text colour, possibly translucent, reads on a ground, and picks a colour
 * that reads on every ground given. The text is first laid over the ground and then compared by
 * relative luminance. readableOn keeps the text colour when its worst ratio meets readable, else
 * picks whichever of black or white reads better.
 */
#include "platform/ui/TextContrast.h"

#include <algorithm>
#include <cmath>

namespace {

double channel(double value)
{
    // The standard sRGB linearisation of a channel in 0 to 1.
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QColor over(const QColor &top, const QColor &ground)
{
    // The ground's own alpha is not used; the result is opaque.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)), float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}

// The ratio on the ground it reads worst on.
double worst(const QColor &text, const QList<QColor> &grounds)
{
    // Starts at 21, the highest ratio possible, so an empty list of grounds gives 21.
    double least = 21;
    for (const QColor &ground : grounds)
        least = std::min(least, TextContrast::ratio(text, ground));
    return least;
}

} // namespace

double TextContrast::ratio(const QColor &text, const QColor &ground)
{
    const double a = luminance(over(text, ground));
    const double b = luminance(ground);
    // From 1 for equal luminances to 21 for black on white: (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor TextContrast::readableOn(const QColor &text, const QList<QColor> &grounds)
{
    if (worst(text, grounds) >= readable)
        return text;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // A tie goes to black.
    return worst(black, grounds) >= worst(white, grounds) ? black : white;
}
