/*
 * Extends the plain navigation stack with a bar visibility kept per screen, popover routing and
 * modal wrapping. Each push records on the screen whether its bar is shown (1), hidden (-1) or
 * left as it is (0), and each pop replays the value of the screen that ends up on top. While a
 * child popover owner is set, pushes go into its popover and pops dismiss it. A containing owner
 * makes popping the stack's last screen dismiss the popover the stack sits in. Rotation and status
 * style defer to the top screen, recursing into nested stacks.
 */
#include "screens/shell/QSNavigationController.h"

#include "foundation/NSNotificationCenterQS.h"
#include "foundation/UIDeviceQS.h"
#include "platform/ui/Animations.h"
#include "platform/ui/NavigationBar.h"
#include "screens/shell/QSCanPresentModally.h"
#include "screens/shell/QSPopoverOwner.h"
#include "screens/shell/QSRotatingVC.h"
#include "screens/shell/QSWindow.h"
#include "screens/shell/UIViewControllerNavbarVisibility.h"

using UIViewControllerNavbarVisibility::qsNavBarVisibility;
using UIViewControllerNavbarVisibility::qsSetNavBarVisiblilty;

QS_DEFINE_LOGGING(QSNavigationController, 7)

QSNavigationController::QSNavigationController(Screen *root, QObject *parent)
    : NavigationController(root, parent)
{
}

QSNavigationController::~QSNavigationController() = default;

void QSNavigationController::setContainingPopoverOwner(QSPopoverOwner *owner)
{
    containingPopoverOwner_ = owner;
}

void QSNavigationController::setChildPopoverOwner(std::shared_ptr<QSPopoverOwner> owner)
{
    childPopoverOwner_ = std::move(owner);
}

void QSNavigationController::setOverrideStatusStyle(int style)
{
    // A desktop window has no status bar to refresh.
    overrideStatusStyle_ = style;
}

int QSNavigationController::preferredStatusBarStyle() const
{
    // An override of -1 means none is set. Otherwise a nested stack on top decides, and any other
    // top screen gives 0.
    if (overrideStatusStyle_ != -1)
        return overrideStatusStyle_;
    if (auto *top = qobject_cast<QSNavigationController *>(topViewController()))
        return top->preferredStatusBarStyle();
    return 0;
}

void QSNavigationController::applyVisibilityAround(int visibility, bool animated,
                                                   const std::function<void(Completion)> &change,
                                                   Completion completion)
{
    // Through the plain stack, so that nothing is recorded on the screen leaving the top.
    if (visibility == -1)
        NavigationController::setNavigationBarHidden(true, animated);
    // The bar is hidden before the change and shown after it, and 0 leaves it alone. The
    // completion is handed to the change itself, so it does not wait for the bar update.
    change(std::move(completion));
    if (visibility == 1)
        NavigationController::setNavigationBarHidden(false, animated);
}

void QSNavigationController::pushViewController(Screen *screen, bool animated, int visibility, Completion completion)
{
    // While a popover is armed, the screen goes into the popover instead of onto this stack, and
    // no visibility is recorded for it.
    if (childPopoverOwner_) {
        pushWithAnimationViewController(screen, animated, std::move(completion));
        return;
    }
    // Recorded before the push, so that a later pop back to this screen can restore its bar.
    qsSetNavBarVisiblilty(screen, visibility);
    applyVisibilityAround(visibility, animated, [this, screen, animated](Completion done) {
        NavigationController::pushViewController(screen, animated, std::move(done));
    }, std::move(completion));
}

