/*
 * Measures contrast from grabbed pixels. luminance() and ratio() follow the WCAG
 * relative-luminance formula, and ofDrawing() scans a rectangle against a ground column. The label
 * and button readers work out that rectangle and column from widget geometry before calling
 * ofDrawing(), with shownOf() supplying the pixels. focusRingMissing() reads ring pixels straight
 * from a picture of a control.
 */
#include "support/Contrast.h"

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

#include <QFontMetrics>

#include <QWidget>
#include <cmath>

namespace {

// Turns an 8-bit sRGB channel into linear light: small values scale straight down, the rest follow
// the 2.4 power curve, so 0 gives 0 and 255 gives 1.
double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

} // namespace

namespace Contrast {

double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The added 0.05 keeps the quotient finite: white on black gives (1 + 0.05) / (0 + 0.05) = 21,
    // and equal colours give 1.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

double ofDrawing(const QImage &shown, const QRect &area, int groundX)
{
    const QRect inside = area & shown.rect();
    // An area off the picture, or a ground column outside it, reads as 1: no contrast.
    if (inside.isEmpty() || groundX < 0 || groundX >= shown.width())
        return 1;
    double strongest = 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QColor ground = shown.pixelColor(groundX, y);
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = qMax(strongest, ratio(shown.pixelColor(x, y), ground));
    }
    return strongest;
}

double ofLabel(const QImage &shown, const QWidget *widget, const Label *label)
{
    const QRect area(label->mapTo(widget, QPoint(0, 0)), label->size());
    const QMargins margins = label->contentsMargins();
    const int advance = QFontMetrics(label->font()).horizontalAdvance(label->text());
    const bool right = label->textAlignment() & Qt::AlignRight;
    // Example: a left-aligned label spanning x 10 to 109, with margins of 2 and text 40 wide, has
    // its text start at 12 and its ground at 56; right-aligned, the text starts at 109 - 2 - 40 =
    // 67 and the ground is at 63.
    const int left = right ? area.right() - margins.right() - advance : area.left() + margins.left();
    const int groundX = right ? left - 4 : left + advance + 4;
    // The ground column must lie strictly inside the label, else 0 tells the caller there was
    // nothing to read.
    if (groundX <= area.left() || groundX >= area.right())
        return 0;
    return ofDrawing(shown, QRect(left, area.top(), advance, area.height()), groundX);
}

QList<Label *> textsOf(QWidget *widget)
{
    QList<Label *> texts;
    for (Label *label : widget->findChildren<Label *>()) {
        bool onControl = false;
        // Walks up from the label's parent and stops at the given widget, so only Controls between
        // the two count.
        for (const QWidget *w = label->parentWidget(); w && w != widget && !onControl; w = w->parentWidget())
            onControl = qobject_cast<const Control *>(w);
        if (label->isVisible() && !label->text().isEmpty() && !onControl)
            texts << label;
    }
    return texts;
}

QImage shownOf(QWidget *widget)
{
    QWidget *window = widget->window();
    // Cuts the widget's rectangle, mapped into window coordinates, from a grab of its whole
    // window.
    return window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
}

ButtonReading readButton(Button *button)
{
    return readButton(button, shownOf(button));
}

ButtonReading readButton(Button *button, const QImage &shown)
{
    const QRect picture = button->imageRect().toAlignedRect();
    const QRect title = button->titleRect();
    // Beside the title on the right, else left of the picture.
    int groundX = title.right() + 3;
    // Example: in a button 100 wide whose title ends at x 94, the column would be 97, past 95, so
    // it moves three pixels left of the picture instead.
    if (groundX > button->width() - 5)
        groundX = picture.left() - 3;
    ButtonReading reading;
    reading.picture = ofDrawing(shown, picture, groundX);
    reading.title = ofDrawing(shown, title, groundX);
    return reading;
}

QString focusRingMissing(const QImage &control)
{
    // Below 12 pixels, the six-pixel walks in from opposite sides would meet or cross.
    if (control.width() < 12 || control.height() < 12)
        return QStringLiteral("the control is too small to tell");
    struct Side
    {
        const char *name;
        QPoint edge;  // the pixel on the edge, in the middle of the side
        QPoint inward; // one pixel further in
    };
    const int w = control.width();
    const int h = control.height();
    const Side sides[] = {{"top", {w / 2, 0}, {0, 1}},
                          {"bottom", {w / 2, h - 1}, {0, -1}},
                          {"left", {0, h / 2}, {1, 0}},
                          {"right", {w - 1, h / 2}, {-1, 0}}};
    QStringList missing;
    for (const Side &side : sides) {
        // Inward from the edge: two light pixels running among the outermost three (a line
        // thicker than a border), then a dark one within the next three.
        int lightRun = 0;
        bool light = false;
        bool dark = false;
        QStringList seen;
        for (int step = 0; step < 6; ++step) {
            const QColor colour = control.pixelColor(side.edge + step * side.inward);
            seen << colour.name();
            // Light is sought only in steps 0 to 2 and needs two in a row; a darker pixel resets
            // the run. Example: greys 220, 230, 40 set light at step 1 and dark at step 2, while
            // greys 220, 100, 220 never set light.
            if (!light && step < 3) {
                lightRun = qGray(colour.rgb()) >= 200 ? lightRun + 1 : 0;
                light = lightRun >= 2;
            } else if (light && qGray(colour.rgb()) <= 60) {
                dark = true;
            }
        }
        if (!light || !dark)
            missing << QStringLiteral("%1 (%2)").arg(QLatin1String(side.name), seen.join(QLatin1Char(' ')));
    }
    return missing.isEmpty() ? QString() : QStringLiteral("no ring at ") + missing.join(QStringLiteral(", "));
}

} // namespace Contrast
