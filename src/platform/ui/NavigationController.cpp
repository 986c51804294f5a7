/*
 * Keeps a stack of screens as guarded pointers and builds a root view that holds a content view
 * and a navigation bar. Every stack change (set, push or pop) goes through changeTop, which syncs
 * the bar's items and slides the arriving view over the leaving one. Once the transition ends,
 * changeTop hides or unparents the views of screens that left and hands the keys on. A new change
 * first ends any change still under way through finishTransition. The root view's event filter
 * relays resizes to the layout and turns Escape and Alt+Left into a pop, a bar item trigger or a
 * dismissal.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QKeyEvent>
#include <utility>

QS_DEFINE_LOGGING(NavigationController, 7)

NavigationController::NavigationController(Screen *root, QObject *parent)
    : Screen(parent)
{
    // A null root leaves the stack empty, so the top screen is null and the loaded view shows only
    // the bar.
    if (root) {
        stack_.append(root);
        addChildScreen(root);
    }
}

NavigationController::~NavigationController()
{
    // The screens own their views: take them out before this view goes.
    for (const auto &screen : stack_) {
        // Only views still parented to the content view are unparented; views placed elsewhere are
        // left alone.
        if (screen && screen->isViewLoaded() && content_ && screen->view()->parentWidget() == content_)
            screen->view()->setParent(nullptr);
    }
}

QList<Screen *> NavigationController::viewControllers() const
{
    QList<Screen *> list;
    for (const auto &screen : stack_) {
        // A screen deleted while on the stack goes null in its guarded pointer and is skipped
        // here, so count and the top screen ignore it.
        if (screen)
            list.append(screen);
    }
    return list;
}

Screen *NavigationController::topViewController() const
{
    const QList<Screen *> list = viewControllers();
    return list.isEmpty() ? nullptr : list.last();
}

NavigationBar *NavigationController::navigationBar()
{
    // Asking for the view loads it on first use, and loading creates bar_; before that bar_ is
    // null.
    view();
    return bar_;
}

void NavigationController::loadView()
{
    auto *root = new View;
    root->setBackgroundColor(Qt::white);
    content_ = new View(root);
    bar_ = new NavigationBar(root);
    // The bar's back button pops one screen with animation, the same as Escape on a pushed screen.
    bar_->setBackAction([this] { popViewController(true); });
    // The root view's resizes and key presses reach eventFilter through this filter.
    root->installEventFilter(this);
    setView(root);
    // Screens pushed before the view loaded reach the bar here.
    syncBarItems();
    // Only the top screen's view is parented now; a lower screen's view is placed by changeTop
    // when that screen comes back on top.
    if (Screen *top = topViewController()) {
        QWidget *v = top->view();
        v->setParent(content_);
        v->show();
    }
    layoutContent();
}

QList<Screen *> NavigationController::appearingChildren() const
{
    Screen *top = topViewController();
    // Appearance transitions are forwarded to the top screen only, never to the screens under it.
    return top ? QList<Screen *>{top} : QList<Screen *>{};
}

bool NavigationController::eventFilter(QObject *watched, QEvent *event)
{
    if (isViewLoaded() && watched == view()) {
        if (event->type() == QEvent::Resize) {
            layoutContent();
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Escape counts only with no modifier, and Alt+Left only with Alt alone.
            const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
            const bool back = escape || (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier);
            // One Escape closes one screen: a pushed one goes back, whatever its bar's Done would
            // close with it (the play options' Done closes the whole browser under them).
            if (back && count() > 1) {
                popViewController(true);
                return true;
            }
            // A root screen that shows its own Cancel or Done in the bar is closed by it, as a tap would.
            if (BarButtonItem *closing = escape ? closingItem() : nullptr) {
                closing->trigger();
                return true;
            }
            // Escape that closes nothing else dismisses the stack when it, or a screen it sits in,
            // was presented; otherwise the event goes on to the base filter.
            if (escape && isPresented()) {
                dismissScreen(true);
                return true;
            }
        }
    }
    return Screen::eventFilter(watched, event);
}

BarButtonItem *NavigationController::closingItem() const
{
    Screen *top = topViewController();
    if (!top)
        return nullptr;
    BarButtonItem *done = nullptr;
    // The left item is checked, then the right. A Cancel returns at once, while a Done is kept
    // only if it is the first found, so a Done on the left and a Cancel on the right gives the
    // Cancel. Missing or disabled items are skipped.
    for (BarButtonItem *item : {top->navigationItem()->leftBarButtonItem(), top->navigationItem()->rightBarButtonItem()}) {
        if (!item || !item->isEnabled())
            continue;
        if (item->systemItem() == BarButtonItem::SystemItem::Cancel)
            return item;
        if (item->systemItem() == BarButtonItem::SystemItem::Done && !done)
            done = item;
    }
    return done;
}

bool NavigationController::isPresented() const
{
    // Walks up the parent screens; any one with a presenting screen makes the whole stack count as
    // presented.
    for (const Screen *screen = this; screen; screen = screen->parentScreen()) {
        if (screen->presentingScreen())
            return true;
    }
    return false;
}

Screen *NavigationController::keyScreen()
{
    Screen *top = topViewController();
    // An empty stack answers with itself.
    return top ? top->keyScreen() : this;
}

QRect NavigationController::contentRect() const
{
    if (!content_)
        return {};
    return content_->rect();
}

void NavigationController::layoutContent()
{
    if (!bar_)
        return;
    QWidget *root = bar_->parentWidget();
    // barShown_ scales the bar's height: at 0.5, shown is 22, so the bar's top sits at -22 and the
    // content starts at y 22.
    const int shown = qRound(barHeight * barShown_);
    bar_->setGeometry(0, shown - barHeight, root->width(), barHeight);
    bar_->setVisible(shown > 0);
    content_->setGeometry(0, shown, root->width(), qMax(0, root->height() - shown));
    // The bar is raised so that sliding content views stay beneath it.
    bar_->raise();
    for (Screen *screen : viewControllers()) {
        // While a change is under way its slides own the views' frames, so they are left alone;
        // finish lays them out again.
        if (screen->isViewLoaded() && screen->view()->parentWidget() == content_ && !transitioning_)
            screen->view()->setGeometry(contentRect());
    }
}

void NavigationController::syncBarItems()
{
    if (!bar_)
        return;
    QList<NavigationItem *> items;
    // There is one item per live screen, bottom first, so the bar's top item belongs to the top
    // screen.
    for (Screen *screen : viewControllers())
        items.append(screen->navigationItem());
    bar_->setItems(items);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    view();
    // Repeating the current state does nothing unless the bar is still sliding, in which case the
    // slide restarts toward the target.
    if (hidden == barHidden_ && !Animations::isRunning(barAnimation_))
        return;
    barHidden_ = hidden;
    Animations::cancel(barAnimation_);
    const qreal target = hidden ? 0.0 : 1.0;
    QPointer<NavigationController> self(this);
    // The slide starts from the current barShown_, so reversing halfway carries on from where the
    // bar is, over 0.7 of the standard duration.
    barAnimation_ = Animations::animate(
        view(), barShown_, target, animated ? Animations::standardDuration * 0.7 : 0.0,
        [self](const QVariant &value) {
            if (!self)
                return;
            self->barShown_ = value.toReal();
            self->layoutContent();
        });
    // Without animation the target is applied here at once rather than left to the animation's
    // callback.
    if (!animated) {
        barShown_ = target;
        layoutContent();
    }
}

void NavigationController::changeTop(Screen *from, Screen *to, bool forward, bool animated,
                                     const QList<Screen *> &removed, Completion completion)
{
    view();
    // The previous change is ended first, so its end cannot hide or move views that this change
    // places.
    finishTransition();
    syncBarItems();
    const bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    const QWidget *focus = QApplication::focusWidget();
    // Whether the keys were inside this stack before the change; finish uses this to decide
    // whether the arriving screen takes them.
    const bool hadKeys = onScreen && focus && view()->isAncestorOf(focus);
    QPointer<NavigationController> self(this);
    QPointer<Screen> fromGuard(from), toGuard(to);
    QList<QPointer<Screen>> leaving;
    for (Screen *s : removed)
        leaving.append(s);
    // Stays set until finish runs, which keeps layoutContent away from the sliding views.
    transitioning_ = true;
    auto change = [self, fromGuard, toGuard, forward, animated](std::function<void()> done) {
        // There is nothing to slide when the controller is gone, nothing arrives, or the top
        // screen is unchanged.
        if (!self || !toGuard || fromGuard == toGuard) {
            done();
            return;
        }
        const QRect r = self->contentRect();
        QWidget *tv = toGuard->view();
        tv->setParent(self->content_);
        // A forward change starts the arriving view one full width to the right; a back change
        // starts it a third of the width to the left (for width 300, at -100), beneath the leaving
        // view.
        const int offset = forward ? r.width() : -r.width() / 3;
        tv->setGeometry(animated && fromGuard ? r.translated(offset, 0) : r);
        tv->show();
        // On a back change the leaving view stays on top, so it slides off to the right and
        // uncovers the arriving one.
        if (forward || !fromGuard || !fromGuard->isViewLoaded())
            tv->raise();
        else
            fromGuard->view()->raise();
        // Without a slide, or with no leaving view to move, the change ends at once.
        if (!animated || !fromGuard || !fromGuard->isViewLoaded()) {
            done();
            return;
        }
        QWidget *fv = fromGuard->view();
        const int fromOffset = forward ? -r.width() / 3 : r.width();
        // The arriving slide is kept last and its end calls done; finishTransition cancels both
        // slides.
        self->transitionFrames_ = {
            Animations::animateFrame(fv, r.translated(fromOffset, 0), Animations::standardDuration),
            Animations::animateFrame(tv, r, Animations::standardDuration, [done](bool) { done(); })};
    };
    auto finish = [self, fromGuard, toGuard, leaving, hadKeys, completion = std::move(completion)] {
        if (self) {
            self->transitioning_ = false;
            self->transitionFrames_.clear();
            const QList<Screen *> now = self->viewControllers();
            // The old top's view is hidden but stays parented, so a later pop can show it again.
            if (fromGuard && fromGuard != toGuard && fromGuard->isViewLoaded()
                && fromGuard->view()->parentWidget() == self->content_) {
                fromGuard->view()->hide();
            }
            // Screens that left and were not put back meanwhile lose their views from the content
            // view; screens back on the stack keep theirs.
            for (const auto &s : leaving) {
                if (!s || now.contains(s))
                    continue;
                if (s->isViewLoaded() && s->view()->parentWidget() == self->content_) {
                    s->view()->hide();
                    s->view()->setParent(nullptr);
                }
            }
            self->layoutContent();
            // The keys the stack had stay with it: with the screen now on top, rather than with the
            // bar, whatever followed the screen that left, that screen's hidden widgets or the layer
            // the stack is presented in (a screen that took them as it appeared keeps them; one
            // presented over the stack has them).
            const QWidget *keys = QApplication::focusWidget();
            if (hadKeys && toGuard && toGuard->isViewLoaded()
                && (!keys || !keys->isVisible() || keys->isAncestorOf(self->view())
                    || (self->view()->isAncestorOf(keys) && !toGuard->view()->isAncestorOf(keys))))
                toGuard->takeKeys(Qt::OtherFocusReason);
            emit self->viewControllersChanged();
        }
        // The completion runs even if the controller was destroyed during the change.
        if (completion)
            completion();
    };
    // The screens are passed for appearance transitions only while the stack is on screen and the
    // top screen changes.
    Screen::transition(onScreen && from != to ? from : nullptr, onScreen && from != to ? to : nullptr, animated,
                       change, finish);
}

void NavigationController::finishTransition()
{
    // Cancelling the arriving slide runs the change's end.
    const QList<quint64> frames = std::exchange(transitionFrames_, {});
    for (const quint64 frame : frames)
        Animations::cancel(frame);
}

void NavigationController::setViewControllers(const QList<Screen *> &screens, bool animated, Completion completion)
{
    Screen *from = topViewController();
    const QList<Screen *> old = viewControllers();
    stack_.clear();
    for (Screen *s : screens) {
        // Null and duplicate entries are dropped; the first occurrence keeps its place.
        if (s && !stack_.contains(s))
            stack_.append(s);
    }
    QList<Screen *> removed;
    for (Screen *s : old) {
        // Old screens missing from the new list are detached and handed to changeTop so that their
        // views leave the content view.
        if (!screens.contains(s)) {
            s->removeFromParentScreen();
            removed.append(s);
        }
    }
    for (Screen *s : viewControllers())
        addChildScreen(s);
    // The new top always arrives as a forward slide, even when it was lower in the old stack.
    changeTop(from, topViewController(), true, animated && isViewLoaded(), removed, std::move(completion));
}

void NavigationController::pushViewController(Screen *screen, bool animated, Completion completion)
{
    // A rejected push is logged and still runs its completion on the next turn, so callers waiting
    // on it carry on.
    if (!screen || stack_.contains(screen)) {
        QSLogError("cannot push %@: it is null or on the stack already",
                   screen ? screen->metaObject()->className() : "null");
        if (completion)
            Animations::nextTurn(this, std::move(completion));
        return;
    }
    Screen *from = topViewController();
    stack_.append(screen);
    addChildScreen(screen);
    changeTop(from, screen, true, animated && isViewLoaded(), {}, std::move(completion));
}

Screen *NavigationController::popViewController(bool animated, Completion completion)
{
    const QList<Screen *> list = viewControllers();
    if (list.size() < 2) {
        if (completion)
            Animations::nextTurn(this, std::move(completion));
        return nullptr;
    }
    // The pop is a pop back to the screen below the top, so the only screen removed is the old
    // top.
    const QList<Screen *> removed = popToViewController(list.at(list.size() - 2), animated, std::move(completion));
    return removed.isEmpty() ? nullptr : removed.first();
}

QList<Screen *> NavigationController::popToViewController(Screen *screen, bool animated, Completion completion)
{
    const QList<Screen *> list = viewControllers();
    const qsizetype index = list.indexOf(screen);
    // A screen that is not in the stack, or is already on top, changes nothing.
    if (index < 0 || index == list.size() - 1) {
        if (completion)
            Animations::nextTurn(this, std::move(completion));
        return {};
    }
    Screen *from = list.last();
    // For a stack [A, B, C, D] popped to B: the index is 1, so removed is [C, D], the stack
    // becomes [A, B], and the slide goes from D back to B.
    const QList<Screen *> removed = list.mid(index + 1);
    stack_.clear();
    for (Screen *s : list.mid(0, index + 1))
        stack_.append(s);
    for (Screen *s : removed)
        s->removeFromParentScreen();
    changeTop(from, screen, false, animated && isViewLoaded(), removed, std::move(completion));
    return removed;
}

QList<Screen *> NavigationController::popToRootViewController(bool animated, Completion completion)
{
    const QList<Screen *> list = viewControllers();
    if (list.isEmpty()) {
        if (completion)
            Animations::nextTurn(this, std::move(completion));
        return {};
    }
    // A stack holding only its root reaches the already-on-top case in popToViewController, so
    // nothing is removed.
    return popToViewController(list.first(), animated, std::move(completion));
}
