/*
 * Keeps a centre screen's widget in a holder laid over two drawer holders, and uncovers a drawer
 * by sliding the centre holder sideways by the drawer's visible width. loadView builds the holders
 * and the overlay and filters the root's and the centre holder's events; layoutViews sets every
 * geometry again on resizes and width changes. Opening and closing first cancel any slide still
 * running and bracket the drawer's appearance transition. They settle openSide_, the overlay and
 * the keys only in the slide's completion. Drags and clicks on the centre holder go through
 * startDrag and endDrag, and Escape and F10 through the same open and close calls.
 */
#include "platform/ui/DrawerController.h"

#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/KeyFocus.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

QS_DEFINE_LOGGING(DrawerController, 7)

namespace {
// A press must move this many pixels sideways before it becomes a drag; shorter moves are
// swallowed, so the release still counts as a tap.
constexpr int dragSlop = 8;
constexpr int centerStrip = 60; // the part of the centre that stays in view beside an open drawer
} // namespace

DrawerController::DrawerController(Screen *center, Screen *left, Screen *right, QObject *parent)
    : Screen(parent)
    , center_(center)
    , left_(left)
    , right_(right)
{
    // Null sides are skipped, so a controller may start without drawers.
    for (Screen *s : {center, left, right}) {
        if (s)
            addChildScreen(s);
    }
}

DrawerController::~DrawerController()
{
    // Child views still inside this controller's view are unparented, so that Qt's deletion of
    // children along with their parent does not take them too.
    for (const QPointer<Screen> &s : {center_, left_, right_}) {
        if (s && s->isViewLoaded() && isViewLoaded() && view()->isAncestorOf(s->view()))
            s->view()->setParent(nullptr);
    }
}

QWidget *DrawerController::centerOverlay() const
{
    return overlay_;
}

void DrawerController::loadView()
{
    // Creation order sets the stacking: the centre holder comes last so it lies above both drawer
    // holders, and the overlay, as its child, slides with it.
    auto *root = new View;
    root->setBackgroundColor(QColor(30, 30, 30));
    leftHolder_ = new View(root);
    rightHolder_ = new View(root);
    centerHolder_ = new View(root);
    overlay_ = new View(centerHolder_);
    overlay_->hide();
    leftHolder_->hide();
    rightHolder_->hide();
    // The root's filter catches resizes and keys; the centre holder's filter catches the presses,
    // moves and releases that drive drags.
    root->installEventFilter(this);
    centerHolder_->installEventFilter(this);
    setView(root);
    placeScreen(center_, centerHolder_);
    placeScreen(left_, leftHolder_);
    placeScreen(right_, rightHolder_);
    layoutViews();
}

void DrawerController::placeScreen(Screen *screen, QWidget *holder)
{
    if (!screen || !holder)
        return;
    QWidget *v = screen->view();
    v->setParent(holder);
    v->setGeometry(holder->rect());
    v->show();
    v->lower();
}

bool DrawerController::onScreen() const
{
    // Appearing counts: a drawer opened before the window's first frame appears with the rest.
    return appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
}

QList<Screen *> DrawerController::appearingChildren() const
{
    QList<Screen *> list;
    if (center_)
        list.append(center_);
    if (openSide_ == Side::Left && left_)
        list.append(left_);
    if (openSide_ == Side::Right && right_)
        list.append(right_);
    return list;
}

int DrawerController::visibleDrawerWidth(Side side) const
{
    const int max = side == Side::Left ? leftWidth_ : side == Side::Right ? rightWidth_ : 0;
    if (!isViewLoaded())
        return max;
    QWidget *root = const_cast<DrawerController *>(this)->view();
    // Example: a 280 maximum in a 320-wide root gives 260, leaving the 60-pixel strip; a 50-wide
    // root gives 0, never a negative width.
    return qMax(0, qMin(max, root->width() - centerStrip));
}

void DrawerController::setMaximumLeftDrawerWidth(int width)
{
    leftWidth_ = qMax(0, width);
    layoutViews();
}

