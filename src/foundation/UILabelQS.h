#pragma once

#include <QColor>
#include <QSizeF>

class Label;

// Font fitting and stored sizes of labels.
namespace UILabelQS {

// Tries the sizes max, then whole sizes 2, 4... points below it while above min; the first whose
// text, wrapped (lineBreakMode) to the label's width, fits its height wins, else the last tried.
void resizeMultilineWithMaxSize(Label *label, double maxSize, double minSize, int lineBreakMode);
// The same down to the stored minimum size, word wrapping.
void resizeMultilineWithMaxSize(Label *label, double maxSize);
// The fitting of resizeMultilineWithMaxSize() in a given area; answers the size chosen.
double fitFont(Label *label, double maxSize, double minSize, const QSizeF &area, int lineBreakMode = 0);
// The font size at the first call, kept on the label from then on.
double qsStoredFontSize(Label *label);
// The minimum scale factor times the stored font size.
double qsStoredMinimumFontSize(Label *label);
// Sets the factor, and the older minimum font size to factor times the current size.
void qsSetMinimumScaleFactor(Label *label, double factor);
// Size times factor, or the older minimum font size when that is 0; logs the four numbers.
double qsMinimumFontSize(Label *label);
// An invalid colour means grey.
void safeSetTextColor(Label *label, const QColor &colour);

} // namespace UILabelQS
