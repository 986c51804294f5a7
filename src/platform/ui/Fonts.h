#pragma once

#include <QFont>

// Fonts by text style and by size. Sizes are in points; one point is one device-independent
// pixel, so fonts are sized in pixels.
class Fonts
{
public:
    // The text styles, in the order the style numbers use.
    enum class TextStyle { Headline = 0, Body, Subheadline, Footnote, Caption1, Caption2 };

    // The font of a text style: 17, 17, 15, 13, 12 and 11 points; the headline is bold.
    static QFont preferredFont(TextStyle style);
    static double preferredSize(TextStyle style);
    static QFont systemFont(double points);
    static QFont boldSystemFont(double points);
    static QFont italicSystemFont(double points);
    // The font's size in points whatever way it was set.
    static double pointSize(const QFont &font);
    // The same font at another size.
    static QFont withSize(const QFont &font, double points);
    static QFont bold(const QFont &font);
    // The name of a text style ("UICTFontTextStyleHeadline" and the like).
    static QString styleName(TextStyle style);
};