void DrawerController::setMaximumRightDrawerWidth(int width)
{
    rightWidth_ = qMax(0, width);
    layoutViews();
}

int DrawerController::centerX() const
{
    return centerHolder_ ? centerHolder_->x() : 0;
}

void DrawerController::layoutViews()
{
    if (!centerHolder_)
        return;
    QWidget *root = centerHolder_->parentWidget();
    const int w = root->width();
    const int h = root->height();
    const int lw = visibleDrawerWidth(Side::Left);
    const int rw = visibleDrawerWidth(Side::Right);
    leftHolder_->setGeometry(0, 0, lw, h);
    rightHolder_->setGeometry(w - rw, 0, rw, h);
    // While a slide or a drag moves the centre, its x belongs to them, so only the size follows
    // the root here and a resize mid-slide does not make the centre jump.
    if (!Animations::isRunning(slide_) && !dragging_) {
        // At rest the centre sits lw to the right for the left drawer, rw to the left for the
        // right one, and otherwise at 0.
        const int x = openSide_ == Side::Left ? lw : openSide_ == Side::Right ? -rw : 0;
        centerHolder_->setGeometry(x, 0, w, h);
    } else {
        centerHolder_->resize(w, h);
    }
    for (const auto &[screen, holder] : {std::pair{center_, centerHolder_}, std::pair{left_, leftHolder_},
                                         std::pair{right_, rightHolder_}}) {
        if (screen && screen->isViewLoaded() && screen->view()->parentWidget() == holder)
            screen->view()->setGeometry(holder->rect());
    }
    updateOverlay();
}

void DrawerController::updateOverlay()
{
    if (!overlay_)
        return;
    // A nonzero centre x counts as open, so the layer covers the centre mid-drag, before openSide_
    // changes.
    const bool open = isOpenOrOpening() || centerX() != 0;
    if (!open || centerMode_ == CenterInteractionMode::Full) {
        overlay_->hide();
        return;
    }
    // With the bar left usable, the layer starts below a navigation stack's bar.
    int top = 0;
    // In None mode, or without a visible navigation bar, top stays 0 and the layer covers the
    // whole centre.
    if (centerMode_ == CenterInteractionMode::NavigationBarOnly && qobject_cast<NavigationController *>(center_)) {
        auto *nav = static_cast<NavigationController *>(center_.data());
        if (!nav->isNavigationBarHidden())
            top = NavigationController::barHeight;
    }
    overlay_->setGeometry(0, top, centerHolder_->width(), centerHolder_->height() - top);
    overlay_->show();
    overlay_->raise();
}

void DrawerController::setCenterHiddenInteractionMode(CenterInteractionMode mode)
{
    centerMode_ = mode;
    updateOverlay();
}

void DrawerController::replaceScreen(QPointer<Screen> &slot, Screen *screen, QWidget *holder, bool showing)
{
    if (slot == screen)
        return;
    Screen *old = slot;
    slot = screen;
    if (screen)
        addChildScreen(screen);
    // Screens go to transition only when the slot is showing and this controller is on screen;
    // otherwise both pass as null. The centre slot always counts as showing, a drawer only while
    // its side is open.
    const bool visible = showing && onScreen();
    Screen::transition(visible ? old : nullptr, visible ? screen : nullptr, false,
                       [this, old, screen, holder](std::function<void()> done) {
                           // The old view is unparented only if it is still in this holder, so a
                           // view that moved elsewhere in the meantime is not pulled out.
                           if (old && old->isViewLoaded() && holder && old->view()->parentWidget() == holder) {
                               old->view()->hide();
                               old->view()->setParent(nullptr);
                           }
                           if (holder)
                               placeScreen(screen, holder);
                           done();
                       });
    // A screen that still fills another slot, such as a drawer moved to the centre, stays a child.
    if (old && old != center_ && old != left_ && old != right_)
        old->removeFromParentScreen();
}

void DrawerController::setCenterViewController(Screen *screen)
{
    replaceScreen(center_, screen, centerHolder_, true);
    if (overlay_)
        overlay_->raise();
}

