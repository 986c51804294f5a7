/*
 * Builds the sheet's widgets on first show and places its panel. It then turns button presses,
 * outside taps and Escape into one click-handler call each. showSheet records the anchor, builds,
 * adds the sheet to a static list of sheets on screen, presents it and places the panel. The panel
 * is placed again whenever the host resizes. dismiss removes the sheet from that list and deletes
 * it after the fade, and visibleSheets reads the list.
 */
#include "platform/ui/ActionSheetView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/UiDevice.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fixed popover width in pixels, and the gap kept between the panel and the window's edges and
// between groups.
constexpr int popoverWidth = 304;
constexpr int margin = 8;

QList<QPointer<ActionSheetView>> &onScreen()
{
    // Held as QPointers, so a sheet deleted elsewhere reads as null and visibleSheets skips it.
    static QList<QPointer<ActionSheetView>> list;
    return list;
}

QString groupStyle(const QString &name)
{
    return QStringLiteral("#%1 { background: rgb(248,248,248); border-radius: 13px; }").arg(name);
}

QString buttonStyle(const QString &colour, bool bold, bool separator)
{
    // Tab reaches the buttons; the one with the focus is outlined in its own colour.
    return QStringLiteral("QPushButton { border: none; %1 background: transparent; color: %2; font-weight: %3; }"
                          "QPushButton:pressed { background: rgba(0,0,0,25); }"
                          "QPushButton:focus { border: 2px solid %2; border-radius: 10px; }")
        .arg(separator ? QStringLiteral("border-top: 1px solid rgba(0,0,0,40);") : QString(), colour,
             bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}

} // namespace

ActionSheetView::ActionSheetView(const QString &title, const QStringList &buttonTitles, int cancelIndex,
                                 int destructiveIndex, QWidget *window)
    : Overlay(window)
    , title_(title)
    , titles_(buttonTitles)
    , cancelIndex_(cancelIndex >= 0 && cancelIndex < buttonTitles.size() ? cancelIndex : -1)
    , destructiveIndex_(destructiveIndex >= 0 && destructiveIndex < buttonTitles.size() ? destructiveIndex : -1)
{
}

QPushButton *ActionSheetView::button(int index) const
{
    return buttons_.value(index);
}

void ActionSheetView::build()
{
    // Widgets are made once; a later showSheet reuses them.
    if (built_)
        return;
    built_ = true;
    // Popover mode is decided at the first build and is not rechecked on later shows.
    popover_ = UiDevice::isPad();
    setBackgroundColor(popover_ ? QColor(0, 0, 0, 30) : QColor(0, 0, 0, 100));

    panel_ = new QWidget(this);
    auto *outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(margin);

    auto *group = new QWidget(panel_);
    group->setObjectName(QStringLiteral("sheetGroup"));
    group->setAttribute(Qt::WA_StyledBackground);
    group->setStyleSheet(groupStyle(group->objectName()));
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bool first = true;
    if (!title_.isEmpty()) {
        auto *label = new QLabel(title_, group);
        label->setObjectName(QStringLiteral("sheetTitle"));
        label->setFont(Fonts::systemFont(13));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: rgb(143,143,143); padding: 14px 16px;"));
        layout->addWidget(label);
        first = false;
    }
    for (int i = 0; i < titles_.size(); ++i) {
        // Every button starts as a child of panel_ and is moved into a group below. It captures
        // its index in buttonTitles, so the handler gets that index even for the cancel button.
        auto *button = new QPushButton(titles_.at(i), panel_);
        button->setObjectName(QStringLiteral("sheetButton%1").arg(i));
        button->setFont(Fonts::systemFont(20));
        button->setFixedHeight(57);
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(true); // Return presses the focused button, as Space does
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, i] { tap(i); });
        buttons_.append(button);
        const QString colour = i == destructiveIndex_ ? QStringLiteral("rgb(255,59,48)") : QStringLiteral("rgb(0,122,255)");
        if (i == cancelIndex_)
            continue; // placed apart below, at every size: a tap outside is no button a person sees
        // A separator line goes above every row of the group except its first, and a title counts
        // as that first row.
        button->setStyleSheet(buttonStyle(colour, false, !first));
        button->setParent(group);
        layout->addWidget(button);
        first = false;
    }
    outer->addWidget(group);
    if (cancelIndex_ >= 0) {
        auto *cancelGroup = new QWidget(panel_);
        cancelGroup->setObjectName(QStringLiteral("sheetCancelGroup"));
        cancelGroup->setAttribute(Qt::WA_StyledBackground);
        cancelGroup->setStyleSheet(groupStyle(cancelGroup->objectName()));
        auto *cancelLayout = new QVBoxLayout(cancelGroup);
        cancelLayout->setContentsMargins(0, 0, 0, 0);
        // This index is valid because the constructor keeps cancelIndex_ within buttonTitles.
        QPushButton *cancel = buttons_.at(cancelIndex_);
        cancel->setParent(cancelGroup);
        cancel->setStyleSheet(buttonStyle(QStringLiteral("rgb(0,122,255)"), true, false));
        cancelLayout->addWidget(cancel);
        outer->addWidget(cancelGroup);
    }
}

