/*
 * Draws a text label whose size and font follow its settings. Each setter stores a value and calls
 * update(), and also calls updateGeometry() when the measured size can change. measure() gives the
 * size used for layout. fittedFont() steps the font down one point at a time until the text fits.
 * paintEvent draws in the rectangle from textRectForBounds() through drawTextInRect(), which
 * elides single lines and clips wrapped ones.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Fonts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

Label::Label(QWidget *parent)
    : View(parent)
{
    setFont(Fonts::systemFont(17));
    // Mouse events pass through the label to whatever is beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Label::Label(const QString &text, QWidget *parent)
    : Label(parent)
{
    setText(text);
}

void Label::setText(const QString &text)
{
    // Equal text returns early, so textChanged is emitted only on a real change.
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
    emit textChanged(text_);
}

void Label::setTextColor(const QColor &colour)
{
    textColor_ = colour;
    update();
}

void Label::setHighlightedTextColor(const QColor &colour)
{
    highlightedColor_ = colour;
    update();
}

void Label::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    update();
}

void Label::setEnabledLook(bool enabled)
{
    enabledLook_ = enabled;
    update();
}

void Label::setTextAlignment(Qt::Alignment alignment)
{
    // Vertical bits are dropped, because textFlags() always adds AlignVCenter.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setNumberOfLines(int lines)
{
    lines_ = qMax(0, lines);
    updateGeometry();
    update();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    breakMode_ = mode;
    updateGeometry();
    update();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    adjusts_ = adjusts;
    update();
}

void Label::setMinimumScaleFactor(double factor)
{
    minimumScale_ = qBound(0.0, factor, 1.0);
    update();
}

void Label::setMinimumFontSize(double points)
{
    minimumFontSize_ = qMax(0.0, points);
    update();
}

void Label::setPreferredMaxLayoutWidth(double width)
{
    preferredMaxWidth_ = qMax(0.0, width);
    updateGeometry();
}

void Label::setShadow(const QColor &colour, const QPointF &offset)
{
    shadowColor_ = colour;
    shadowOffset_ = offset;
    update();
}

int Label::textFlags() const
{
    // An alignment with no horizontal bit falls back to left. Only a one-line label gets no wrap
    // flag: 0 lines or 2 or more wrap by word, or anywhere for CharWrap, whatever truncation mode
    // is set.
    int flags = int(alignment_ ? alignment_ : Qt::AlignLeft) | Qt::AlignVCenter;
    if (lines_ != 1) {
        if (breakMode_ == LineBreakMode::CharWrap)
            flags |= Qt::TextWrapAnywhere;
        else
            flags |= Qt::TextWordWrap;
    }
    return flags;
}

QSizeF Label::measure(const QFont &font, double width) const
{
    if (text_.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF metrics(font);
    // One line, or no width to wrap at, is measured unwrapped: the full advance of the text and
    // one line's height, both rounded up.
    if (lines_ == 1 || width <= 0) {
        const double w = metrics.horizontalAdvance(text_);
        return QSizeF(std::ceil(w), std::ceil(metrics.height()));
    }
    // The 1e6-tall box lets the text wrap to any height. The vertical centring flag is removed so
    // the bounds start at the top.
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, width, 1e6), textFlags() & ~Qt::AlignVCenter, text_);
    double height = bounds.height();
    // A line limit caps the height: with 2 lines and a line spacing of 20, a text that wraps to
    // three lines measures 40 high.
    if (lines_ > 0)
        height = qMin(height, lines_ * metrics.lineSpacing());
    // The width is capped at the wrap width even when one long word is wider.
    return QSizeF(std::ceil(qMin(bounds.width(), width)), std::ceil(height));
}

QFont Label::fittedFont(const QSizeF &box) const
{
    const QFont base = font();
    // No shrinking when it is turned off, when there is nothing to draw, or before the label has a
    // width.
    if (!adjusts_ || text_.isEmpty() || box.width() <= 0)
        return base;
    const double size = Fonts::pointSize(base);
    // The floor comes from the scale factor when one is set, else from the point minimum, and is
    // never above the current size. With neither set, only the starting size is tried.
    double floor = size;
    if (minimumScale_ > 0)
        floor = size * minimumScale_;
    else if (minimumFontSize_ > 0)
        floor = qMin(size, minimumFontSize_);
    // One line must fit the width; several lines, wrapped at the width, must fit the height and
    // the line limit, as the platform shrinks them.
    auto fits = [this, &box](const QFont &candidate) {
        const QFontMetricsF metrics(candidate);
        if (lines_ == 1)
            return metrics.horizontalAdvance(text_) <= box.width();
        const double height =
            metrics.boundingRect(QRectF(0, 0, box.width(), 1e6), textFlags() & ~Qt::AlignVCenter, text_).height();
        // Half a point of slack absorbs rounding in the measured heights.
        const double slack = 0.5;
        return height <= box.height() + slack && (lines_ == 0 || height <= lines_ * metrics.lineSpacing() + slack);
    };
    // Sizes step by whole points from the current size. The epsilon keeps a floor that lands
    // exactly on a step inside the loop.
    for (double s = size; s >= floor - 1e-9; s -= 1.0) {
        const QFont candidate = Fonts::withSize(base, s);
        if (fits(candidate))
            return candidate;
    }
    // When no size fits, the smallest whole size not below the floor is used, and the text may
    // still be cut. At 17 points with scale 0.5 the loop tries 17 down to 9, then falls back to
    // ceil(8.5) = 9.
    return Fonts::withSize(base, std::ceil(floor - 1e-9));
}

QFont Label::displayedFont() const
{
    // Uses the same rectangle that paintEvent hands to drawTextInRect, so it reports the font that
    // is actually drawn.
    return fittedFont(QSizeF(textRectForBounds(rect(), lines_).size()));
}

QSize Label::intrinsicContentSize() const
{
    double wrap = 0;
    // Only multi-line labels wrap for the intrinsic size, and only at a preferred width. Width 0
    // makes measure() treat the text as one long line.
    if (lines_ != 1)
        wrap = preferredMaxWidth_ > 0 ? preferredMaxWidth_ : 0;
    const QSizeF size = measure(font(), wrap);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QRect Label::textRectForBounds(const QRect &bounds, int lines) const
{
    // The base label draws in its whole bounds; the line count matters only to subclasses.
    Q_UNUSED(lines)
    return bounds;
}

QString Label::elided(const QString &text, const QFontMetricsF &metrics, double width) const
{
    switch (breakMode_) {
    case LineBreakMode::TruncateHead:
        return metrics.elidedText(text, Qt::ElideLeft, width);
    case LineBreakMode::TruncateMiddle:
        return metrics.elidedText(text, Qt::ElideMiddle, width);
    case LineBreakMode::TruncateTail:
        return metrics.elidedText(text, Qt::ElideRight, width);
    // WordWrap, CharWrap and Clip give the text back unelided.
    default:
        return text;
    }
}

void Label::drawTextInRect(QPainter &painter, const QRect &rect)
{
    if (text_.isEmpty() || rect.isEmpty())
        return;
    const QFont drawFont = fittedFont(QSizeF(rect.size()));
    painter.setFont(drawFont);
    const QFontMetricsF metrics(drawFont);
    // The highlighted colour applies only when one has been set; otherwise the normal colour is
    // kept.
    QColor colour = highlighted_ && highlightedColor_.isValid() ? highlightedColor_ : textColor_;
    // The grey of the disabled look overrides both colours.
    if (!enabledLook_)
        colour = QColor(128, 128, 128);
    auto drawAt = [&](const QRectF &r, const QColor &c) {
        painter.setPen(c);
        if (lines_ == 1) {
            painter.drawText(r, textFlags(), elided(text_, metrics, r.width()));
            return;
        }
        // Several lines: centred vertically, cut to the line limit.
        const QSizeF size = measure(drawFont, r.width());
        const double height = qMin(size.height(), r.height());
        // Text shorter than the rectangle is centred: a 40-high text in a 60-high rectangle starts
        // 10 below the top.
        const QRectF textRect(r.left(), r.top() + (r.height() - height) / 2, r.width(), height);
        painter.save();
        // The clip cuts text beyond the line limit, since the drawing rectangle below is 1e6 tall.
        painter.setClipRect(textRect);
        painter.drawText(QRectF(textRect.topLeft(), QSizeF(textRect.width(), 1e6)),
                         textFlags() & ~Qt::AlignVCenter, text_);
        painter.restore();
    };
    // The shadow is drawn first, at its offset, so the text paints over it.
    if (shadowColor_.isValid())
        drawAt(QRectF(rect).translated(shadowOffset_), shadowColor_);
    drawAt(QRectF(rect), colour);
}

void Label::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawTextInRect(painter, textRectForBounds(rect(), lines_));
}

void Label::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    // A new size can change the fitted font and the elision, so the label repaints.
    update();
}

void Label::changeEvent(QEvent *event)
{
    View::changeEvent(event);
    // A new font changes the measured size as well as the drawing.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
}