void DrawerController::setLeftDrawerViewController(Screen *screen)
{
    replaceScreen(left_, screen, leftHolder_, openSide_ == Side::Left);
}

void DrawerController::setRightDrawerViewController(Screen *screen)
{
    replaceScreen(right_, screen, rightHolder_, openSide_ == Side::Right);
}

void DrawerController::setOpenSide(Side side)
{
    if (side == openSide_)
        return;
    const Side old = openSide_;
    openSide_ = side;
    emit openSideChanged(old, side);
}

void DrawerController::slideCenterTo(int x, bool animated, std::function<void(bool)> done)
{
    // Cancelling first keeps one slide at a time in slide_; unanimated moves still go through
    // animateFrame and its done callback.
    Animations::cancel(slide_);
    const QRect target(x, 0, centerHolder_->width(), centerHolder_->height());
    slide_ = Animations::animateFrame(centerHolder_, target, animated ? animationDuration : 0.0, std::move(done));
}

void DrawerController::openDrawerSide(Side side, bool animated, Completion completion)
{
    // Called only for its side effect; the holders used below exist only once loadView has run.
    view();
    Screen *drawer = side == Side::Left ? left_.data() : side == Side::Right ? right_.data() : nullptr;
    if (!drawer) {
        // With no screen on that side the completion still runs with false, but on a later turn
        // and not inside this call.
        if (completion)
            Animations::nextTurn(this, [completion] { completion(false); });
        return;
    }
    if (openSide_ != Side::None && openSide_ != side) {
        closeDrawerAnimated(false);
    }
    // Any slide still on its way ends here with its state, so that this one starts from a known side.
    Animations::cancel(slide_);
    // Appearance calls come only when the side changes and this controller is on screen; reopening
    // an open side sends none.
    const bool appearing = openSide_ != side && onScreen();
    if (appearing)
        drawer->beginAppearanceTransition(true, animated);
    (side == Side::Left ? leftHolder_ : rightHolder_)->show();
    (side == Side::Left ? rightHolder_ : leftHolder_)->hide();
    const int x = side == Side::Left ? visibleDrawerWidth(Side::Left) : -visibleDrawerWidth(Side::Right);
    QPointer<DrawerController> self(this);
    QPointer<Screen> drawerGuard(drawer);
    // openingSide_ makes isOpenOrOpening true during the slide, so a click or Escape closes the
    // drawer before openSide_ changes.
    openingSide_ = side;
    updateOverlay();
    slideCenterTo(x, animated, [self, side, drawerGuard, appearing, completion](bool finished) {
        if (!self)
            return;
        // The side is recorded even when finished is false, so an opening cut short still leaves
        // openSide_ set for the close that cut it.
        self->openingSide_ = Side::None;
        self->setOpenSide(side);
        self->updateOverlay();
        if (appearing && drawerGuard)
            drawerGuard->endAppearanceTransition();
        // Stopped on its way (closed again, dragged): the keys stay where they are.
        if (finished && drawerGuard && drawerGuard->isViewLoaded())
            drawerGuard->takeKeys(Qt::OtherFocusReason);
        if (completion)
            completion(finished);
    });
}

void DrawerController::closeDrawerAnimated(bool animated, Completion completion)
{
    view();
    // An opening still on its way ends first: the drawer it brought in then disappears as it closes.
    Animations::cancel(slide_);
    Screen *drawer = openSide_ == Side::Left ? left_.data() : openSide_ == Side::Right ? right_.data() : nullptr;
    // Closing with nothing open still slides the centre to 0 and hides the holders, but makes no
    // appearance calls.
    const bool disappearing = drawer && onScreen();
    if (disappearing)
        drawer->beginAppearanceTransition(false, animated);
    QPointer<DrawerController> self(this);
    QPointer<Screen> drawerGuard(drawer);
    slideCenterTo(0, animated, [self, drawerGuard, disappearing, completion](bool finished) {
        if (!self)
            return;
        // Taken before the drawer hides: hiding the widget with the keys hands them to whatever
        // comes next in line, which then counts as the centre's.
        const QPointer<QWidget> centreKeys = self->keysToGiveBack();
        // Both holders hide, whichever one was open, so a drag that showed the other holder leaves
        // nothing behind.
        self->leftHolder_->hide();
        self->rightHolder_->hide();
        self->setOpenSide(Side::None);
        self->updateOverlay();
        if (disappearing && drawerGuard)
            drawerGuard->endAppearanceTransition();
        if (centreKeys)
            centreKeys->setFocus(Qt::OtherFocusReason);
        if (completion)
            completion(finished);
    });
}