Screen *QSNavigationController::popViewController(bool animated, Completion completion)
{
    QSLogVerbose("called popviewController animated %d", int(animated));
    // Popping the only screen of a stack that sits in a popover dismisses that popover instead.
    // Nothing is popped, null is returned, and the completion is deferred through
    // Animations::nextTurn.
    if (containingPopoverOwner_ && count() == 1) {
        QSLogVerbose("containingPopoverOwner dismiss popover: %d", int(animated));
        containingPopoverOwner_->dismissPopoverAnimated(animated);
        if (completion)
            Animations::nextTurn(this, std::move(completion));
        return nullptr;
    }
    // A child popover is dismissed in place of a pop, and the stack itself is left unchanged.
    if (childPopoverOwner_) {
        childPopoverOwner_->dismissPopoverAnimated(animated);
        if (completion)
            Animations::nextTurn(this, std::move(completion));
        return nullptr;
    }
    const QList<Screen *> list = viewControllers();
    // The screen just below the top becomes the top, so its recorded value applies; e.g. [list(1),
    // player(-1)] pops with 1 and the bar comes back. A single screen gives 0 and leaves the bar
    // alone.
    const int visibility = list.size() >= 2 ? qsNavBarVisibility(list.at(list.size() - 2)) : 0;
    Screen *popped = nullptr;
    // The change runs at once inside applyVisibilityAround, so popped is filled before it is
    // returned.
    applyVisibilityAround(visibility, animated, [this, animated, &popped](Completion done) {
        popped = NavigationController::popViewController(animated, std::move(done));
    }, std::move(completion));
    return popped;
}

QList<Screen *> QSNavigationController::popToViewController(Screen *screen, bool animated, Completion completion)
{
    if (childPopoverOwner_) {
        childPopoverOwner_->dismissPopoverAnimated(animated);
        if (completion)
            Animations::nextTurn(this, std::move(completion));
        return {};
    }
    const QList<Screen *> list = viewControllers();
    // The target's value applies only when the target is on the stack and not already on top;
    // otherwise 0 leaves the bar as it is.
    const int visibility = list.contains(screen) && list.last() != screen ? qsNavBarVisibility(screen) : 0;
    QList<Screen *> popped;
    applyVisibilityAround(visibility, animated, [this, screen, animated, &popped](Completion done) {
        popped = NavigationController::popToViewController(screen, animated, std::move(done));
    }, std::move(completion));
    return popped;
}

void QSNavigationController::pushWithAnimationViewController(Screen *screen, bool animated, Completion completion)
{
    if (childPopoverOwner_) {
        // The owner is told which stack presents it before it shows the screen.
        childPopoverOwner_->setPresentingNavController(this);
        childPopoverOwner_->popoverViewController(screen, animated);
        if (completion)
            Animations::nextTurn(this, std::move(completion));
        return;
    }
    NavigationController::pushViewController(screen, animated, std::move(completion));
}

Screen *QSNavigationController::popWithAnimationViewController(bool animated, Completion completion)
{
    return NavigationController::popViewController(animated, std::move(completion));
}

void QSNavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    NavigationController::setNavigationBarHidden(hidden, animated);
    // Records the change on the current top screen, so the bar comes back the same way when that
    // screen is uncovered by a pop.
    qsSetNavBarVisiblilty(topViewController(), hidden ? -1 : 1);
}

void QSNavigationController::pushModalViewController(Screen *screen, bool withNavigationController, bool animated,
                                                     std::function<void()> completion)
{
    if (!screen)
        return;
    // A screen that is already presented, directly or through the stack that wraps it, is refused
    // and the attempt is logged.
    if (screen->presentingScreen()
        || (screen->parentScreen() && screen->parentScreen()->presentingScreen())) {
        QSLogError("trying to present %@ but it is already presented", screen->metaObject()->className());
        return;
    }
    QSNavigationController *wrapper = nullptr;
    if (withNavigationController) {
        // The wrapper copies the screen's preferred size and this stack's bar looks, so the modal
        // stack matches its presenter.
        wrapper = new QSNavigationController(screen, this);
        wrapper->setPreferredContentSize(screen->preferredContentSize());
        NavigationBar *mine = navigationBar();
        NavigationBar *theirs = wrapper->navigationBar();
        theirs->setBarStyle(mine->barStyle());
        theirs->setTitleColor(mine->titleColor());
        theirs->setTitleFont(mine->titleFont());
        theirs->setBackgroundImage(mine->backgroundImage());
        theirs->setBarTintColor(mine->barTintColor());
        // The wrapper lives as long as this presentation: a shared screen presented again gets a
        // new one, and one that goes takes its wrapper with it.
        connect(wrapper, &Screen::presentationEnded, wrapper, &QObject::deleteLater);
        connect(screen, &QObject::destroyed, wrapper, &QObject::deleteLater);
    }
    // The screen learns its wrapper, or null, before the presentation starts.
    if (auto *adopter = dynamic_cast<QSCanPresentModally *>(screen))
        adopter->qsWillPresentModallyWithNavController(wrapper);
    // The top screen presents when there is one, else this stack does.
    Screen *presenter = topViewController() ? topViewController() : this;
    presenter->presentScreen(wrapper ? static_cast<Screen *>(wrapper) : screen, animated, std::move(completion));
}

