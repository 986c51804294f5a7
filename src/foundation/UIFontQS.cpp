/*
 * Turns the six text styles, numbered 0 to 5, into platform fonts once and hands out copies of
 * them. It finds bold variants by checking the weight of the font that actually resolves, and it
 * logs the style fonts for diagnosis. Every function here reads the cache in styleFonts(), so the
 * fonts that outputFonts() and listFonts() report are the ones callers get.
 */
#include "foundation/UIFontQS.h"

#include "platform/Logger.h"
#include "platform/ui/Fonts.h"

#include <QFontInfo>
#include <QList>
#include <QStringList>

QS_FIXED_LOGGING(UIFontQS, 7)

namespace UIFontQS {

namespace {

const QList<QFont> &styleFonts()
{
    // The function-local static is built on the first call and never rebuilt, so a later change to
    // the platform's preferred fonts is not seen.
    static const QList<QFont> fonts = [] {
        QList<QFont> list;
        for (int style = 0; style <= 5; ++style)
            list.append(Fonts::preferredFont(Fonts::TextStyle(style)));
        return list;
    }();
    return fonts;
}

} // namespace

QFont qsPreferredFontForTextStyle(int style)
{
    // An out-of-range style answers index 1, e.g. style 6 gets the same font as style 1.
    if (style < 0 || style > 5) {
        QSLogError("no text style %@", style);
        return styleFonts().at(1);
    }
    return styleFonts().at(style);
}

QFont boldFont(const QFont &font)
{
    const QFont bold = Fonts::bold(font);
    // QFontInfo describes the font actually matched, so a family without a bold face shows up as a
    // weight below DemiBold even though bold was asked for.
    if (QFontInfo(bold).weight() >= QFont::DemiBold)
        return bold;
    qInfo().noquote() << qsFormat("bold version of font not available - returning original instead: %@",
                                  font.toString());
    return font;
}

void outputFonts()
{
    QStringList names;
    for (int style = 0; style <= 5; ++style)
        names << Fonts::styleName(Fonts::TextStyle(style));
    qInfo().noquote() << qsFormat("font styles:\n%@", names.join(QLatin1Char('\n')));
    for (int style = 0; style <= 5; ++style) {
        const QFont font = qsPreferredFontForTextStyle(style);
        qInfo().noquote() << qsFormat("%@,%@,%f", names.at(style), font.family(), Fonts::pointSize(font));
    }
}

void listFonts()
{
    for (int style = 0; style <= 5; ++style)
        qInfo().noquote() << qsFormat("font: %@", qsPreferredFontForTextStyle(style).toString());
}

} // namespace UIFontQS