QWidget *DrawerController::keysToGiveBack() const
{
    // Null when the centre is missing, unloaded or hidden, since there is then nowhere in it to
    // return the keys.
    if (!center_ || !center_->isViewLoaded() || !centerHolder_->isVisible())
        return nullptr;
    // Keys held outside the drawers stay where they are: every central show asks for a close,
    // with or without a drawer open.
    QWidget *focused = QApplication::focusWidget();
    const bool inDrawer = focused && (leftHolder_->isAncestorOf(focused) || rightHolder_->isAncestorOf(focused));
    if (focused && !inDrawer)
        return nullptr;
    // The widget of the centre that had the keys before the drawer took them gets them back, so
    // that the keys of the screen there (a player's Space and arrows) act again at once.
    return KeyFocus::lastIn(center_->view(), center_->keyScreen()->view());
}

Screen *DrawerController::keyScreen()
{
    Screen *open = openSide_ == Side::Left ? left_.data() : openSide_ == Side::Right ? right_.data() : nullptr;
    if (open)
        return open->keyScreen();
    return center_ ? center_->keyScreen() : this;
}

void DrawerController::toggleDrawerSide(Side side, bool animated, Completion completion)
{
    if (side == Side::None) {
        if (completion)
            Animations::nextTurn(this, [completion] { completion(false); });
        return;
    }
    if (openSide_ == side)
        closeDrawerAnimated(animated, std::move(completion));
    else
        openDrawerSide(side, animated, std::move(completion));
}

void DrawerController::runGestureCompletion()
{
    if (gestureCompletion_)
        gestureCompletion_(this);
}

bool DrawerController::isInNavigationBar(const QPoint &posInCenter) const
{
    auto *nav = qobject_cast<NavigationController *>(center_.data());
    return nav && !nav->isNavigationBarHidden() && posInCenter.y() < NavigationController::barHeight;
}

bool DrawerController::startDrag(QObject *watched, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (watched != centerHolder_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        pressed_ = true;
        dragging_ = false;
        // Global positions are used because the centre holder moves under the mouse during a drag,
        // and a local position would shift with it.
        pressPos_ = mouse->globalPosition().toPoint();
        pressX_ = centerX();
        pressInBar_ = isInNavigationBar(mouse->position().toPoint());
        return true;
    case QEvent::MouseMove: {
        if (!pressed_)
            return false;
        const int dx = mouse->globalPosition().toPoint().x() - pressPos_.x();
        if (!dragging_) {
            if (qAbs(dx) < dragSlop)
                return true;
            // A closed controller needs an Open bit and an open one a Close bit, each for the bar
            // or the centre body as the press landed; without that bit in the mask, moves are
            // swallowed and nothing slides.
            const unsigned need = openSide_ == Side::None
                ? (pressInBar_ ? unsigned(OpenPanningNavigationBar) : unsigned(OpenPanningCenterView))
                : (pressInBar_ ? unsigned(ClosePanningNavigationBar) : unsigned(ClosePanningCenterView));
            const unsigned mask = openSide_ == Side::None ? openMask_ : closeMask_;
            if (!(mask & need))
                return true;
            dragging_ = true;
            Animations::cancel(slide_);
        }
        const int lw = left_ ? visibleDrawerWidth(Side::Left) : 0;
        int rw = right_ ? visibleDrawerWidth(Side::Right) : 0;
        int minX = -rw;
        int maxX = lw;
        // Dragging only closes what is open; a drawer opens by drag only from the closed state
        // (the right one only by request when closed).
        if (openSide_ == Side::Left)
            minX = 0;
        else if (openSide_ == Side::Right)
            maxX = 0;
        else
            minX = 0;
        // Example: with the left drawer open at 260, a drag of 100 to the left gives 160, within
        // 0..260; when closed, minX 0 keeps the centre from moving left.
        const int x = qBound(minX, pressX_ + dx, maxX);
        leftHolder_->setVisible(x > 0);
        rightHolder_->setVisible(x < 0);
        centerHolder_->move(x, 0);
        updateOverlay();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!pressed_)
            return false;
        pressed_ = false;
        if (dragging_) {
            endDrag();
            return true;
        }
        // A tap closes only while a drawer is open or opening and the close mask has the tap bit
        // for where the press landed.
        const bool tapCloses = isOpenOrOpening()
            && (closeMask_ & (pressInBar_ ? unsigned(CloseTapNavigationBar) : unsigned(CloseTapCenterView)));
        if (tapCloses) {
            QPointer<DrawerController> self(this);
            closeDrawerAnimated(true, [self](bool) {
                if (self)
                    self->runGestureCompletion();
            });
        }
        return true;
    }
    default:
        return false;
    }
}