void QSNavigationController::dismissPopovers(QObject *sender)
{
    // Only posts the notification with the sender; this stack's own popover owners are not changed
    // here.
    NSNotificationCenterQS::postNotificationName(PopoverDismissNotification, sender);
}

void QSNavigationController::popoverDidDismiss()
{
    // Dropping the owner sends later pushes back onto this stack.
    childPopoverOwner_.reset();
}

void QSNavigationController::displayNextControllerAsPopoverFromRect(const QRect &rect, QWidget *view,
                                                                    bool usingNavigationController)
{
    // Popovers are set up only on a tablet. Elsewhere the next push goes onto the stack as usual.
    if (!UIDeviceQS::isIpad())
        return;
    QRect r = rect;
    // An empty rect falls back to the last touch, converted to the view, but only when the view is
    // in the shared window.
    if (r.isEmpty() && view && view->window() == &QSWindow::sharedInstance())
        r = QSWindow::sharedInstance().lastTouchConvertedToView(view);
    auto owner = std::make_shared<QSPopoverOwner>(usingNavigationController);
    // Width and height are raised to at least 1 so that even an empty rect gives an anchor; e.g. a
    // 0×0 rect at (40, 60) becomes 1×1 at that point.
    r.setWidth(qMax(r.width(), 1));
    r.setHeight(qMax(r.height(), 1));
    owner->setPopoverRect(r);
    owner->setPopoverView(view);
    // Arms a popover for the next push, replacing any owner set before it.
    childPopoverOwner_ = owner;
}

void QSNavigationController::displayNextControllerAsPopoverFromBarButtonItem(BarButtonItem *item,
                                                                         bool usingNavigationController)
{
    if (!UIDeviceQS::isIpad())
        return;
    auto owner = std::make_shared<QSPopoverOwner>(usingNavigationController);
    owner->setPopoverButtonItem(item);
    childPopoverOwner_ = owner;
}

void QSNavigationController::setAllowedArrowDirectionForNextPopover(unsigned direction)
{
    // Ignored unless a popover is armed, so it has to come after one of the displayNextController
    // calls.
    if (childPopoverOwner_)
        childPopoverOwner_->setAllowedArrowDirection(direction);
}

void QSNavigationController::setCurrentPopoverSize(const QSize &size, bool animated)
{
    // Only a stack that sits in a popover can resize it.
    if (containingPopoverOwner_)
        containingPopoverOwner_->setCurrentPopoverSize(size, animated);
}

bool QSNavigationController::shouldAutorotate() const
{
    Screen *top = topViewController();
    // A rotating screen on top decides, a nested stack asks its own top screen, and any other
    // screen allows rotation.
    if (auto *rotating = qobject_cast<QSRotatingVC *>(top))
        return rotating->shouldAutorotate();
    if (auto *nav = qobject_cast<QSNavigationController *>(top))
        return nav->shouldAutorotate();
    return true;
}

int QSNavigationController::supportedInterfaceOrientations() const
{
    Screen *top = topViewController();
    if (auto *rotating = qobject_cast<QSRotatingVC *>(top))
        return rotating->supportedInterfaceOrientations();
    if (auto *nav = qobject_cast<QSNavigationController *>(top))
        return nav->supportedInterfaceOrientations();
    // A top screen that is neither kind, or no top screen, allows every orientation.
    return QSRotatingVC::allOrientations;
}

bool QSNavigationController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    Screen *top = topViewController();
    if (auto *rotating = qobject_cast<QSRotatingVC *>(top))
        return rotating->shouldAutorotateToInterfaceOrientation(orientation);
    if (auto *nav = qobject_cast<QSNavigationController *>(top))
        return nav->shouldAutorotateToInterfaceOrientation(orientation);
    return true;
}

QSPopoverOwner *QSNavigationController::containingPopoverOwner() const
{
    return containingPopoverOwner_;
}
