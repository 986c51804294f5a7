/*
 * The screen controller: a view loaded on first use, a navigation item and an edit button made on
 * demand, a tree of child screens, an appearance state, and the links between presenting and
 * presented screens. view() loads the view through loadView() and then calls viewDidLoad().
 * Appearance goes in two steps, begin and end, each passed on to the children; transition() pairs
 * these around a caller's change and ends both sides once done is called. presentScreen() and
 * dismissScreen() hand their work to the current ScreenPresenter, while setPresentation() keeps
 * the links on both screens in step.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/KeyFocus.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenPresenter.h"
#include "platform/ui/View.h"

#include <memory>

QS_DEFINE_LOGGING(Screen, 7)

Screen::Screen(QObject *parent)
    : QObject(parent)
{
}

Screen::~Screen()
{
    // Unlinked on both sides of the tree, so that neither the parent nor the children keep a
    // pointer to this screen.
    if (parent_)
        parent_->children_.removeAll(this);
    for (const auto &child : children_) {
        if (child)
            child->parent_ = nullptr;
    }
    // The view belongs to the screen and is deleted with it.
    delete view_.data();
}

QWidget *Screen::view()
{
    // loading_ stops re-entry: a view() call made during loadView() returns whatever view_ holds
    // at that moment instead of loading again.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        // A loadView() override that sets no view still ends with a bare View, so view() returns a
        // widget after loading.
        if (!view_)
            setView(new View);
        loading_ = false;
        viewDidLoad();
    }
    return view_;
}

namespace {
const char *const screenProperty = "qs_screen";
} // namespace

void Screen::setView(QWidget *view)
{
    if (view == view_)
        return;
    // Replacing the view deletes the old one.
    delete view_.data();
    view_ = view;
    if (view)
        view->setProperty(screenProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

Screen *Screen::screenForView(const QWidget *view)
{
    if (!view)
        return nullptr;
    auto *screen = qobject_cast<Screen *>(view->property(screenProperty).value<QObject *>());
    // Checked against view_, so a view that a screen has since replaced is no longer credited to
    // it.
    return screen && screen->view_ == view ? screen : nullptr;
}

void Screen::loadView()
{
    auto *view = new View;
    view->setBackgroundColor(Qt::white);
    setView(view);
}

void Screen::viewDidLoad()
{
}

void Screen::viewWillAppear(bool)
{
}

void Screen::viewDidAppear(bool)
{
}

void Screen::viewWillDisappear(bool)
{
}

void Screen::viewDidDisappear(bool)
{
}

void Screen::setTitle(const QString &title)
{
    if (title == title_)
        return;
    title_ = title;
    navigationItem()->setTitle(title);
    emit titleChanged(title);
}

NavigationItem *Screen::navigationItem()
{
    if (!navigationItem_) {
        navigationItem_ = new NavigationItem(this);
        // Made on first use, with whatever title was set before then.
        navigationItem_->setTitle(title_);
    }
    return navigationItem_;
}

void Screen::setEditing(bool editing, bool animated)
{
    if (editing == editing_)
        return;
    editing_ = editing;
    if (editItem_) {
        editItem_->setTitle(editing ? QStringLiteral("Done") : QStringLiteral("Edit"));
        editItem_->setStyle(editing ? BarButtonItem::Style::Done : BarButtonItem::Style::Plain);
    }
    emit editingChanged(editing, animated);
}

BarButtonItem *Screen::editButtonItem()
{
    if (!editItem_) {
        // The button shows the state at the time it is made, and each tap toggles editing with
        // animation.
        editItem_ = new BarButtonItem(editing_ ? QStringLiteral("Done") : QStringLiteral("Edit"),
                                      editing_ ? BarButtonItem::Style::Done : BarButtonItem::Style::Plain, this,
                                      [this] { setEditing(!editing_, true); }, this);
    }
    return editItem_;
}

void Screen::setPreferredContentSize(const QSize &size)
{
    if (size == preferredSize_)
        return;
    preferredSize_ = size;
    emit preferredContentSizeChanged(size);
}

void Screen::setPrefersOpaqueNavigationBar(bool opaque)
{
    if (opaque == opaqueBar_)
        return;
    opaqueBar_ = opaque;
    emit navigationBarPreferenceChanged();
}

QList<Screen *> Screen::appearingChildren() const
{
    return childScreens();
}

void Screen::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        // Repeated begins in the same direction are ignored, so the children are not told twice
        // either.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared)
            return;
        appearance_ = Appearance::Appearing;
        transitionAnimated_ = animated;
        // Calling view() here loads a screen that has never been shown before viewWillAppear runs.
        view(); // a screen is loaded before it appears
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared)
            return;
        appearance_ = Appearance::Disappearing;
        transitionAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children begin after their parent and, in endAppearanceTransition, also end after it.
    for (Screen *child : appearingChildren())
        child->beginAppearanceTransition(appearing, animated);
}

void Screen::endAppearanceTransition()
{
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(transitionAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(transitionAnimated_);
    } else {
        // An end with no begin before it does nothing and is not passed on to the children.
        return;
    }
    for (Screen *child : appearingChildren())
        child->endAppearanceTransition();
}

void Screen::transition(Screen *from, Screen *to, bool animated,
                        const std::function<void(std::function<void()> done)> &change,
                        std::function<void()> completion)
{
    // Guarded because either screen may be deleted before done is called.
    QPointer<Screen> fromGuard(from), toGuard(to);
    if (from)
        from->beginAppearanceTransition(false, animated);
    if (to)
        to->beginAppearanceTransition(true, animated);
    // Shared by every copy of done, so the end calls and the completion run once even if done is
    // called more than once.
    auto finished = std::make_shared<bool>(false);
    auto done = [fromGuard, toGuard, finished, completion = std::move(completion)] {
        if (*finished)
            return;
        *finished = true;
        if (fromGuard)
            fromGuard->endAppearanceTransition();
        if (toGuard)
            toGuard->endAppearanceTransition();
        if (completion)
            completion();
    };
    // Without a change, both sides end at once.
    if (change)
        change(done);
    else
        done();
}

QList<Screen *> Screen::childScreens() const
{
    QList<Screen *> list;
    for (const auto &child : children_) {
        if (child)
            list.append(child);
    }
    return list;
}

void Screen::addChildScreen(Screen *child)
{
    // A null child, the screen itself, or a child it already holds is ignored; any other child
    // first leaves its old parent.
    if (!child || child == this || child->parent_ == this)
        return;
    child->removeFromParentScreen();
    child->parent_ = this;
    children_.append(child);
}

void Screen::removeFromParentScreen()
{
    if (!parent_)
        return;
    parent_->children_.removeAll(this);
    parent_ = nullptr;
}

Screen *Screen::keyScreen()
{
    return this;
}

void Screen::takeKeys(Qt::FocusReason reason)
{
    Screen *front = keyScreen();
    KeyFocus::lastIn(view(), front ? front->view() : view())->setFocus(reason);
}

void Screen::presentScreen(Screen *screen, bool animated, std::function<void()> completion)
{
    if (!screen)
        return;
    // A screen presents only one screen at a time; a second request is logged and dropped.
    if (presented_) {
        QSLogWarn("%@ already presents %@", metaObject()->className(), presented_->metaObject()->className());
        return;
    }
    ScreenPresenter *presenter = ScreenPresenter::current();
    if (!presenter) {
        QSLogError("no presenter to show %@", screen->metaObject()->className());
        return;
    }
    presenter->present(this, screen, animated, std::move(completion));
}

void Screen::dismissScreen(bool animated, std::function<void()> completion)
{
    // Sent to a presented screen, it asks its presenter; sent to a screen inside a presented
    // container (a stack presented with its screen), the nearest presented container goes.
    Screen *presenting = presented_ ? this : presenting_.data();
    // Walks up the containers until one of them was presented by some screen.
    for (Screen *inside = parent_; !presenting && inside; inside = inside->parent_)
        presenting = inside->presenting_.data();
    ScreenPresenter *presenter = ScreenPresenter::current();
    if (!presenting || !presenter) {
        // With nothing to dismiss, the completion is still handed to Animations::nextTurn rather
        // than dropped.
        if (completion)
            Animations::nextTurn(this, std::move(completion));
        return;
    }
    presenter->dismiss(presenting, animated, std::move(completion));
}

void Screen::setPresentation(Screen *presenting, Screen *presented)
{
    if (!presenting)
        return;
    QPointer<Screen> ended;
    // Setting the same presented screen again changes nothing and emits no signal.
    const bool changed = presenting->presented_ != presented;
    if (changed)
        ended = presenting->presented_;
    if (ended)
        ended->presenting_ = nullptr;
    presenting->presented_ = presented;
    if (presented)
        presented->presenting_ = presenting;
    // Signals go out only after both links are updated; the guard covers a presentationEnded
    // handler that deletes the presenting screen.
    QPointer<Screen> presentingGuard(presenting);
    if (ended)
        emit ended->presentationEnded();
    if (changed && presentingGuard)
        emit presentingGuard->presentedScreenChanged(presented);
}
