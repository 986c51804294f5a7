/*
 * A modal HUD that covers a host view. The constructor builds the panel and its indicators and
 * keeps them hidden. showHUD() fades the HUD in; hideHUD() fades it out, after which done() hides
 * it, deletes it if asked and runs the completion. relayout() is the one place that picks the
 * indicator from the mode and stacks the indicator, label, details and cancel button in a centred
 * panel, and each setter that changes content calls it. An event filter on the host keeps the HUD
 * the host's size. Task and fade ids let a newer show or hide cancel an older one.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/UserInitiatedScope.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressPie.h"
#include "platform/ui/Spinner.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace {
// The panel's inner margin; relayout() also reserves 4 * padding of the HUD's width when it limits
// the labels.
constexpr int padding = 20;
constexpr int gap = 4;
constexpr double fadeSeconds = 0.3;
} // namespace

ProgressHUD::ProgressHUD(QWidget *view)
    : View(view)
    , host_(view)
    , panel_(new View(this))
    , spinner_(new Spinner(Spinner::Style::WhiteLarge, panel_))
    , pie_(new ProgressPie(panel_))
    , label_(new Label(panel_))
    , details_(new Label(panel_))
{
    // The cast is needed because panel_ is stored as a plain QWidget.
    auto *panel = static_cast<View *>(panel_);
    panel->setBackgroundColor(QColor(0, 0, 0, 204));
    panel->setCornerRadius(10);
    label_->setFont(Fonts::boldSystemFont(16));
    label_->setTextColor(Qt::white);
    label_->setTextAlignment(Qt::AlignHCenter);
    details_->setFont(Fonts::boldSystemFont(12));
    details_->setTextColor(Qt::white);
    details_->setTextAlignment(Qt::AlignHCenter);
    details_->setNumberOfLines(0);
    pie_->hide();
    if (view) {
        setGeometry(view->rect());
        // Filtering the host's events lets eventFilter follow the host's resizes.
        view->installEventFilter(this);
    }
    // Starts hidden; only showHUD() shows it.
    hide();
}

ProgressHUD::~ProgressHUD()
{
    Scheduler::current().cancel(hideTask_);
}

ProgressHUD *ProgressHUD::showHUDAddedTo(QWidget *view, bool animated)
{
    auto *hud = new ProgressHUD(view);
    // A HUD made this way deletes itself once it is hidden.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->showHUD(animated);
    return hud;
}

ProgressHUD *ProgressHUD::HUDForView(QWidget *view)
{
    if (!view)
        return nullptr;
    const QList<ProgressHUD *> huds = view->findChildren<ProgressHUD *>(Qt::FindDirectChildrenOnly);
    // Searched from the last child, which is the one added most recently; only HUDs still showing
    // count, so one already fading out is skipped.
    for (auto it = huds.rbegin(); it != huds.rend(); ++it) {
        if ((*it)->showing_)
            return *it;
    }
    return nullptr;
}

bool ProgressHUD::hideHUDForView(QWidget *view, bool animated)
{
    ProgressHUD *hud = HUDForView(view);
    if (!hud)
        return false;
    // A HUD hidden this way is always deleted afterwards, even if its creator had not asked for
    // that.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideHUD(animated);
    return true;
}

void ProgressHUD::setMode(Mode mode)
{
    mode_ = mode;
    relayout();
}

QString ProgressHUD::labelText() const
{
    return label_->text();
}

void ProgressHUD::setLabelText(const QString &text)
{
    label_->setText(text);
    relayout();
}

QString ProgressHUD::detailsLabelText() const
{
    return details_->text();
}

void ProgressHUD::setDetailsLabelText(const QString &text)
{
    details_->setText(text);
    relayout();
}

void ProgressHUD::setCustomView(QWidget *view)
{
    // The old custom view is deleted later, unless the same view is being set again.
    if (customView_ && customView_ != view)
        customView_->deleteLater();
    customView_ = view;
    if (view)
        view->setParent(panel_);
    relayout();
}

void ProgressHUD::setProgress(double progress)
{
    // progress_ keeps the value as given, while the pie keeps its own copy clamped to 0..1.
    progress_ = progress;
    pie_->setProgress(progress);
}

void ProgressHUD::setXOffset(double offset)
{
    xOffset_ = offset;
    relayout();
}

void ProgressHUD::setYOffset(double offset)
{
    yOffset_ = offset;
    relayout();
}

void ProgressHUD::setDimBackground(bool dim)
{
    setBackgroundColor(dim ? QColor(0, 0, 0, 80) : QColor());
}

void ProgressHUD::setCancelBlock(const QString &title, std::function<void()> block)
{
    cancelBlock_ = std::move(block);
    if (!cancelButton_) {
        cancelButton_ = new QPushButton(panel_);
        cancelButton_->setObjectName(QStringLiteral("hudCancel"));
        cancelButton_->setFont(Fonts::boldSystemFont(14));
        cancelButton_->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: rgba(255,255,255,40); border: 1px solid rgba(255,255,255,120);"
            " border-radius: 6px; padding: 4px 14px; } QPushButton:pressed { background: rgba(255,255,255,90); }"));
        connect(cancelButton_, &QPushButton::clicked, this, [this] {
            // The closure is copied and the HUD guarded, because running the cancel closure may
            // replace the block or delete the HUD; hideHUD is called only if the HUD is still
            // alive.
            const auto cancel = cancelBlock_;
            QPointer<ProgressHUD> self(this);
            if (cancel) {
                UserInitiatedScope scope;
                cancel();
            }
            if (self)
                hideHUD(true);
        });
    }
    cancelButton_->setText(title);
    relayout();
}

void ProgressHUD::relayout()
{
    spinner_->setVisible(mode_ == Mode::Indeterminate);
    if (mode_ == Mode::Indeterminate)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
    pie_->setVisible(mode_ == Mode::Determinate);
    if (customView_)
        customView_->setVisible(mode_ == Mode::CustomView);

    QWidget *indicator = nullptr;
    if (mode_ == Mode::Indeterminate)
        indicator = spinner_;
    else if (mode_ == Mode::Determinate)
        indicator = pie_;
    else if (mode_ == Mode::CustomView)
        indicator = customView_;

    // The width labels may use: the HUD's width less 40 points on each side; e.g. a 400-wide HUD
    // gives 320, and one narrower than 80 gives 0.
    const int maxWidth = qMax(0, width() - 4 * padding);
    QList<QPair<QWidget *, QSize>> rows;
    if (indicator) {
        // A widget with no usable size hint falls back to its current size.
        QSize s = indicator->sizeHint();
        if (!s.isValid() || s.isEmpty())
            s = indicator->size();
        rows.append({indicator, s});
    }
    label_->setVisible(!label_->text().isEmpty());
    if (!label_->text().isEmpty()) {
        QSize s = label_->intrinsicContentSize();
        rows.append({label_, QSize(qMin(s.width(), maxWidth), s.height())});
    }
    details_->setVisible(!details_->text().isEmpty());
    if (!details_->text().isEmpty()) {
        const QSizeF s = details_->measure(details_->font(), maxWidth);
        // One point is added to each side because int() cuts off the fraction of the measured
        // size.
        rows.append({details_, QSize(int(s.width()) + 1, int(s.height()) + 1)});
    }
    if (cancelButton_) {
        cancelButton_->show(); // made after the panel was shown
        rows.append({cancelButton_, cancelButton_->sizeHint()});
    }

    int w = 0, h = 0;
    for (const auto &[widget, s] : rows) {
        w = qMax(w, s.width());
        h += s.height();
    }
    // The gaps go only between rows: n rows get n - 1 gaps.
    h += gap * qMax<int>(0, int(rows.size()) - 1);
    // With any row the panel is at least 100 wide; with no rows it is a bare 40 by 40 square of
    // padding.
    const int panelW = qMax(w + 2 * padding, rows.isEmpty() ? 0 : 100);
    const int panelH = h + 2 * padding;
    // E.g. in Determinate mode with no texts on a 400 by 300 HUD: the pie is 37 by 37, so panelW =
    // max(77, 100) = 100 and panelH = 77, giving px = 150 and py = 111 before the offsets.
    const int px = int((width() - panelW) / 2 + xOffset_);
    const int py = int((height() - panelH) / 2 + yOffset_);
    panel_->setGeometry(px, py, panelW, panelH);
    int y = padding;
    for (const auto &[widget, s] : rows) {
        // Labels span the panel's inner width, so their centred alignment centres the text; other
        // rows keep their own width and are centred as a whole.
        const int rowW = widget == label_ || widget == details_ ? panelW - 2 * padding : s.width();
        widget->setGeometry((panelW - rowW) / 2, y, rowW, s.height());
        y += s.height() + gap;
    }
}

void ProgressHUD::showHUD(bool animated)
{
    // Showing cancels any pending delayed hide and any running fade, so a hide still under way is
    // overridden.
    Scheduler::current().cancel(hideTask_);
    hideTask_ = 0;
    Animations::cancel(fade_);
    showing_ = true;
    if (host_)
        setGeometry(host_->rect());
    relayout();
    // Raised so the HUD covers any siblings added to the host after it.
    raise();
    show();
    if (!animated || !Animations::enabled()) {
        setAlpha(1);
        return;
    }
    setAlpha(0);
    fade_ = Animations::animate(this, 0.0, 1.0, fadeSeconds, [this](const QVariant &v) { setAlpha(v.toReal()); });
}

void ProgressHUD::hideHUD(bool animated)
{
    Scheduler::current().cancel(hideTask_);
    hideTask_ = 0;
    // Hiding a HUD that is already hidden does nothing beyond cancelling a delayed hide.
    if (!showing_)
        return;
    showing_ = false;
    Animations::cancel(fade_);
    QPointer<ProgressHUD> self(this);
    // A hide that is not animated still goes through the animation, with zero duration, so done()
    // is reached along a single path.
    fade_ = Animations::animate(
        this, alpha(), 0.0, animated ? fadeSeconds : 0.0, [this](const QVariant &v) { setAlpha(v.toReal()); },
        [self](bool finished) {
            // done() runs only when the callback reports that the fade finished, and only if the
            // HUD still exists.
            if (self && finished)
                self->done();
        });
}

void ProgressHUD::hideHUD(bool animated, double delaySeconds)
{
    Scheduler::current().cancel(hideTask_);
    // Seconds are rounded to the nearest millisecond: 1.25 gives 1250, and 0.0004 gives 0.
    hideTask_ = Scheduler::current().schedule(
        qint64(delaySeconds * 1000.0 + 0.5), [this, animated] {
            hideTask_ = 0;
            hideHUD(animated);
        },
        this);
}

void ProgressHUD::done()
{
    hide();
    spinner_->stopAnimating();
    // The completion is copied first; deleteLater() only defers the deletion, so the HUD is still
    // alive while the completion runs.
    const auto completion = completion_;
    if (removeOnHide_)
        deleteLater();
    if (completion)
        completion();
}

bool ProgressHUD::eventFilter(QObject *watched, QEvent *event)
{
    // The HUD's geometry and the panel's layout follow each resize of the host.
    if (watched == host_ && event->type() == QEvent::Resize) {
        setGeometry(host_->rect());
        relayout();
    }
    return View::eventFilter(watched, event);
}

void ProgressHUD::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // nothing under a shown HUD is pressed
}

void ProgressHUD::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    relayout();
}