bool ActionSheetView::showSheet(QWidget *anchorView, const QRect &anchorRect, bool animated)
{
    // Without a host nothing is built and the sheet is not added to the on-screen list.
    if (!host())
        return false;
    anchorView_ = anchorView;
    anchorRect_ = anchorRect;
    build();
    onScreen_ = true;
    onScreen().append(this);
    present(animated);
    placePanel();
    return true;
}

void ActionSheetView::placePanel()
{
    if (!panel_)
        return;
    if (!popover_) {
        // On a phone the panel is centred and capped at 400 wide, with its bottom a margin above
        // the edge; a 375-wide overlay gives w = 359 and x = 8.
        const int w = qMin(width() - 2 * margin, 400);
        const int h = panel_->sizeHint().height();
        panel_->setGeometry((width() - w) / 2, qMax(0, height() - h - margin), w, h);
        return;
    }
    // Beside the anchor: below it when there is room, else above, kept inside the window.
    QRect anchor = rect();
    if (anchorView_) {
        // A null rectangle stands for the anchor view's whole area, which is then mapped into host
        // coordinates.
        const QRect local = anchorRect_.isNull() ? anchorView_->rect() : anchorRect_;
        anchor = QRect(anchorView_->mapTo(host(), local.topLeft()), local.size());
    }
    // The height is capped so the panel fits inside the margins, and its contents may be squeezed.
    const int h = qMin(panel_->sizeHint().height(), height() - 2 * margin);
    const int w = qMin(popoverWidth, width() - 2 * margin);
    if (anchor.contains(rect())) {
        // Shown from the whole window: in the middle of it.
        panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
        return;
    }
    int x = anchor.center().x() - w / 2;
    // For a 1024-wide window, an anchor centred at x = 1000 and w = 304, x starts at 848 and is
    // clamped to 1024 - 304 - 8 = 712.
    x = qBound(margin, x, qMax(margin, width() - w - margin));
    int y = anchor.bottom() + margin;
    if (y + h > height() - margin)
        y = anchor.top() - margin - h;
    // Room neither below nor above (shown from a whole screen's view): in the middle of it.
    if (y < margin)
        y = anchor.center().y() - h / 2;
    // The final clamp keeps the panel inside the margins even after the centred fallback.
    y = qBound(margin, y, qMax(margin, height() - h - margin));
    panel_->setGeometry(x, y, w, h);
}

void ActionSheetView::hostResized()
{
    placePanel();
}

void ActionSheetView::tap(int index)
{
    // Ignores presses that arrive after the sheet has begun to leave, so the handler runs at most
    // once.
    if (!onScreen_)
        return;
    // The handler is copied before dismiss, which schedules the sheet's deletion; it runs after
    // the sheet starts leaving.
    const auto handler = handler_;
    dismiss(true);
    if (handler)
        handler(index);
}

void ActionSheetView::tappedOutside()
{
    // A phone sheet without a cancel button ignores outside taps. A popover always closes and
    // passes -1 to the handler when it has no cancel button.
    if (cancelIndex_ >= 0 || popover_)
        tap(cancelIndex_);
}

void ActionSheetView::dismiss(bool animated)
{
    if (!onScreen_)
        return;
    onScreen_ = false;
    onScreen().removeAll(this);
    // The QPointer guards against the sheet being destroyed before the fade finishes.
    fadeOut(animated, [self = QPointer<ActionSheetView>(this)] {
        if (self)
            self->deleteLater();
    });
}

QList<ActionSheetView *> ActionSheetView::visibleSheets()
{
    QList<ActionSheetView *> list;
    for (const auto &sheet : onScreen()) {
        if (sheet)
            list.append(sheet);
    }
    return list;
}

void ActionSheetView::keyPressEvent(QKeyEvent *event)
{
    // Escape is handled exactly like a tap outside.
    if (event->key() == Qt::Key_Escape) {
        tappedOutside();
        return;
    }
    Overlay::keyPressEvent(event);
}
