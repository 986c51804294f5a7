/*
 * Keeps per-state maps of title, title colour, image and background image, and resolves the value
 * for the control's current state through forState. Every setter, and every state or tint change
 * from Control, ends in refresh(). refresh() pushes the current title and colour into the child
 * label, places the label at titleRect(), and asks for new geometry and a repaint. paintEvent
 * draws the background over the whole bounds, then the image at imageRect() with an optional
 * darkening and glow; the title is drawn by the label itself, a child painted over the button.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <QEvent>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

Button::Button(QWidget *parent)
    : Control(parent)
    , titleLabel_(new Label(this))
{
    titleLabel_->setFont(Fonts::systemFont(15));
    titleLabel_->setTextAlignment(Qt::AlignHCenter);
    titleLabel_->setLineBreakMode(Label::LineBreakMode::TruncateMiddle);
    // Hidden until refresh finds a non-empty current title.
    titleLabel_->hide();
    setFocusPolicy(Qt::StrongFocus);
    // The title's text sets intrinsicContentSize, so a new text must ask the parent layout for a
    // new size.
    connect(titleLabel_, &Label::textChanged, this, [this] { updateGeometry(); });
    // The title's place is measured in its font: a new font (a title fitted to the button) needs
    // a new place.
    titleLabel_->installEventFilter(this);
}

Button::Button(const QString &title, QWidget *parent)
    : Button(parent)
{
    setTitle(title);
}

// Looks up the exact combination of state bits, so Highlighted|Disabled (3) with only Highlighted
// (1) set falls straight to Normal. For Selected|Highlighted (5) it tries 5, then Selected (4),
// then Normal (0). With nothing set, the result is a default-constructed T: a null string, an
// invalid colour, a null image.
template<class T>
T Button::forState(const QMap<unsigned, T> &map, unsigned state) const
{
    if (auto it = map.find(state); it != map.end())
        return *it;
    // Highlighted while selected falls back on the selected look.
    if ((state & Selected) && (state & Highlighted)) {
        if (auto it = map.find(Selected); it != map.end())
            return *it;
    }
    return map.value(Normal);
}

void Button::setTitle(const QString &title, unsigned state)
{
    // A null title removes the entry so the state falls back; an empty but non-null title is
    // stored, overrides the fallback and hides the label.
    if (title.isNull())
        titles_.remove(state);
    else
        titles_.insert(state, title);
    refresh();
}

// Reads only the exact entry, with no fallback; currentTitle() resolves fallbacks.
QString Button::title(unsigned state) const
{
    return titles_.value(state);
}

QString Button::currentTitle() const
{
    return forState(titles_, this->state());
}

void Button::setTitleColor(const QColor &colour, unsigned state)
{
    // An invalid colour clears the entry so the state falls back to Normal or to the tint.
    if (colour.isValid())
        titleColors_.insert(state, colour);
    else
        titleColors_.remove(state);
    refresh();
}

QColor Button::titleColor(unsigned state) const
{
    return titleColors_.value(state);
}

QColor Button::currentTitleColor() const
{
    QColor colour = forState(titleColors_, state());
    if (colour.isValid())
        return colour;
    // Without colours the title takes the tint, paler while pressed and grey when disabled.
    if (!isEnabled())
        return QColor(128, 128, 128);
    colour = tintColor();
    if (isHighlighted())
        colour.setAlphaF(0.3f);
    return colour;
}

void Button::setImage(const Image &image, unsigned state)
{
    if (image.isNull())
        images_.remove(state);
    else
        images_.insert(state, image);
    refresh();
}

Image Button::image(unsigned state) const
{
    return images_.value(state);
}

Image Button::currentImage() const
{
    return forState(images_, state());
}

void Button::setBackgroundImage(const Image &image, unsigned state)
{
    if (image.isNull())
        backgrounds_.remove(state);
    else
        backgrounds_.insert(state, image);
    refresh();
}

Image Button::backgroundImage(unsigned state) const
{
    return backgrounds_.value(state);
}

Image Button::currentBackgroundImage() const
{
    return forState(backgrounds_, state());
}

void Button::setContentEdgeInsets(const QMargins &insets)
{
    contentInsets_ = insets;
    refresh();
}

void Button::setTitleEdgeInsets(const QMargins &insets)
{
    titleInsets_ = insets;
    refresh();
}

void Button::setImageEdgeInsets(const QMargins &insets)
{
    imageInsets_ = insets;
    refresh();
}

void Button::setShowsTouchWhenHighlighted(bool shows)
{
    showsTouch_ = shows;
    update();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts)
{
    adjustsImage_ = adjusts;
    update();
}

void Button::setImageContentMode(int mode)
{
    imageMode_ = mode;
    update();
}

// Lays the image and title side by side: widths add, heights take the larger. Example: image
// 20x20, title 40.3x17.2 rounds to 41x18, giving 61x20; content insets of 4 all round give 69x28;
// a 100x30 background then raises it to 100x30.
QSize Button::intrinsicContentSize() const
{
    const QSizeF imageSize = currentImage().size();
    const QString title = currentTitle();
    QSizeF titleSize(0, 0);
    if (!title.isEmpty()) {
        const QFontMetricsF metrics(titleLabel_->font());
        titleSize = QSizeF(std::ceil(metrics.horizontalAdvance(title)), std::ceil(metrics.height()));
    }
    QSize content(int(std::ceil(imageSize.width() + titleSize.width())),
                  int(std::ceil(qMax(imageSize.height(), titleSize.height()))));
    // With neither title nor image, the insets are not added, so an empty button sizes to its
    // background alone.
    if (!content.isEmpty() || !title.isEmpty() || !currentImage().isNull())
        content += QSize(contentInsets_.left() + contentInsets_.right(), contentInsets_.top() + contentInsets_.bottom());
    const QSize background = currentBackgroundImage().size().toSize();
    return content.expandedTo(background);
}

// Image and title are centred as one group in the content rect. Example: content 100 wide, image
// 20, title 40: the group is 60 wide, so the image starts at 20 and the title at 40.
QRectF Button::imageRect() const
{
    const Image image = currentImage();
    if (image.isNull())
        return QRectF();
    const QRect content = rect().marginsRemoved(contentInsets_);
    const QSizeF imageSize = image.size();
    double titleWidth = 0;
    if (!currentTitle().isEmpty())
        titleWidth = qMin<double>(QFontMetricsF(titleLabel_->font()).horizontalAdvance(currentTitle()),
                                  qMax<double>(0, content.width() - imageSize.width()));
    const double total = imageSize.width() + titleWidth;
    const double x = content.left() + (content.width() - total) / 2;
    const double y = content.top() + (content.height() - imageSize.height()) / 2;
    QRectF r(QPointF(x, y), imageSize);
    // Mode 0 with no title stretches the image over the content, and the image insets then shrink
    // it rather than shift it.
    if (imageMode_ == 0 && titleWidth == 0) {
        r = QRectF(content); // scale to fill the content when alone
        return r.adjusted(imageInsets_.left(), imageInsets_.top(), -imageInsets_.right(), -imageInsets_.bottom());
    }
    // The image keeps its size, centred in its place less the insets: it moves by half of each pair.
    return r.translated((imageInsets_.left() - imageInsets_.right()) / 2.0,
                        (imageInsets_.top() - imageInsets_.bottom()) / 2.0);
}

// Uses the same group centring as imageRect, with the title clipped to the room right of the
// image. Example: content 100, image 20, title 40 gives x 40; title insets left 10, right 0 give
// room 90, width 40 and left floor(40 + 5) = 45, which the clamp between 10 and 60 keeps.
QRect Button::titleRect() const
{
    const QRect content = rect().marginsRemoved(contentInsets_);
    const double imageWidth = currentImage().size().width();
    const double wanted = QFontMetricsF(titleLabel_->font()).horizontalAdvance(currentTitle());
    const double available = qMax<double>(0, content.width() - imageWidth);
    const double titleWidth = qMin(std::ceil(wanted), available);
    const double total = imageWidth + titleWidth;
    const double x = content.left() + (content.width() - total) / 2 + imageWidth;
    // The title is centred in its place less the insets: where the button has room it moves by half
    // of each pair and keeps its width, so that an inset spacing it from the image does not cut it.
    const int room = qMax(0, content.width() - titleInsets_.left() - titleInsets_.right());
    const int width = qMin(int(std::ceil(titleWidth)), room);
    const int left = int(std::floor(x + (titleInsets_.left() - titleInsets_.right()) / 2.0 + (titleWidth - width) / 2.0));
    // The outer qMax keeps the upper bound no lower than the lower bound when the title is wider
    // than the room, as qBound requires.
    const int clampedLeft = qBound(content.left() + titleInsets_.left(), left,
                                   qMax(content.left() + titleInsets_.left(), content.right() + 1 - titleInsets_.right() - width));
    return QRect(clampedLeft, content.top() + titleInsets_.top(), width,
                 qMax(0, content.height() - titleInsets_.top() - titleInsets_.bottom()));
}

// Every current value may change with state, so all are recomputed here; updateGeometry follows
// because intrinsicContentSize depends on the title and image.
void Button::refresh()
{
    const QString title = currentTitle();
    titleLabel_->setText(title);
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setVisible(!title.isEmpty());
    layoutTitle();
    updateGeometry();
    update();
}

void Button::layoutTitle()
{
    titleLabel_->setGeometry(titleRect());
}

void Button::resizeEvent(QResizeEvent *event)
{
    Control::resizeEvent(event);
    // titleRect depends on rect(), so the label is placed again after every resize.
    layoutTitle();
}

bool Button::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still passed on, so the label itself receives its font change.
    if (watched == titleLabel_ && event->type() == QEvent::FontChange) {
        layoutTitle();
        updateGeometry();
    }
    return Control::eventFilter(watched, event);
}

void Button::stateDidChange()
{
    // State bits choose titles, colours and images, so a state change recomputes all of them.
    refresh();
}

void Button::tintColorDidChange()
{
    // currentTitleColor falls back on the tint, so the label colour must follow tint changes.
    refresh();
}

// Painted in order: background, image, the image's darkening shade, then the glow.
void Button::paintEvent(QPaintEvent *event)
{
    Control::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const unsigned s = state();
    const Image background = currentBackgroundImage();
    if (!background.isNull())
        background.draw(painter, QRectF(rect()), tintColor());
    const Image image = currentImage();
    if (!image.isNull()) {
        // True when an image is stored for the exact current state; such an image is its own
        // pressed look and is not darkened.
        const bool ownHighlight = images_.contains(s);
        painter.save();
        // A disabled button without a Disabled image shows its image at half opacity.
        if (!isEnabled() && !images_.contains(Disabled))
            painter.setOpacity(0.5);
        image.draw(painter, imageRect(), tintColor());
        painter.restore();
        if (isHighlighted() && adjustsImage_ && !ownHighlight) {
            // The platform darkens a pressed image that has no pressed variant of its own.
            QImage shade(rect().size(), QImage::Format_ARGB32_Premultiplied);
            shade.fill(Qt::transparent);
            {
                QPainter p(&shade);
                image.draw(p, imageRect(), tintColor());
                p.setCompositionMode(QPainter::CompositionMode_SourceIn);
                p.fillRect(shade.rect(), QColor(0, 0, 0, 90));
            }
            painter.drawImage(0, 0, shade);
        }
    }
    if (showsTouch_ && isHighlighted()) {
        const QPointF centre = QRectF(rect()).center();
        // Fixed radius of 20 around the centre, fading from nearly opaque white to transparent.
        QRadialGradient glow(centre, 20);
        glow.setColorAt(0, QColor(255, 255, 255, 240));
        glow.setColorAt(0.4, QColor(255, 255, 255, 190));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, 20, 20);
    }
}
