/*
 * Maps each text style to a fixed size and weight from a table, and builds fonts from the system's
 * general font sized in pixels; the other helpers copy a font and change one property.
 */
#include "platform/ui/Fonts.h"

#include <QFontDatabase>
#include <cmath>

namespace {

struct StyleInfo
{
    double size;
    bool bold;
    const char *name;
};

const StyleInfo styles[] = {
    {17, true, "UICTFontTextStyleHeadline"}, {17, false, "UICTFontTextStyleBody"},
    {15, false, "UICTFontTextStyleSubhead"}, {13, false, "UICTFontTextStyleFootnote"},
    {12, false, "UICTFontTextStyleCaption1"}, {11, false, "UICTFontTextStyleCaption2"},
};

const StyleInfo &info(Fonts::TextStyle style)
{
    // Out-of-range styles clamp to the first or last row, so any value indexes the six-entry
    // table.
    const int index = qBound(0, int(style), 5);
    return styles[index];
}

} // namespace

QFont Fonts::preferredFont(TextStyle style)
{
    const StyleInfo &i = info(style);
    return i.bold ? boldSystemFont(i.size) : systemFont(i.size);
}

double Fonts::preferredSize(TextStyle style)
{
    return info(style).size;
}

QString Fonts::styleName(TextStyle style)
{
    return QString::fromLatin1(info(style).name);
}

QFont Fonts::systemFont(double points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return withSize(font, points);
}

QFont Fonts::boldSystemFont(double points)
{
    return bold(systemFont(points));
}

QFont Fonts::italicSystemFont(double points)
{
    QFont font = systemFont(points);
    font.setItalic(true);
    return font;
}

double Fonts::pointSize(const QFont &font)
{
    // Fonts made by withSize carry a pixel size and return it as it is; a font of 12 points
    // returns 16, and one with neither size returns 0.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // A font sized in typographic points: at 96 dpi a point is 4/3 pixel; the layer's points are pixels.
    return font.pointSizeF() > 0 ? font.pointSizeF() * 96.0 / 72.0 : 0;
}

QFont Fonts::withSize(const QFont &font, double points)
{
    QFont sized = font;
    // Rounds to the nearest pixel, at least 1: 16.6 gives 17, and 0.2 gives 1.
    sized.setPixelSize(qMax(1, int(std::lround(points))));
    return sized;
}

QFont Fonts::bold(const QFont &font)
{
    QFont b = font;
    b.setBold(true);
    return b;
}
