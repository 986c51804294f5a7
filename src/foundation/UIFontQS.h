#pragma once

#include <QFont>

// Text-style fonts with fixed sizes, bold variants and font diagnostics.
namespace UIFontQS {

// Styles 0 to 5: headline, body, subheadline, footnote, caption 1, caption 2 (17, 17, 15, 13, 12
// and 11 points). Built once and kept. Any other style is reported in error and answers the body font.
QFont qsPreferredFontForTextStyle(int style);
// The bold variant at the same size, or the font itself (logged) when it has none.
QFont boldFont(const QFont &font);
// Platform-log diagnostics: the style names, then "name,family,size" per style.
void outputFonts();
// Platform-log "font: <font>" for each style.
void listFonts();

} // namespace UIFontQS
