/*
 * Lays out and paints a bar of Button segments. addSegment() makes and styles a button, appends it
 * to segments_ and lays the bar out again, as resizeEvent() does. layoutSegments() splits the
 * width between the segments and leaves a one-pixel gap between neighbours. paintEvent() draws the
 * separators into those gaps, so painting relies on the geometry the layout last set. The colour
 * and font setters restyle every existing segment, and segments added later take the current
 * values through styleSegment().
 */
#include "platform/ui/SegmentedBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <QPainter>

namespace {
constexpr int separatorWidth = 1;
} // namespace

SegmentedBar::SegmentedBar(QWidget *parent)
    : View(parent)
    , font_(Fonts::systemFont(10))
{
}

void SegmentedBar::setBarBackgroundImage(const Image &image)
{
    background_ = image;
    update();
}

void SegmentedBar::setSeparatorImage(const Image &image)
{
    separator_ = image;
    update();
}

void SegmentedBar::setTitleColors(const QColor &normal, const QColor &pressed)
{
    normalColour_ = normal;
    pressedColour_ = pressed;
    for (Button *button : std::as_const(segments_))
        styleSegment(button);
}

void SegmentedBar::setTitleFont(const QFont &font)
{
    font_ = font;
    for (Button *button : std::as_const(segments_))
        styleSegment(button);
}

void SegmentedBar::styleSegment(Button *button)
{
    button->setTitleColor(normalColour_, Control::Normal);
    button->setTitleColor(pressedColour_, Control::Highlighted);
    // Selected takes the pressed colour as well, so a selected segment's title looks like a
    // pressed one.
    button->setTitleColor(pressedColour_, Control::Selected);
    button->titleLabel()->setFont(font_);
}

Button *SegmentedBar::addSegment(const QString &title, const Image &image, const Image &pressedImage,
                                 std::function<void()> action)
{
    auto *button = new Button(title, this);
    button->setImage(image, Control::Normal);
    // A null pressed image leaves the Highlighted and Selected images unset.
    if (!pressedImage.isNull()) {
        button->setImage(pressedImage, Control::Highlighted);
        button->setImage(pressedImage, Control::Selected);
    }
    button->setImageEdgeInsets(QMargins(0, 0, 3, 0));
    button->setTitleEdgeInsets(QMargins(3, 0, 0, 0));
    styleSegment(button);
    if (action)
        button->addTarget(nullptr, ControlEvent::TouchUpInside, std::move(action));
    segments_ << button;
    button->show();
    layoutSegments();
    return button;
}

void SegmentedBar::layoutSegments()
{
    const int count = int(segments_.size());
    if (count == 0)
        return;
    const int usable = width() - separatorWidth * (count - 1);
    int x = 0;
    for (int i = 0; i < count; ++i) {
        // Taking differences of rounded-down running shares spreads the spare pixels and makes the
        // widths add up exactly to usable. For example, width 250 with 3 segments gives usable
        // 248, widths 82, 83 and 83, at x 0, 83 and 167.
        const int w = usable * (i + 1) / count - usable * i / count;
        segments_[i]->setGeometry(x, 0, w, height());
        x += w + separatorWidth;
    }
}

QSize SegmentedBar::intrinsicContentSize() const
{
    return {250, 37};
}

void SegmentedBar::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!background_.isNull()) {
        background_.draw(painter, QRectF(rect()));
    } else {
        painter.setPen(Qt::NoPen);
        // With no background image, a translucent dark rounded rectangle is drawn instead.
        painter.setBrush(QColor(30, 30, 30, 220));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    for (int i = 1; i < segments_.size(); ++i) {
        // The separator fills the gap left of segment i that layoutSegments() reserved, inset 4
        // pixels at top and bottom.
        const int x = segments_[i]->geometry().left() - separatorWidth;
        const QRectF line(x, 4, separatorWidth, height() - 8);
        if (!separator_.isNull())
            separator_.draw(painter, line);
        else
            painter.fillRect(line, QColor(255, 255, 255, 60));
    }
}

void SegmentedBar::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    layoutSegments();
}