void DrawerController::endDrag()
{
    dragging_ = false;
    const int x = centerX();
    const int lw = visibleDrawerWidth(Side::Left);
    const int rw = visibleDrawerWidth(Side::Right);
    QPointer<DrawerController> self(this);
    auto after = [self](bool) {
        if (self)
            self->runGestureCompletion();
    };
    // The drag snaps at half width: with a 260-wide left drawer, a release at x 130 or more opens
    // it and one at 129 closes it; the right side mirrors this with -x.
    if (x > 0 && x >= lw / 2)
        openDrawerSide(Side::Left, true, after);
    else if (x < 0 && -x >= rw / 2)
        openDrawerSide(Side::Right, true, after);
    else
        closeDrawerAnimated(true, after);
}

bool DrawerController::eventFilter(QObject *watched, QEvent *event)
{
    // Before the view exists there are no holders, so every event goes straight to the base
    // filter.
    if (!isViewLoaded())
        return Screen::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == view())
            layoutViews();
        break;
    case QEvent::KeyPress: {
        if (watched != view())
            break;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Escape also closes a drawer still sliding open, and runs the gesture completion as a
        // click would.
        if (isOpenOrOpening() && key->key() == Qt::Key_Escape) {
            QPointer<DrawerController> self(this);
            closeDrawerAnimated(true, [self](bool) {
                if (self)
                    self->runGestureCompletion();
            });
            return true;
        }
        // F10 counts only without modifiers; when it is declined, the key goes on to the base
        // filter.
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && toggleLeftFromKeyboard())
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Mouse events return startDrag's answer; a true answer consumes the event so it goes no
        // further.
        return startDrag(watched, event);
    default:
        break;
    }
    return Screen::eventFilter(watched, event);
}

bool DrawerController::toggleLeftFromKeyboard()
{
    // An opening slide still running makes F10 decline, leaving the key to the base filter.
    if (!left_ || openingSide_ != Side::None)
        return false;
    if (openSide_ == Side::Left) {
        closeDrawerAnimated(true);
        return true;
    }
    // Only where a gesture could open it too: not over a player, not beside the right drawer.
    if (openSide_ != Side::None || openMask_ == OpenNone)
        return false;
    openDrawerSide(Side::Left, true);
    return true;
}

BarButtonItem *DrawerController::menuButtonItem(QObject *target, std::function<void()> action, QObject *parent)
{
    // Three rounded bars 20 wide and 2.4 high, at y 2, 8 and 14, fill the 22 by 18 image.
    const Image icon = Image::drawn(QSizeF(22, 18), [](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(1, 2 + i * 6, 20, 2.4), 1, 1);
    }).withRenderingMode(Image::RenderingMode::AlwaysTemplate);
    auto *item = new BarButtonItem(icon, BarButtonItem::Style::Plain, target, std::move(action), parent);
    return item;
}
