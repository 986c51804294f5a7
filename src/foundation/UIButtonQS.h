#pragma once

#include "platform/ui/Image.h"

#include <QColor>

class Button;

// Styles, glow images, font fitting and makers of buttons.
namespace UIButtonQS {

// The title shrinks to fit its width down to 0.6 of its size; content insets 7, 10, 7, 10.
void adjustForLocalisation(Button *button);
// Fits the title's font to the bounds less the title insets, as for labels, down to the title
// label's stored minimum size.
void resizeMultilineWithMaxSize(Button *button, double maxSize);
// A white radial glow the size of the button (or its intrinsic size when it has no size yet);
// null (logged) when it has neither.
Image touchImage(Button *button);
// Rounded (10) with a one-point border in the colour, the glow as its highlighted background,
// not clipping, its image centred.
void styleWithColor(Button *button, const QColor &colour);
// styleWithColor() in white with content insets of 10 all round.
void useWhiteStyle(Button *button);
// A button of the named image's size showing it, with the second named image while pressed (when given).
Button *buttonWithImageName(const QString &name, const QString &selectedName = {});
// The same with the images as templates drawn in the tint colour.
Button *buttonWithImageName(const QString &name, const QString &selectedName, const QColor &tint);
// The same with background images.
Button *buttonWithBackgroundImageName(const QString &name, const QString &selectedName = {});

} // namespace UIButtonQS
