/*
 * Builds an alert panel on the first showAlert, centres it in the overlay and reports button taps
 * through the click handler. build() runs only once and reads style_ then, so setStyle has to come
 * before the first showAlert. A tap first dismisses the alert and only then calls the handler with
 * the button's index. Alerts on screen are kept in a shared static list, oldest first; dismiss
 * removes the alert from it and deletes the alert after the fade-out.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Fonts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used both as the panel's fixed width in build() and as the width for its height and horizontal
// centring in placePanel().
constexpr int panelWidth = 270;

// Holds QPointers, so an alert deleted without a dismiss leaves a null entry, which
// visibleAlerts() skips.
QList<QPointer<AlertView>> &onScreen()
{
    static QList<QPointer<AlertView>> list;
    return list;
}

// build() asks for bold only for the cancel button of an alert with at most two buttons.
QString buttonStyle(bool bold)
{
    return QStringLiteral("QPushButton { border: none; border-top: 1px solid rgba(0,0,0,40); background: transparent;"
                          " color: rgb(0,122,255); padding: 0px; font-weight: %1; }"
                          "QPushButton:pressed { background: rgba(0,0,0,25); }"
                          "QPushButton:focus { outline: none; }")
        .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}

} // namespace

// An out-of-range cancel index becomes -1: two titles with cancelIndex 2 give no cancel button.
AlertView::AlertView(const QString &title, const QString &message, const QStringList &buttonTitles,
                     int cancelIndex, QWidget *window)
    : Overlay(window)
    , title_(title)
    , message_(message)
    , titles_(buttonTitles)
    , cancelIndex_(cancelIndex >= 0 && cancelIndex < buttonTitles.size() ? cancelIndex : -1)
{
    setBackgroundColor(QColor(0, 0, 0, 100));
}

void AlertView::setStyle(Style style)
{
    style_ = style;
}

// QList::value gives nullptr for an out-of-range index, so this is null before the first show and
// for the Default style.
QLineEdit *AlertView::textFieldAtIndex(int index) const
{
    return fields_.value(index);
}

QPushButton *AlertView::button(int index) const
{
    return buttons_.value(index);
}

void AlertView::build()
{
    // Guards against building twice, so a style set after the first show changes nothing.
    if (built_)
        return;
    built_ = true;
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("alertPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(QStringLiteral("#alertPanel { background: rgb(248,248,248); border-radius: 13px; }"));
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 19, 0, 0);
    layout->setSpacing(0);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(16, 0, 16, 18);
    texts->setSpacing(4);
    if (!title_.isEmpty()) {
        auto *label = new QLabel(title_, panel_);
        label->setObjectName(QStringLiteral("alertTitle"));
        label->setFont(Fonts::boldSystemFont(17));
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        texts->addWidget(label);
    }
    if (!message_.isEmpty()) {
        auto *label = new QLabel(message_, panel_);
        label->setObjectName(QStringLiteral("alertMessage"));
        label->setFont(Fonts::systemFont(13));
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        texts->addWidget(label);
    }
    // Default has no field, LoginAndPasswordInput has two, and the other input styles have one.
    const int fieldCount = style_ == Style::Default ? 0 : style_ == Style::LoginAndPasswordInput ? 2 : 1;
    for (int i = 0; i < fieldCount; ++i) {
        auto *field = new QLineEdit(panel_);
        field->setFont(Fonts::systemFont(13));
        field->setMinimumHeight(24);
        // Masks the single field of SecureTextInput and the second field of the login style.
        const bool password = style_ == Style::SecureTextInput || (style_ == Style::LoginAndPasswordInput && i == 1);
        field->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
        if (style_ == Style::LoginAndPasswordInput)
            field->setPlaceholderText(i == 0 ? QStringLiteral("Login") : QStringLiteral("Password"));
        // Return in a field taps the first button that is not the cancel button: titles {Cancel,
        // OK} with cancel 0 tap 1.
        connect(field, &QLineEdit::returnPressed, this, [this] {
            for (int b = 0; b < titles_.size(); ++b) {
                if (b != cancelIndex_) {
                    tap(b);
                    return;
                }
            }
        });
        texts->addSpacing(6);
        texts->addWidget(field);
        fields_.append(field);
    }
    layout->addLayout(texts);

    // Buttons are made in title order, so an index into buttons_ is also an index into titles_ for
    // button() and tap().
    for (int i = 0; i < titles_.size(); ++i) {
        auto *button = new QPushButton(titles_.at(i), panel_);
        button->setObjectName(QStringLiteral("alertButton%1").arg(i));
        button->setFont(Fonts::systemFont(17));
        button->setFixedHeight(44);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(buttonStyle(i == cancelIndex_ && titles_.size() <= 2));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, i] { tap(i); });
        buttons_.append(button);
    }
    // Display order: two side by side with cancel first; otherwise stacked with cancel last.
    QList<int> order;
    // Worked order: titles {A, B, C} with cancel 0 give [1, 2, 0]; titles {A, B} with cancel 1
    // give [1, 0].
    for (int i = 0; i < titles_.size(); ++i) {
        if (i != cancelIndex_)
            order.append(i);
    }
    if (cancelIndex_ >= 0) {
        if (titles_.size() == 2)
            order.prepend(cancelIndex_);
        else
            order.append(cancelIndex_);
    }
    if (titles_.size() == 2) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        for (int i : order)
            row->addWidget(buttons_.at(i));
        layout->addLayout(row);
    } else {
        for (int i : order)
            layout->addWidget(buttons_.at(i));
    }
    panel_->setFixedWidth(panelWidth);
}

bool AlertView::showAlert(bool animated)
{
    // Returns before build(), so an alert with no host gets no panel and no list entry.
    if (!host())
        return false;
    // build() has to come before placePanel(), which does nothing while panel_ is null.
    build();
    placePanel();
    onScreen_ = true;
    // Appended, which keeps visibleAlerts() oldest first.
    onScreen().append(this);
    present(animated);
    // Focus is set after present() so the first field can take the typing right away.
    if (!fields_.isEmpty())
        fields_.first()->setFocus(Qt::OtherFocusReason);
    return true;
}

void AlertView::placePanel()
{
    if (!panel_)
        return;
    // Wrapped texts: the height for the panel's fixed width.
    const int wanted = panel_->hasHeightForWidth() ? panel_->heightForWidth(panelWidth) : panel_->sizeHint().height();
    // Too tall a panel is cut to the overlay's height. On an 800 by 600 overlay a 200-high panel
    // sits at (265, 200).
    const int h = qMin(wanted, height());
    panel_->setGeometry((width() - panelWidth) / 2, qMax(0, (height() - h) / 2), panelWidth, h);
}

void AlertView::hostResized()
{
    // Re-centres the panel with the overlay's new size.
    placePanel();
}

void AlertView::tap(int index)
{
    // Once dismissed, further clicks during the fade-out report nothing.
    if (!onScreen_)
        return;
    const auto handler = handler_; // the handler may delete this alert's owner
    // Dismissing first means the handler already sees isOnScreen() false and the alert gone from
    // visibleAlerts().
    dismiss(true);
    if (handler)
        handler(index);
}

void AlertView::dismiss(bool animated)
{
    // A second dismiss does nothing, so the alert is removed from the list and deleted only once.
    if (!onScreen_)
        return;
    onScreen_ = false;
    onScreen().removeAll(this);
    // Deletion waits for the fade-out. The QPointer skips it if the alert has been destroyed by
    // then.
    fadeOut(animated, [self = QPointer<AlertView>(this)] {
        if (self)
            self->deleteLater();
    });
}

QList<AlertView *> AlertView::visibleAlerts()
{
    QList<AlertView *> list;
    for (const auto &alert : onScreen()) {
        if (alert)
            list.append(alert);
    }
    return list;
}

void AlertView::keyPressEvent(QKeyEvent *event)
{
    // Escape does something only when there is a cancel button.
    if (event->key() == Qt::Key_Escape && cancelIndex_ >= 0) {
        tap(cancelIndex_);
        return;
    }
    // Return taps the first non-cancel button and falls back to cancel when that is the only
    // button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (int i = 0; i < titles_.size(); ++i) {
            if (i != cancelIndex_) {
                tap(i);
                return;
            }
        }
        if (cancelIndex_ >= 0)
            tap(cancelIndex_);
        return;
    }
    // Other keys go on to the Overlay.
    Overlay::keyPressEvent(event);
}
