/*
 * Shows a screen in a popover anchored to a rect, a view or a bar button, and tears it down again.
 * popoverViewController first broadcasts the dismiss notification so that other owners close
 * theirs, then registers for it itself, optionally wraps the screen in a navigation stack of its
 * own, and uses up the one-shot anchor settings. Every way of dismissing (a notification,
 * dismissPopoverAnimated or the popover's didDismiss signal) ends in
 * popoverControllerDidDismissPopover, which tells the presenting stack. When a shared_ptr holds
 * the owner, the owner keeps itself alive through that call.
 */
#include "screens/shell/QSPopoverOwner.h"

#include "foundation/NSNotificationCenterQS.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "screens/shell/QSNavigationController.h"

QS_DEFINE_LOGGING(QSPopoverOwner, 7)

namespace {
// The widget showing a bar item in the key window; null when none does.
QWidget *widgetForItem(BarButtonItem *item)
{
    QWidget *window = Window::keyWindow();
    if (!item || !window)
        return nullptr;
    if (item->customView())
        return item->customView();
    for (auto *button : window->findChildren<BarItemButton *>()) {
        if (button->item() == item && button->isVisible())
            return button;
    }
    return nullptr;
}
} // namespace

QSPopoverOwner::QSPopoverOwner(bool useNavigationController)
    : useNavigationController_(useNavigationController)
{
}

QSPopoverOwner::~QSPopoverOwner()
{
    // Stops hearing dismiss notifications before the members go, because the registered lambda
    // captures this.
    NSNotificationCenterQS::removeObserver(this);
    if (popover_) {
        // Disconnecting first keeps the popover's didDismiss from calling back into this owner
        // while the deferred deletion waits.
        disconnect(popover_, nullptr, this, nullptr);
        // The owner often goes from inside the popover's own click or key handling.
        popover_->deleteLater();
    }
}

void QSPopoverOwner::registerForDismissNotification()
{
    NSNotificationCenterQS::addObserver(this, QSNavigationController::PopoverDismissNotification,
                                        [this](const Notification &n) { dismissNotification(n); });
}

void QSPopoverOwner::dismissNotification(const Notification &notification)
{
    // The poster is skipped, so an owner opening a popover does not close its own.
    if (notification.object == this)
        return;
    // A second notification that arrives while the first dismissal is under way is ignored.
    if (dismissing_) {
        QSLogVerbose("dismiss called, but already dismissing - so ignoring it.");
        return;
    }
    dismissing_ = true;
    dismissPopoverAnimated(true);
}

void QSPopoverOwner::dismissPopoverAnimated(bool animated)
{
    // Unregisters first, so a later notification cannot start this dismissal again.
    NSNotificationCenterQS::removeObserver(this);
    if (popover_) {
        // dismiss() runs the content's disappearance.
        popover_->dismiss(animated);
    }
    // Runs whether or not a popover exists, so the presenting stack is told in both cases.
    popoverControllerDidDismissPopover();
}

void QSPopoverOwner::popoverViewController(Screen *screen, bool animated)
{
    // The broadcast goes out before this owner registers, and this owner is its sender, so only
    // other owners close.
    QSNavigationController::dismissPopovers(this);
    registerForDismissNotification();
    Screen *content = screen;
    if (useNavigationController_) {
        // Each presentation makes a new stack that replaces any earlier one; the stack points back
        // here as its containing owner.
        navigationController_ = std::make_unique<QSNavigationController>(screen);
        navigationController_->navigationBar()->setBarStyle(1);
        navigationController_->setContainingPopoverOwner(this);
        content = navigationController_.get();
    }
    QWidget *window = Window::keyWindow();
    if (!window) {
        QSLogError("no window to show a popover in");
        return;
    }
    popover_ = new Popover(content, window);
    connect(popover_, &Popover::didDismiss, this, &QSPopoverOwner::popoverControllerDidDismissPopover);
    QWidget *anchorView = popoverView_;
    QRect anchor = popoverRect_;
    // A bar button item that is set and visibly shown wins over the stored rect and view, and the
    // anchor is then the button's whole rect.
    if (QWidget *button = widgetForItem(popoverButtonItem_)) {
        anchorView = button;
        anchor = button->rect();
    }
    popover_->presentFromRect(anchor, anchorView, allowedArrowDirection_, animated);
    // The anchor settings are one-shot: they are cleared after each presentation.
    popoverRect_ = QRect();
    popoverButtonItem_ = nullptr;
    popoverView_ = nullptr;
}

void QSPopoverOwner::popoverControllerDidDismissPopover()
{
    // The stack may release this owner: keep it alive until the end.
    const std::shared_ptr<QSPopoverOwner> keep = weak_from_this().lock();
    if (popover_)
        disconnect(popover_, nullptr, this, nullptr);
    // The guarded pointer is null once the stack has gone, and it is cleared afterwards so the
    // stack is told only once for each setting.
    if (QSNavigationController *stack = presentingNavController_)
        stack->popoverDidDismiss();
    presentingNavController_ = nullptr;
}

void QSPopoverOwner::setCurrentPopoverSize(const QSize &size, bool animated)
{
    // Adds 37 to the height only, so 320 x 400 becomes 320 x 437; without a popover it does
    // nothing.
    if (popover_)
        popover_->setContentSize(QSize(size.width(), size.height() + 37), animated);
}

QSNavigationController *QSPopoverOwner::presentingNavController() const
{
    return presentingNavController_;
}

void QSPopoverOwner::setPresentingNavController(QSNavigationController *stack)
{
    presentingNavController_ = stack;
}
