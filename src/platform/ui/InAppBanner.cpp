/*
 * showBanner dismisses any banner already up and puts a new one over the key window. showFor
 * records the new banner as shown, places it just above the window's top edge and slides it down
 * to shownFrame. It also schedules a dismiss after the given seconds. dismiss acts only once: it
 * cancels the timer and the slide, clears the record, lets clicks through and slides the banner up
 * before deleting it later. Window resizes move the banner back to its frame unless it is sliding.
 */
#include "platform/ui/InAppBanner.h"

#include "platform/UserInitiatedScope.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int bannerHeight = 64;
constexpr int margin = 8;
constexpr double slideSeconds = 0.3;

// One shared record of the banner up now; the guarded pointer empties itself when that banner is
// deleted.
QPointer<InAppBanner> &shown()
{
    static QPointer<InAppBanner> banner;
    return banner;
}

} // namespace

InAppBanner *InAppBanner::showBanner(const QString &title, const QString &message, const Image &icon,
                                     double seconds, std::function<void()> tapBlock)
{
    QWidget *window = Window::keyWindow();
    if (!window)
        return nullptr;
    if (shown())
        shown()->dismiss(false);
    auto *banner = new InAppBanner(title, message, icon, window);
    banner->setTapBlock(std::move(tapBlock));
    banner->showFor(seconds);
    return banner;
}

InAppBanner *InAppBanner::current()
{
    return shown();
}

InAppBanner::InAppBanner(const QString &title, const QString &message, const Image &icon, QWidget *window)
    : View(window)
    , window_(window)
    , title_(new Label(title, this))
    , message_(new Label(message, this))
{
    setBackgroundColor(QColor(30, 30, 30, 235));
    setCornerRadius(12);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    if (!icon.isNull()) {
        auto *iconView = new ImageView(icon, this);
        iconView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        iconView->setFixedSize(30, 30);
        row->addWidget(iconView, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_->setFont(Fonts::boldSystemFont(15));
    title_->setTextColor(Qt::white);
    message_->setFont(Fonts::systemFont(13));
    message_->setTextColor(QColor(235, 235, 235));
    message_->setNumberOfLines(2);
    texts->addWidget(title_);
    texts->addWidget(message_);
    row->addLayout(texts, 1);
    if (window)
        window->installEventFilter(this);
    hide();
}

InAppBanner::~InAppBanner()
{
    // A pending hide is cancelled, so the timer never calls dismiss on a deleted banner.
    Scheduler::current().cancel(hideTask_);
}

QRect InAppBanner::shownFrame() const
{
    // The width is the window's less both margins, capped at 500 and centred. A 400-wide window
    // gives 384 at x = 8; a 1200-wide one gives 500 at x = 350.
    const int w = window_ ? qMin(window_->width() - 2 * margin, 500) : 300;
    const int x = window_ ? (window_->width() - w) / 2 : margin;
    return QRect(x, margin, w, bannerHeight);
}

void InAppBanner::showFor(double seconds)
{
    shown() = this;
    const QRect target = shownFrame();
    // The frame is at y = 8 with a height of 64, so its bottom is 71. Moving it up by 72 leaves it
    // at y = -64, just out of sight.
    setGeometry(target.translated(0, -target.bottom() - 1));
    raise();
    show();
    slide_ = Animations::animateFrame(this, target, slideSeconds);
    hideTask_ = Scheduler::current().schedule(
        qint64(seconds * 1000.0 + 0.5), [this] {
            hideTask_ = 0;
            dismiss(true);
        },
        this);
}

void InAppBanner::dismiss(bool animated)
{
    // The timer and a tap can both ask for a dismiss; only the first one acts.
    if (leaving_)
        return;
    leaving_ = true;
    Scheduler::current().cancel(hideTask_);
    hideTask_ = 0;
    Animations::cancel(slide_);
    if (shown() == this)
        shown() = nullptr;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<InAppBanner> self(this);
    // The slide's completion deletes the banner only if nothing has deleted it already.
    Animations::animateFrame(this, geometry().translated(0, -geometry().bottom() - 1), animated ? slideSeconds : 0.0,
                             [self](bool) {
                                 if (self)
                                     self->deleteLater();
                             });
}

bool InAppBanner::eventFilter(QObject *watched, QEvent *event)
{
    // Refitting during a slide would make the banner jump; a leaving banner is left to finish
    // sliding away.
    if (watched == window_ && event->type() == QEvent::Resize && !leaving_ && !Animations::isRunning(slide_))
        setGeometry(shownFrame());
    return View::eventFilter(watched, event);
}

void InAppBanner::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from the widgets beneath and lets the release come here.
    event->accept();
}

void InAppBanner::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release outside the banner, after a drag away, does nothing.
    if (leaving_ || !rect().contains(event->position().toPoint()))
        return;
    // The closure is copied first, so it still runs whatever dismiss or the closure itself does to
    // the banner.
    const auto tap = tap_;
    dismiss(true);
    if (tap) {
        UserInitiatedScope scope;
        tap();
    }
}
