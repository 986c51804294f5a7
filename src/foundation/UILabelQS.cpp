/*
 * Fits a label's font to an area by trying shrinking sizes, and keeps the label's first font size
 * as a dynamic property so that minimum sizes can be worked out from it later. It also handles the
 * minimum scale factor and minimum font size, and ignores a null label.
 */
#include "foundation/UILabelQS.h"

#include "platform/QsFormat.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <QDebug>
#include <cmath>

namespace UILabelQS {

namespace {
// Dynamic property that holds the font size recorded on the first call to qsStoredFontSize().
const char *const storedSizeProperty = "qs_storedFontSize";
} // namespace

double fitFont(Label *label, double maxSize, double minSize, const QSizeF &area, int lineBreakMode)
{
    if (!label)
        return 0;
    const Label::LineBreakMode oldMode = label->lineBreakMode();
    const int oldLines = label->numberOfLines();
    // While measuring, the requested mode, clamped to 0 to 5, is used with unlimited lines; the
    // label's own mode and line count are put back afterwards.
    label->setLineBreakMode(Label::LineBreakMode(qBound(0, lineBreakMode, 5)));
    label->setNumberOfLines(0);
    const QFont base = label->font();
    double size = maxSize;
    for (int step = 0;; ++step) {
        // With max 17.5 and min 12 the sizes tried are 17.5, 15 and 13; the next size, 11, is not
        // above 12, so 13 is used whether it fitted or not. With max 13 and min 12 the first step
        // gives 11, so 13 is used.
        size = step == 0 ? maxSize : std::floor(maxSize) - 2 * step;
        if (step > 0 && size <= minSize) {
            size = step == 1 ? maxSize : std::floor(maxSize) - 2 * (step - 1);
            break;
        }
        // The text is wrapped at the area's width, and the size fits when the resulting height is
        // within the area's height.
        if (label->measure(Fonts::withSize(base, size), area.width()).height() <= area.height())
            break;
    }
    label->setLineBreakMode(oldMode);
    label->setNumberOfLines(oldLines);
    // The font is set only after the mode and line count are restored, so the label keeps its own
    // wrapping.
    label->setFont(Fonts::withSize(base, size));
    return size;
}

void resizeMultilineWithMaxSize(Label *label, double maxSize, double minSize, int lineBreakMode)
{
    if (label)
        fitFont(label, maxSize, minSize, label->size(), lineBreakMode);
}

void resizeMultilineWithMaxSize(Label *label, double maxSize)
{
    // qsStoredMinimumFontSize() is read before fitFont() changes the font, so the first call
    // records the label's original size.
    resizeMultilineWithMaxSize(label, maxSize, qsStoredMinimumFontSize(label), 0);
}

double qsStoredFontSize(Label *label)
{
    if (!label)
        return 0;
    // Once the property is set, later font changes do not affect the value returned.
    const QVariant stored = label->property(storedSizeProperty);
    if (stored.isValid())
        return stored.toDouble();
    const double size = Fonts::pointSize(label->font());
    label->setProperty(storedSizeProperty, size);
    return size;
}

double qsStoredMinimumFontSize(Label *label)
{
    return label ? label->minimumScaleFactor() * qsStoredFontSize(label) : 0;
}

void qsSetMinimumScaleFactor(Label *label, double factor)
{
    if (!label)
        return;
    label->setMinimumScaleFactor(factor);
    // Unlike qsStoredMinimumFontSize(), this uses the current font size and not the stored one.
    label->setMinimumFontSize(factor * Fonts::pointSize(label->font()));
}

double qsMinimumFontSize(Label *label)
{
    if (!label)
        return 0;
    const double pointSize = Fonts::pointSize(label->font());
    const double factor = label->minimumScaleFactor();
    double minimum = pointSize * factor;
    // A zero product, from a factor of 0 or a size of 0, falls back to the older minimum font
    // size.
    if (minimum == 0)
        minimum = label->minimumFontSize();
    qInfo().noquote() << qsFormat("min scale factor: %f", factor);
    qInfo().noquote() << qsFormat("point size: %f", pointSize);
    qInfo().noquote() << qsFormat("min font: %f", label->minimumFontSize());
    qInfo().noquote() << qsFormat("min: %f", minimum);
    return minimum;
}

void safeSetTextColor(Label *label, const QColor &colour)
{
    if (label)
        label->setTextColor(colour.isValid() ? colour : QColor(Qt::gray));
}

} // namespace UILabelQS
