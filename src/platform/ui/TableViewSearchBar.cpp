/*
 * A search bar that wraps a QLineEdit and a Cancel button and turns their events into the bar's
 * signals. Typing emits textChanged, Return emits searchButtonClicked, and the field gaining focus
 * emits textDidBeginEditing. Cancel or Escape emits cancelButtonClicked. The bar style sets the
 * fill and the Cancel title colour, and optional pictures replace the bar's fill and the field's
 * frame. layoutParts places the field and the button on every resize and whenever Cancel is shown
 * or hidden.
 */
#include "platform/ui/TableViewSearchBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/KeyFocus.h"
#include "platform/ui/Fonts.h"
#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {
constexpr int margin = 8;
constexpr int cancelWidth = 64;
} // namespace

TableViewSearchBar::TableViewSearchBar(QWidget *parent) : View(parent)
{
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("Search"));
    field_->setClearButtonEnabled(true);
    field_->setFont(Fonts::systemFont(15));
    // Lets eventFilter see the field's focus and key events.
    field_->installEventFilter(this);
    cancel_ = new Button(QStringLiteral("Cancel"), this);
    cancel_->hide();
    // Turns the button's tap into the bar's cancel signal.
    cancel_->addTarget(this, ControlEvent::TouchUpInside, [this] { emit cancelButtonClicked(); });
    connect(field_, &QLineEdit::textChanged, this, &TableViewSearchBar::textChanged);
    connect(field_, &QLineEdit::returnPressed, this, &TableViewSearchBar::searchButtonClicked);
    // Must come after cancel_ is created, since the style also colours the Cancel title.
    setBarStyle(BarStyle::Default);
    resize(defaultWidth, defaultHeight);
}

QString TableViewSearchBar::text() const
{
    return field_->text();
}

void TableViewSearchBar::setText(const QString &text)
{
    field_->setText(text);
}

QString TableViewSearchBar::placeholder() const
{
    return field_->placeholderText();
}

void TableViewSearchBar::setPlaceholder(const QString &placeholder)
{
    field_->setPlaceholderText(placeholder);
}

void TableViewSearchBar::setBarStyle(BarStyle style)
{
    barStyle_ = style;
    const bool black = style == BarStyle::Black;
    setBackgroundColor(black ? QColor(30, 30, 30) : QColor(201, 201, 206));
    // The colour is read from the tint when the style is set, so a later tint change does not
    // reach the Cancel title until the style is set again.
    cancel_->setTitleColor(black ? QColor(Qt::white) : tintColor());
}

void TableViewSearchBar::setBackgroundImage(const Image &image)
{
    background_ = image;
    update();
}

void TableViewSearchBar::setSearchFieldBackgroundImage(const Image &image)
{
    fieldBackground_ = image;
    // The picture is the field's frame, seen through the field.
    field_->setFrame(image.isNull());
    // Starts from a default palette each time, so colours set for an earlier picture do not linger
    // when the picture changes or is removed.
    QPalette palette = QPalette();
    if (!image.isNull()) {
        // A transparent base lets the picture drawn behind the field show through.
        palette.setColor(QPalette::Base, Qt::transparent);
        // The text must read on the picture: light text on a dark field.
        const QImage small = image.pixels().scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!small.isNull() && qGray(small.pixel(0, 0)) < 128) {
            palette.setColor(QPalette::Text, Qt::white);
            palette.setColor(QPalette::PlaceholderText, QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3));
        }
    }
    field_->setPalette(palette);
    update();
}

void TableViewSearchBar::setSearchTextPositionAdjustment(int points)
{
    textShift_ = points;
    // Applied as the field's left text margin.
    field_->setTextMargins(points, 0, 0, 0);
}

void TableViewSearchBar::paintEvent(QPaintEvent *event)
{
    // With no pictures, only the style's fill is drawn.
    if (background_.isNull() && fieldBackground_.isNull()) {
        View::paintEvent(event);
        return;
    }
    // The style's fill is drawn only when no picture covers the whole bar.
    if (background_.isNull())
        View::paintEvent(event);
    QPainter painter(this);
    if (!background_.isNull())
        background_.draw(painter, rect());
    // Drawn over the field's rectangle on the bar; the field, a child widget, paints on top of it.
    if (!fieldBackground_.isNull())
        fieldBackground_.draw(painter, field_->geometry());
}

void TableViewSearchBar::setShowsCancelButton(bool shows)
{
    showsCancel_ = shows;
    cancel_->setVisible(shows);
    // The field's width depends on whether Cancel takes room on the right.
    layoutParts();
}

void TableViewSearchBar::resignFirstResponder()
{
    KeyFocus::leave(field_);
}

QSize TableViewSearchBar::intrinsicContentSize() const
{
    // A width of -1 asks for no particular width; only the height of 44 is wanted.
    return {-1, defaultHeight};
}

void TableViewSearchBar::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    layoutParts();
}

void TableViewSearchBar::layoutParts()
{
    // At the default height of 44 the field is min(28, 44 − 16) = 28 high, centred at y = 8.
    const int fieldHeight = std::min(28, height() - 2 * margin);
    // Width 320: without Cancel the field ends at 312 and is 304 wide; with Cancel it ends at 256
    // and is 248 wide.
    const int right = showsCancel_ ? width() - cancelWidth : width() - margin;
    field_->setGeometry(margin, (height() - fieldHeight) / 2, std::max(0, right - margin), fieldHeight);
    // Placed even while hidden, so it already has its place when it is shown.
    cancel_->setGeometry(width() - cancelWidth, 0, cancelWidth, height());
}

bool TableViewSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field_) {
        // Focus entering the field starts editing; the search controller turns this into an active
        // search.
        if (event->type() == QEvent::FocusIn)
            emit textDidBeginEditing();
        else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            emit cancelButtonClicked();
            // Consumed so the field does not handle Escape itself.
            return true;
        }
    }
    return View::eventFilter(watched, event);
}
