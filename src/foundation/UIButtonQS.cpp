/*
 * Styles and builds Buttons. styleWithColor uses touchImage, which draws a glow at the button's
 * current size or intrinsic size; a button with neither gets no highlight image. The three image
 * makers share one helper that picks foreground or background images, optionally turns them into
 * tinted templates, and sizes the button to the normal image.
 */
#include "foundation/UIButtonQS.h"

#include "foundation/UILabelQS.h"
#include "platform/Logger.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPainter>
#include <QRadialGradient>

QS_FIXED_LOGGING(UIButtonQS, 7)

namespace UIButtonQS {

void adjustForLocalisation(Button *button)
{
    if (!button)
        return;
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(0.6);
    button->setContentEdgeInsets(QMargins(10, 7, 10, 7));
}

void resizeMultilineWithMaxSize(Button *button, double maxSize)
{
    if (!button)
        return;
    Label *label = button->titleLabel();
    const QRect area = button->rect().marginsRemoved(button->titleEdgeInsets());
    // The area is the current bounds less the title insets, so the fitted size depends on the
    // button's size at the time of the call.
    UILabelQS::fitFont(label, maxSize, UILabelQS::qsStoredMinimumFontSize(label), area.size());
}

Image touchImage(Button *button)
{
    if (!button)
        return Image();
    QSizeF size = button->size();
    // An empty size (either side 0) falls back to the intrinsic size: a 0 × 30 button uses its
    // content size.
    if (size.isEmpty())
        size = button->intrinsicContentSize();
    // Both sides non-positive is logged as an error; only one is logged just as info.
    if (size.width() <= 0 && size.height() <= 0) {
        QSLogError("building touch image for zero-size button. Set bounds before touch image");
        return Image();
    }
    if (size.width() <= 0 || size.height() <= 0) {
        qInfo("null context");
        return Image();
    }
    return Image::drawn(size, [size](QPainter &p) {
        // A circle of half the width, squeezed to the height.
        const double radius = size.width() / 2;
        p.translate(size.width() / 2, size.height() / 2);
        // Scaling y by height over width squeezes the circle into an ellipse filling the button:
        // on a 100 × 40 button the radius 50 becomes 20 vertically.
        p.scale(1, size.height() / size.width());
        QRadialGradient glow(QPointF(0, 0), radius);
        // The glow is nearly opaque white at the centre, 0.75 at 40 % of the radius and
        // transparent at the edge.
        glow.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.95f));
        glow.setColorAt(0.4, QColor::fromRgbF(1, 1, 1, 0.75f));
        glow.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(0, 0), radius, radius);
    });
}

void styleWithColor(Button *button, const QColor &colour)
{
    if (!button)
        return;
    button->setCornerRadius(10);
    button->setBorder(1, colour);
    // The glow is drawn now at the button's current size; a later resize does not redraw it.
    button->setBackgroundImage(touchImage(button), Button::Highlighted);
    button->setClipsToBounds(false);
    button->setImageContentMode(int(ImageView::ContentMode::Center));
}

void useWhiteStyle(Button *button)
{
    if (!button)
        return;
    styleWithColor(button, Qt::white);
    button->setContentEdgeInsets(QMargins(10, 10, 10, 10));
}

namespace {

Button *imageButton(const QString &name, const QString &selectedName, bool background, const QColor &tint)
{
    auto *button = new Button;
    Image image = Image::named(name);
    // Without a selected name the highlighted state gets a null image.
    Image selected = selectedName.isEmpty() ? Image() : Image::named(selectedName);
    if (tint.isValid()) {
        image = image.withRenderingMode(Image::RenderingMode::AlwaysTemplate);
        selected = selected.withRenderingMode(Image::RenderingMode::AlwaysTemplate);
        button->setTintColor(tint);
    }
    if (background) {
        button->setBackgroundImage(image);
        button->setBackgroundImage(selected, Button::Highlighted);
    } else {
        button->setImage(image);
        button->setImage(selected, Button::Highlighted);
    }
    // The button takes the size of the normal image, not the selected one.
    button->resize(image.size().toSize());
    return button;
}

} // namespace

Button *buttonWithImageName(const QString &name, const QString &selectedName)
{
    return imageButton(name, selectedName, false, QColor());
}

Button *buttonWithImageName(const QString &name, const QString &selectedName, const QColor &tint)
{
    // An invalid tint becomes black, so this overload always makes template images, unlike the
    // two-argument one.
    return imageButton(name, selectedName, false, tint.isValid() ? tint : QColor(Qt::black));
}

Button *buttonWithBackgroundImageName(const QString &name, const QString &selectedName)
{
    return imageButton(name, selectedName, true, QColor());
}

} // namespace UIButtonQS
