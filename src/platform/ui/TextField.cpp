/*
 * Shows and edits one line of text through a frameless QLineEdit child that fills the field, while
 * the field itself draws any border behind it. Focus given to the field is passed on to the
 * editor. The field watches the editor's focus events to start and stop editing. The single
 * editing_ flag guards beginEditing and endEditing, so each change of state sends its control
 * event once, whether it came from focus, becomeFirstResponder or resignFirstResponder. While
 * editing the editor sits in editingRectForBounds; otherwise it sits in textRectForBounds.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/KeyFocus.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

TextField::TextField(QWidget *parent)
    : Control(parent)
    , edit_(new QLineEdit(this))
{
    // The editor draws no frame, focus ring or text margins of its own, so the field's painted
    // border and the standardRect inset are its only chrome.
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setTextMargins(0, 0, 0, 0);
    edit_->setFont(Fonts::systemFont(17));
    edit_->installEventFilter(this);
    // With the editor as focus proxy, focus given to the field lands on the editor, where the
    // event filter sees it.
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    // Where the typing goes shows as a desktop's field does, however the focus came, but a click.
    setFocusMarkedWhenGivenByProgram();
    applyPalette();
    // textEdited fires only for the user's typing, not for setText, so setting the text from code
    // sends no EditingChanged.
    connect(edit_, &QLineEdit::textEdited, this, [this] { sendActionsForControlEvents(ControlEvent::EditingChanged); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        // With no shouldReturn_ set, Return always ends editing.
        if (shouldReturn_ && !shouldReturn_())
            return;
        // An action handler may delete the field; the QPointer then reads null and
        // resignFirstResponder is not called on a freed object.
        QPointer<TextField> self(this);
        sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
        if (self)
            resignFirstResponder();
    });
}

QString TextField::text() const
{
    return edit_->text();
}

void TextField::setText(const QString &text)
{
    edit_->setText(text);
}

QString TextField::placeholder() const
{
    return edit_->placeholderText();
}

void TextField::setPlaceholder(const QString &placeholder)
{
    edit_->setPlaceholderText(placeholder);
}

void TextField::setTextColor(const QColor &colour)
{
    textColor_ = colour;
    applyPalette();
}

Qt::Alignment TextField::textAlignment() const
{
    // Only the horizontal bits are reported, because setTextAlignment always adds AlignVCenter
    // itself.
    return edit_->alignment() & Qt::AlignHorizontal_Mask;
}

void TextField::setTextAlignment(Qt::Alignment alignment)
{
    // The vertical part is always centred, whatever is passed: AlignRight | AlignTop is stored as
    // AlignRight | AlignVCenter.
    edit_->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

void TextField::setBorderStyle(BorderStyle style)
{
    border_ = style;
    update();
}

bool TextField::isSecureTextEntry() const
{
    return edit_->echoMode() == QLineEdit::Password;
}

void TextField::setSecureTextEntry(bool secure)
{
    edit_->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setClearButtonShown(bool shown)
{
    edit_->setClearButtonEnabled(shown);
}

bool TextField::becomeFirstResponder()
{
    // A disabled field refuses, and no editing events are sent.
    if (!isEnabled())
        return false;
    edit_->setFocus(Qt::OtherFocusReason);
    // An inactive window gives the focus only once activated: editing begins now all the same.
    beginEditing();
    return true;
}

void TextField::resignFirstResponder()
{
    KeyFocus::leave(edit_);
    // If focus leaving the editor has already ended editing through the filter, this call does
    // nothing, so EditingDidEnd is not sent twice.
    endEditing();
}

void TextField::beginEditing()
{
    if (editing_)
        return;
    editing_ = true;
    // The editor is moved to the editing rect before the event goes out, so handlers already see
    // it in place.
    placeEditor();
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
}

void TextField::endEditing()
{
    if (!editing_)
        return;
    editing_ = false;
    placeEditor();
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

QRect TextField::standardRect(const QRect &bounds) const
{
    // The bordered styles keep the text off the border.
    const int inset = border_ == BorderStyle::None ? 0 : 7;
    return bounds.adjusted(inset, 0, -inset, 0);
}

QRect TextField::textRectForBounds(const QRect &bounds) const
{
    return standardRect(bounds);
}

QRect TextField::editingRectForBounds(const QRect &bounds) const
{
    return standardRect(bounds);
}

QSize TextField::intrinsicContentSize() const
{
    const QFontMetrics metrics(edit_->font());
    // Width -1 means no wish. A rounded field is 30 high; the other styles are the font's height
    // plus 4, so a font 20 high gives 24.
    const int height = border_ == BorderStyle::RoundedRect ? 30 : metrics.height() + 4;
    return QSize(-1, height);
}

QSize TextField::sizeHint() const
{
    // The width is never less than 100, and the height comes from intrinsicContentSize, so a
    // layout asks for the border style's height.
    return QSize(qMax(100, QWidget::sizeHint().width()), intrinsicContentSize().height());
}

void TextField::placeEditor()
{
    // Subclasses that override the two rect methods have their rect chosen here by editing_.
    edit_->setGeometry(editing_ ? editingRectForBounds(rect()) : textRectForBounds(rect()));
}

void TextField::applyPalette()
{
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Text, textColor_);
    // A clear editor base lets the white fill drawn by paintEvent for Bezel and RoundedRect show
    // through behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(palette);
}

void TextField::paintEvent(QPaintEvent *event)
{
    Control::paintEvent(event);
    if (border_ == BorderStyle::None)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving in by half a pixel puts the 1-pixel line on pixel centres, so it is neither smeared
    // over two pixels nor cut off at the widget edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (border_) {
    case BorderStyle::Line:
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(r);
        break;
    case BorderStyle::Bezel:
        painter.setPen(QPen(QColor(120, 120, 120), 1));
        painter.setBrush(Qt::white);
        painter.drawRect(r);
        break;
    case BorderStyle::RoundedRect:
        painter.setPen(QPen(QColor(204, 204, 204), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(r, 5, 5);
        break;
    case BorderStyle::None:
        break;
    }
}

void TextField::resizeEvent(QResizeEvent *event)
{
    Control::resizeEvent(event);
    // The rects come from rect(), so a new size has to place the editor again.
    placeEditor();
}

void TextField::changeEvent(QEvent *event)
{
    Control::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A font set on the field is passed to the editor. updateGeometry follows because the
        // intrinsic height of non-rounded styles depends on the font's metrics.
        edit_->setFont(font());
        updateGeometry();
    }
}

bool TextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn) {
            beginEditing();
            focusChanged(true, static_cast<QFocusEvent *>(event)->reason());
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // ActiveWindowFocusReason marks focus lost because the window was deactivated.
            if (reason != Qt::ActiveWindowFocusReason)
                endEditing(); // leaving the window keeps the field editing, as switching apps does
            focusChanged(false, reason);
        }
    }
    // The event always goes on to the base filter and is never swallowed here, so the editor still
    // handles its own focus.
    return Control::eventFilter(watched, event);
}
